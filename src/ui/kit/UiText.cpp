/*
 * Maps a numeric text id to the text a window shows, trying the program's shared string table
 * first and then a sorted table of the window layer's own texts compiled into this file. UiText
 * gives the text, UiFormat uses it as the format for common::FormatString, and UiTextHasId answers
 * whether either source knows the id. All three go through the same two-step lookup, so they agree
 * on which ids exist.
 */
#include "ui/kit/UiText.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace velmar::ui {

namespace {

// One row of the own-text table: an id from the text namespace and a pointer to a string literal,
// which lives for the whole run, so rows own nothing.
struct OwnText {
    int id;
    const char* text;
};

// Sorted by id.
constexpr std::array kOwnTexts = {
    OwnText{text::kMakerName, "Велмар — лаборатория вибродиагностики"},
    OwnText{text::kMakerPhone, "Тел.: +7 (000) 000-00-00"},
    OwnText{text::kMakerFax, "Факс: +7 (000) 000-00-01"},
    OwnText{text::kMakerMail, "support@velmar.example"},
    OwnText{text::kMakerWeb, "https://velmar.example"},
    OwnText{text::kYes, "Да"},
    OwnText{text::kNo, "Нет"},
    OwnText{text::kError, "Ошибка"},
    OwnText{text::kWarning, "Предупреждение"},
    OwnText{text::kInformation, "Информация"},
    OwnText{text::kConfirmation, "Подтверждение"},
    OwnText{text::kMakingDemoArchive, "Создание демонстрационного архива..."},
    OwnText{text::kCannotOpenArchive, "Не удалось открыть архив %s: %s"},
    OwnText{text::kCommandFailed, "Команда не выполнена: %s"},
    OwnText{text::kNotAvailable, "Эта функция в программе пока недоступна"},
    OwnText{text::kSelectNodeCaption, "Выбор из архива"},
    OwnText{text::kNewMachineCaption, "Новый агрегат"},
    OwnText{text::kMachineBrand, "Марка агрегата"},
    OwnText{text::kNameSetCaption, "Структура наименований замера"},
    OwnText{text::kNameSetName, "Наименование"},
    OwnText{text::kNameSetFile, "Имя файла"},
    OwnText{text::kWrite, "Записать"},
    OwnText{text::kShowFullNames, "Полные наименования"},
    OwnText{text::kShowShortNames, "Короткие наименования"},
    OwnText{text::kFullName, "Полное наименование"},
    OwnText{text::kShortName, "Короткое наименование"},
    OwnText{text::kEntryPoint, "Точка"},
    OwnText{text::kEntryDirection, "Направление точки"},
    OwnText{text::kEntryFreeChannel, "Канал без точки"},
    OwnText{text::kHelpMissing, "Файл справки не найден: %s"},
    OwnText{text::kCannotStart, "Программа не может начать работу: %s"},
    OwnText{text::kEntryKind, "Что добавить"},
    OwnText{text::kEditNamesCaption, "Наименование"},
    OwnText{text::kDemoArchiveFailed, "Демонстрационный архив не создан: %s"},
    OwnText{text::kPassportPicture, "Схема агрегата"},
    OwnText{text::kNoNameSet, "(без наименований)"},
    OwnText{text::kEntryNeedsPoint, "Направление добавляется к выбранной точке"},
    OwnText{text::kCannotWriteFile, "Не удалось записать файл %s"},
    OwnText{text::kBadFileName, "Недопустимое имя файла"},
    OwnText{text::kCannotDelete, "Не удалось удалить с диска: %s"},
    OwnText{text::kFileNotFound, "Файл %s не найден !"},
    OwnText{text::kCannotWriteSettings, "Не удалось записать настройки в %s"},
    OwnText{text::kUnexpectedError, "Непредвиденная ошибка"},
    OwnText{text::kCannotCopy, "Не удалось скопировать в Буфер Обмена: %s"},
};

// Checked at compile time because OwnTextOf binary-searches the table: an entry out of order would
// fail the build instead of making some ids quietly unfindable. With a strict < any pair of equal
// neighbours still passes, and lower_bound then returns the first of them.
static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

// nullptr, not an empty string, tells "no such id" apart from a text that happens to be empty.
const char* OwnTextOf(int id) {
    // Finds the first entry whose id is not below the wanted one. For 21101 that is kNo; for 3000
    // it is kYes (21100); for 21200 it is the end, since 21138 is the largest id here.
    const auto it = std::lower_bound(kOwnTexts.begin(), kOwnTexts.end(), id,
                                     [](const OwnText& entry, int wanted) { return entry.id < wanted; });
    // The equality check turns the near misses of lower_bound into nullptr: 3000 lands on 21100
    // and is rejected, while 21101 matches kNo exactly.
    return it != kOwnTexts.end() && it->id == id ? it->text : nullptr;
}

}  // namespace

std::string UiText(int id) {
    // The shared table is asked first, so an id present in both sources shows the shared table's
    // text and the row here goes unused.
    if (common::StringTableHasId(id)) {
        return common::LoadText(id);
    }
    const char* own = OwnTextOf(id);
    // An unknown id gives an empty string rather than an error; callers that must tell "unknown"
    // from "empty" use UiTextHasId.
    return own != nullptr ? std::string(own) : std::string();
}

std::string UiFormat(int id, std::initializer_list<common::FormatArg> args) {
    // The format is whatever UiText returns, so an unknown id hands FormatString an empty format.
    return common::FormatString(UiText(id), args);
}

bool UiTextHasId(int id) {
    // Uses the same two sources in the same order as UiText, so for every id with a text here,
    // UiText finds one too.
    return common::StringTableHasId(id) || OwnTextOf(id) != nullptr;
}

}  // namespace velmar::ui
