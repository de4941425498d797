/*
 * Supplies, for ids in the own list of TextIds.hpp, the texts the windows show when the program's
 * string table has none. The texts are string literals in a constexpr array sorted by id and
 * checked for order at compile time, so a lookup can binary-search it. Declared inline constexpr
 * in a header, so every file that includes it shares one definition. Some rows hold %s or %d and
 * are format strings; others run over several lines through \n, such as the command-line help.
 */
#pragma once
// The window layer's own texts: what the windows show that the program's string table does not hold yet.
// UiText looks here after the string table. No Qt here: the id check reads the table.

#include <algorithm>
#include <array>

#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

// Pairs one id with its text; a plain aggregate, so the whole array can be built and checked at
// compile time.
struct OwnText {
    int id;
    // Points at a string literal, which has static storage, so the text stays valid for the whole
    // run and nothing has to free it.
    const char* text;
};

// Sorted by id.
inline constexpr std::array kOwnTexts = {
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
    // browser
    OwnText{text::kBrowserRefresh, "Обновить"},
    // frame fixes
    OwnText{text::kArchiveNotFound,
            "Архив не найден: %s\nПрограмма работает без архива. Выберите папку архива в меню «Файл»."},
    OwnText{text::kChooseArchiveFolder, "Папка архива..."},
    OwnText{text::kNotBuiltYet, "%s (пока не сделано)"},
    OwnText{text::kCommandLineHelp,
            "Использование: velmar [calibr] [--home ПАПКА]\n"
            "  calibr            режим калибровки\n"
            "  --home ПАПКА      базовая папка программы (INI/, журналы); иначе $VELMAR_HOME\n"
            "  --startup-time    напечатать время до первого показа архива и закончить\n"
            "  --screenshot ФАЙЛ сохранить снимок главного окна в PNG и закончить\n"
            "  --screenshot-view signal|spectrum|envelope|tiled|cascade\n"
            "                    что показать на снимке\n"
            "  --help            эта справка\n"},
    OwnText{text::kArchivePathNotStorable,
            "Путь %s нельзя записать в настройки: символы %s не поддерживаются кодировкой Windows-1251"},
    // sound and printing
    OwnText{text::kNoSoundOutput, "Нет устройства вывода звука: сигнал не может быть воспроизведен"},
    OwnText{text::kSoundFormatRefused, "Устройство вывода звука %s не принимает звук 8000 Гц, 16 бит, моно"},
    OwnText{text::kCannotPlayStep,
            "Сигнал нельзя воспроизвести: шаг между точками равен нулю или слишком мал"},
    OwnText{text::kSoundOutputFailed, "Ошибка вывода звука (код %s)"},
    OwnText{text::kPrintToPdf, "Принтер не установлен. Сохранить графики в файл PDF?"},
    OwnText{text::kPdfFilter, "Файлы PDF (*.pdf)"},
    OwnText{text::kSavePdfCaption, "Сохранить графики в PDF"},
    OwnText{text::kReportPage, "Стр. %d"},
    OwnText{text::kVolumeMarks, "0%|25%|50%|75%|100%"},
    OwnText{text::kSpeedMarks, "/10|/4|/2|x1|x2|x4|x10"},
    OwnText{text::kPdfWritten, "Графики сохранены в %s"},
    OwnText{text::kCannotWritePdf, "Не удалось записать %s: %s"},
};

// Fails the build only when a row has a smaller id than the row before it. For example, moving
// kBrowserRefresh (21160) above kCannotCopy (21138) stops compilation. Equal ids next to each
// other still pass, so a repeated id goes unnoticed here.
static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

}  // namespace velmar::ui
