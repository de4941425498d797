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
    // analysis dialogs
    OwnText{text::kEnvelopeCaption, "Параметры построения огибающей"},
    OwnText{text::kEnvelopeFilter, "Цифровой полосовой фильтр"},
    OwnText{text::kEnvelopeStart, "Начальная частота полосы"},
    OwnText{text::kEnvelopeEnd, "Конечная частота полосы"},
    OwnText{text::kBandNumber, "№"},
    OwnText{text::kHarmonicsX, "X"},
    OwnText{text::kHarmonicsY, "Y"},
    OwnText{text::kNoBands,
            "Не задано ни одной полосы: введите нижнюю и верхнюю частоту хотя бы одной полосы"},
    OwnText{
        text::kBadBandSettings,
        "Неверные значения в разделе PowBand файла MAIN.INI (%s); вместо них взяты значения по умолчанию"},
    OwnText{text::kBandCalculationFailed, "Мощность в полосах для этих данных не рассчитывается"},
    OwnText{text::kCannotApply, "Данные окна нельзя преобразовать в выбранный вид"},
    OwnText{text::kBadPartRange,
            "Начало интервала должно быть меньше конца, нижняя частота — меньше верхней"},
    OwnText{text::kNoRmsData, "В замере нет значений СКЗ"},
    // measurement details
    OwnText{text::kTechParamsCaption, "Ввод технологических параметров"},
    OwnText{text::kTechParamName, "Параметр"},
    OwnText{text::kTechParamValue, "Значение"},
    OwnText{text::kComment, "Комментарий"},
    OwnText{text::kRecord, "Запись"},
    OwnText{text::kBadParamValue, "Значение параметра «%s» не является числом: %s"},
    OwnText{text::kTechParamTableFull,
            "В таблице технологических параметров замера нет места (50 записей); ничего не записано. Не "
            "поместились: %s"},
    OwnText{text::kNoPassportNames, "Паспорт агрегата недоступен: технологические параметры не заданы"},
    OwnText{text::kExpertSystemsCaption, "Подключенные экспертные системы"},
    OwnText{text::kToArchive, "В Архив"},
    OwnText{text::kMeasurementSystemsCaption, "Доступные для данного замера экспертные системы"},
    OwnText{text::kParamsInMeasurement, " Параметры в замере "},
    OwnText{text::kRequired, "Необходимо"},
    OwnText{text::kInMeasurement, "В замере"},
    OwnText{text::kMatches, "Соответствует ?"},
    OwnText{text::kRowKinds, "Тип сигнала"},
    OwnText{text::kRowPassport, "Паспорт"},
    OwnText{text::kRowVolume, "Объем, %"},
    OwnText{text::kRowSynchronous, "Синхронный"},
    OwnText{text::kRowQuantities, "Размерность"},
    OwnText{text::kRowFMax, "F Max, Гц"},
    OwnText{text::kRowDfMax, "dF Max, Гц"},
    OwnText{text::kRowSamples, "Отсчетов"},
    OwnText{text::kRowMarker, "Отметчик"},
    OwnText{text::kRowMasses, "Массы"},
    OwnText{text::kRowPlanes, "Плоскости"},
    OwnText{text::kSufficient, "Замер достаточен для системы (Да-Нет)"},
    OwnText{text::kPackFailed, "Архив не создан: %s"},
    OwnText{text::kPacking, "Упаковка в архив: %s"},
    OwnText{text::kPackDone, "Архив создан: %s"},
    OwnText{text::kPackExists, "Файл %s уже есть, он не заменяется"},
    OwnText{text::kSavePackCaption, "Сохранить архив"},
    OwnText{text::kNoteNotWritten, "Примечание не записано: %s"},
    OwnText{text::kNoteNotRead, "Примечание не прочитано: файл недоступен"},
    OwnText{text::kParamsNotRead, "Параметры замера не прочитаны: файл недоступен"},
    OwnText{text::kAnyValue, "любое"},
    OwnText{text::kNotStated, "не указано"},
    OwnText{text::kParamsNotWritten, "Параметры не записаны: %s"},
    OwnText{text::kCommentTooLong, "Комментарий длиннее %s байт"},
    OwnText{text::kPackFilter, "Архивы 7z (*.7z)"},
    OwnText{text::kShortSignal, "Сиг"},
    OwnText{text::kShortSpectrum, "Спк"},
    OwnText{text::kShortRms, "СКЗ"},
    OwnText{text::kShortPowerSpectrum, "СпМ"},
    OwnText{text::kShortPartSpectrum, "СпФ"},
    OwnText{text::kShortEnvelopeSpectrum, "СпО"},
    OwnText{text::kShortHarmonics, "Гар"},
    OwnText{text::kShortCepstrum, "Кеп"},
    OwnText{text::kShortEnvelope, "Огб"},
    OwnText{text::kShortAcceleration, "Уск"},
    OwnText{text::kShortVelocity, "Скр"},
    OwnText{text::kShortDisplacement, "Пер"},
    OwnText{text::kShortVoltage, "Вол"},
    OwnText{text::kShortCurrent, "Амп"},
    OwnText{text::kShortResistance, "Ом"},
    OwnText{text::kShortSynchronous, "Син"},
    OwnText{text::kShortSynchronousMark, "Сзв"},
    OwnText{text::kShortOptical, "Фото"},
    OwnText{text::kShortElectrical, "Эле"},
    // instrument link
    OwnText{text::kLinkSettingsMenu, "Установки связи..."},
    // help
    OwnText{text::kHelpNotOpened, "Не удалось открыть справку в браузере: %s"},
};

static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

}  // namespace velmar::ui
