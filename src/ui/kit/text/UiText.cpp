/*
 * Looks up window-layer texts by id, trying the program's string table before the local kOwnTexts
 * table. UiFormat and UiTextHasId use the same two-step lookup, so a text, its formatted form and
 * its existence check always agree.
 */
#include "ui/kit/text/UiText.hpp"

#include <algorithm>

#include "ui/kit/text/UiOwnTexts.hpp"

namespace velmar::ui {

namespace {

const char* OwnTextOf(int id) {
    // lower_bound needs kOwnTexts sorted by ascending id. An id missing from the table gives
    // nullptr, which UiText turns into an empty string.
    const auto it = std::lower_bound(kOwnTexts.begin(), kOwnTexts.end(), id,
                                     [](const OwnText& entry, int wanted) { return entry.id < wanted; });
    return it != kOwnTexts.end() && it->id == id ? it->text : nullptr;
}

}  // namespace

std::string UiText(int id) {
    if (common::StringTableHasId(id)) {
        return common::LoadText(id);
    }
    const char* own = OwnTextOf(id);
    return own != nullptr ? std::string(own) : std::string();
}

std::string UiFormat(int id, std::initializer_list<common::FormatArg> args) {
    return common::FormatString(UiText(id), args);
}

bool UiTextHasId(int id) {
    return common::StringTableHasId(id) || OwnTextOf(id) != nullptr;
}

}  // namespace velmar::ui
