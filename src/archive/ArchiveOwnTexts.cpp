/*
 * Resolves archive-layer text ids. The program's string table answers first. Only ids it lacks are
 * looked up in kOwnTexts, a compile-time table searched by binary search. An unknown id gives an
 * empty string.
 */
#include "archive/ArchiveOwnTexts.hpp"

#include <algorithm>
#include <array>

#include "common/StringTable.hpp"

namespace velmar::archive {

namespace {

struct OwnText {
    int id;
    const char* text;
};

// Sorted by id.
constexpr std::array kOwnTexts = {
    OwnText{text::kRunUpWord, "Разгон"},
    // The coast-down word keeps its trailing blank: names read "Выбег  от ...".
    OwnText{text::kCoastDownWord, "Выбег "},
    OwnText{text::kRunUpName, "%s от %s в %s"},
    OwnText{text::kDeleteRunUpQuestion, "Удалить Разгон-Выбег ?"},
    OwnText{text::kDeleteRunUp, "Удалить Разгон-Выбег"},
    OwnText{text::kViewRunUp, "Просмотр Разгона-Выбега"},
    OwnText{text::kMakeRunUp, "Преобразование замера в Разгон-Выбег"},
    OwnText{text::kTrend, "Тренд СКЗ по замерам"},
    OwnText{text::kExpertSystem, "Экспертная система"},
};

// The lower_bound in ArchiveText needs ascending ids, so an entry added out of order fails the
// build.
static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

}  // namespace

std::string ArchiveText(int id) {
    if (common::StringTableHasId(id)) {
        return common::LoadText(id);
    }
    // lower_bound yields the first entry whose id is not below the wanted one, so the exact match
    // is still checked before its text is used.
    const auto it = std::lower_bound(kOwnTexts.begin(), kOwnTexts.end(), id,
                                     [](const OwnText& entry, int wanted) { return entry.id < wanted; });
    return it != kOwnTexts.end() && it->id == id ? it->text : std::string();
}

}  // namespace velmar::archive
