#pragma once
// The window layer's own texts: what the windows show that the program's string table does not hold yet.
// UiText looks here after the string table. No Qt here: the id check reads the table.

#include <algorithm>
#include <array>

#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

struct OwnText {
    int id;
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
    // run-up and coast-down window
    OwnText{text::kRunUpCaption, "Разгон-Выбег"},
    OwnText{text::kRunUpShowA1, "Ампл 1"},
    OwnText{text::kRunUpShowF1, "Фаза 1"},
    OwnText{text::kRunUpShowA2, "Ампл 2"},
    OwnText{text::kRunUpShowF2, "Фаза 2"},
    OwnText{text::kRunUpShowA3, "Ампл 3"},
    OwnText{text::kRunUpShowF3, "Фаза 3"},
    OwnText{text::kRunUpShowRms, "СКЗ"},
    OwnText{text::kRunUpUnwrap, "Развернуть"},
    OwnText{text::kRunUpNoGraphs, "В файле нет графиков Разгона-Выбега"},
    OwnText{text::kRunUpNoPoints, "В файле нет расчитанных значений Разгона-Выбега"},
    OwnText{text::kRunUpChannelCaption, "Ампл и Фаза : Канал "},
    OwnText{text::kRunUpRpmUnit, " об/мин"},
    OwnText{text::kRunUpOrder1, " 1-я: "},
    OwnText{text::kRunUpOrder2, " 2-я: "},
    OwnText{text::kRunUpOrder3, " 3-я: "},
    OwnText{text::kRunUpDegrees, " град"},
    OwnText{text::kRunUpRmsReadout, " СКЗ: "},
    OwnText{text::kRunUpTableRpm, "Об/мин"},
    OwnText{text::kRunUpTableA1, "Ампл1, "},
    OwnText{text::kRunUpTableF1, "Фаза1, град"},
    OwnText{text::kRunUpTableA2, "Ампл2, "},
    OwnText{text::kRunUpTableF2, "Фаза2, град"},
    OwnText{text::kRunUpTableA3, "Ампл3, "},
    OwnText{text::kRunUpTableF3, "Фаза3, град"},
    OwnText{text::kRunUpTableRms, "СКЗ, "},
    OwnText{text::kRunUpCannotCreate, "Ошибка при создании файла Разгон-Выбег"},
    OwnText{text::kRunUpCopyTable, "Скопировать таблицу в Буфер Обмена"},
    OwnText{text::kRunUpSave, "Сохранить"},
    OwnText{text::kRunUpMissingChannels, "В файле нет %s из каналов: показаны полные"},
    OwnText{text::kRunUpDegreeSign, "°"},
    OwnText{text::kRunUpClose, "Закрыть"},
    // waterfall
    OwnText{text::kWaterfallNext, "Следующий график <Ctrl+Tab>"},
    OwnText{text::kWaterfallPrevious, "Предыдущий график <Ctrl+Shift+Tab>"},
    OwnText{text::kWaterfallBack, "Назад <Enter>"},
    OwnText{text::kWaterfallClose, "Закрыть просмотр каскада"},
    OwnText{text::kWaterfallAdd, "В каскад"},
    OwnText{text::kWaterfallRemove, "Убрать"},
    OwnText{text::kWaterfallRemoveAll, "Убрать все"},
    OwnText{text::kWaterfallHertz, "Гц"},
    OwnText{text::kWaterfallCheckAll, "Отметить все"},
    OwnText{text::kWaterfallClearAll, "Снять все отметки"},
    OwnText{text::kWaterfallShow, "Каскад"},
    // trend
    OwnText{text::kTrendCaption, "Тренд СКЗ"},
    OwnText{text::kTrendDate, "Дата"},
    OwnText{text::kTrendCopyTable, "Скопировать таблицу в Буфер Обмена"},
    OwnText{text::kTrendNoData, "Нет замеров с выбранными каналами"},
};

static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

}  // namespace velmar::ui
