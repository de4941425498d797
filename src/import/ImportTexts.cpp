/*
 * Resolves the import layer's text ids. The program's string table is asked first. Only ids it
 * lacks are looked up in this layer's small table of report messages, keyed by the ids from
 * TextIds.hpp. ImportFormat passes the resolved text to the common formatter as its format.
 */
#include "import/ImportTexts.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "import/TextIds.hpp"

namespace velmar::import {

namespace {

// Sorted by id.
constexpr std::array<std::pair<int, const char*>, 9> kOwnTexts = {{
    {text::kReportInProgress, "Идет создание отчета. Пожалуйста, подождите..."},
    {text::kWordStartFailed, "Ошибка запуска MS Word !"},
    {text::kWriterStartFailed, "Ошибка запуска OpenOffice.org/LibreOffice Writer !"},
    {text::kWordDocumentFailed, "Ошибка работы с MS Word!"},
    {text::kReportCreateFailed, "Ошибка при создании отчета!"},
    {text::kTemplateMissing, "Файл шаблона %s не существует !\nВыберите файл в меню Файл->Формат отчетов"},
    {text::kReportTitle, "BRENTA+"},
    {text::kReportMaker, "PALMEK"},
    {text::kReportOpenFailed, "Документ отчета %s не удалось открыть: нет программы для этого типа файлов"},
}};

}  // namespace

std::string ImportText(int id) {
    // The string table wins, so an id present in both places yields the table's text.
    if (common::StringTableHasId(id)) {
        return common::LoadText(id);
    }
    // The binary search relies on kOwnTexts being in ascending id order; an entry added out of
    // order would make lookups miss. lower_bound gives the first entry whose id is not less than
    // the key, so the equality test below rejects a neighbour.
    const auto it = std::lower_bound(kOwnTexts.begin(), kOwnTexts.end(), id,
                                     [](const auto& entry, int key) { return entry.first < key; });
    return it != kOwnTexts.end() && it->first == id ? std::string(it->second) : std::string();
}

std::string ImportFormat(int id, std::initializer_list<common::FormatArg> args) {
    return common::FormatString(ImportText(id), args);
}

}  // namespace velmar::import
