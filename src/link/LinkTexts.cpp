/*
 * Supplies the link windows' texts. A built-in table holds a default text for each section and
 * key, and the values of link.lng in the ini directory override them. Load reads every key of
 * every section of that file into a map keyed by the upper-cased section and key. Get looks there
 * first and falls back to the table, so both lookups ignore letter case. A missing file leaves
 * only the defaults.
 */
#include "link/LinkTexts.hpp"

#include <array>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

namespace velmar::link {
namespace {

// One default text. The views refer to string literals, so the table needs no storage of its own
// and can be constexpr.
struct DefaultText {
    std::string_view section;
    std::string_view key;
    std::string_view text;
};

// clang-format off
constexpr std::array kDefaults = {
    // The import dialog.
    DefaultText{"MainForm", "PriborName", "Наименование прибора"},
    DefaultText{"MainForm", "PriborSerial", "Серийный номер прибора"},
    DefaultText{"MainForm", "PriborProgVersion", "Версия програмного обеспечения"},
    DefaultText{"MainForm", "PriborLinkVersion", "Версия протокола обмена"},
    DefaultText{"MainForm", "PriborFlash", "Размер FLASH"},
    DefaultText{"MainForm", "PriborEeprom", "Размер EEPROM"},
    DefaultText{"MainForm", "LinkErrorComPort", "Прибор не обнаружен ! Проверте правильность выбора COM порта. Проверте, что прибор подключен к компьютеру, включен и установлен в режим разгрузки данных"},
    DefaultText{"MainForm", "LinkErrorLptPort", "Прибор не обнаружен ! Проверте правильность выбора LPT порта. Проверте, что прибор подключен к компьютеру, включен и установлен в режим разгрузки данных"},
    DefaultText{"MainForm", "LinkErrorUSBPort", "Прибор не обнаружен !"},
    DefaultText{"MainForm", "ErrorOpenComPort", "Ошибка при открытии COM порта ! Выбранный COM порт не может быть использован для связи с прибором"},
    DefaultText{"MainForm", "ErrorOpenLptPort", "Ошибка при открытии LPT порта ! Выбранный LPT порт не может быть использован для связи с прибором"},
    DefaultText{"MainForm", "ErrorOpenUSBPort", "Ошибка при открытии USB порта !"},
    DefaultText{"MainForm", "ErrorVersionUp", "Версия протокола обмена %s не поддерживается данной программы.\n\rПожалуйста обновите программу"},
    DefaultText{"MainForm", "ErrorVersionDown", "Версия протокола обмена %s не поддерживается данной программы. Пожалуйста обновите версию прошивки прибора или вернитесь к старой версии программы"},
    DefaultText{"MainForm", "ErrorListTypeData", "Неизвестен тип считываемых данных. Считать список замеров невозможно"},
    DefaultText{"MainForm", "ErrorNoZamer", "Нет ни одного замера в приборе !"},
    DefaultText{"MainForm", "ErrorNoLinkData", "Нет данных для считывания"},
    DefaultText{"MainForm", "DataAlreadyRead", "Данные (%d из %d) были уже считаны ! Считать эти данные снова ?"},
    DefaultText{"MainForm", "DialogClose", "Закончить работу со связью ?"},
    DefaultText{"MainForm", "MainCaption", "Связь"},
    DefaultText{"MainForm", "MainCaptionCom", "Связь (Порт:%s, Скорость:%s)"},
    DefaultText{"MainForm", "MainCaptionLpt", "Связь (Порт:%s)"},
    DefaultText{"MainForm", "MainCaptionUSB", "Связь (Порт:USB)"},
    DefaultText{"MainForm", "AtStr", "от"},
    DefaultText{"MainForm", "InStr", "в"},
    DefaultText{"MainForm", "ReadingZamerListNo", "Функция считывания списка замеров не подключена для данного прибора"},
    DefaultText{"MainForm", "ReadingZamerTime", "Время считывания замеров - "},
    DefaultText{"MainForm", "ProgramFlash", "Програмирование Flash"},
    DefaultText{"MainForm", "ProgramFlashOk", "Flash запрограмирован..."},
    DefaultText{"MainForm", "MenuFile", "Файл"},
    DefaultText{"MainForm", "MenuSetup", "Установки"},
    DefaultText{"MainForm", "MenuHelp", "Помощь"},
    DefaultText{"MainForm", "ItemExit", "Выход"},
    DefaultText{"MainForm", "ItemInterfaceSetup", "Установки связи"},
    DefaultText{"MainForm", "BtnTest", "Установить\n\rсвязь"},
    DefaultText{"MainForm", "BtnExit", "Выход"},
    DefaultText{"MainForm", "BtnLoad", "Считать\n\rданные"},
    DefaultText{"MainForm", "BtnStop", "Остановить\n\rсчитывание"},
    DefaultText{"MainForm", "BtnSave", "Сохранить\n\rзамеры"},
    // Progress.
    DefaultText{"LoadDlg", "ReadingZamerList", "Считывание списка замеров..."},
    DefaultText{"LoadDlg", "LoadDlgCaptionLoading", "Загрузка (%d/%d)"},
    DefaultText{"LoadDlg", "LoadDlgLabelListOk", "Список считан..."},
    DefaultText{"LoadDlg", "LoadDlgCaptionSearch", "Поиск прибора"},
    DefaultText{"LoadDlg", "LoadDlgLabelSearch", "Ждите...Идет поиск прибора..."},
    DefaultText{"LoadDlg", "LoadDlgLabelWiat", "Ждите..."},
    DefaultText{"LoadDlg", "LoadDlgCaptionComplete", "считан..."},
    DefaultText{"LoadDlg", "LoadDlgLabelLoadRoute", "Загрузка данных маршрута"},
    DefaultText{"LoadDlg", "LoadDlgCaptionPoint", "Точка (%d/%d)"},
    DefaultText{"LoadDlg", "LoadDlgLoadRoute", "Чтение маршрута"},
    DefaultText{"LoadDlg", "LoadDlgLoadRoutePoint", "Чтение точек маршрута (%d/%d)"},
    DefaultText{"MainFunc", "MainFuncWait", "Ждите..."},
    DefaultText{"MainFunc", "MainFuncSearchPribor", " Поиск прибора "},
    DefaultText{"MainFunc", "MainFuncLoad", "Загрузка"},
    DefaultText{"MainFunc", "MainFuncSearchRoute", " Поиск маршрута "},
    DefaultText{"MainFunc", "MainFuncLoadRoute", "Загрузка маршрута"},
    DefaultText{"MainFunc", "MainFuncLoadHeaderRoute", "Загрузка заголовка маршрута..."},
    DefaultText{"MainFunc", "MainFuncLoadDataRoute", "Загрузка данных маршрута..."},
    // Route forms.
    DefaultText{"RouteDownload", "RouteDownloadStatus", " Статус "},
    DefaultText{"RouteDownload", "RouteDownloadErrorProtokol", "Данная функция реализована только для приборов Ordyn-8, Ordyn-2М,\n\rOrdyn-S, Sadro-2, Kodra-1, Kodra-4 и Quarn3.\n\rДля того чтобы скачать маршрут выберите соответствующий прибор."},
    DefaultText{"RouteDownload", "RouteDownloadInternalErrorLibrary", "Внутренняя ошибка библиотеки связи с прибором."},
    DefaultText{"RouteDownload", "RouteDownloadEditNameAgregat", "Исправить имя агрегата"},
    DefaultText{"RouteDownload", "RouteDownloadPort", "Порт:"},
    DefaultText{"RouteDownload", "RouteDownloadPortUSB", "USB"},
    DefaultText{"RouteDownload", "RouteDownloadPortCOM", "COM"},
    DefaultText{"RouteDownload", "RouteDownloadPortLPT", "LPT"},
    DefaultText{"RouteDownload", "RouteDownloadPortEthernet", "Ethernet"},
    DefaultText{"RouteDownload", "RouteDownloadFormCaption", "Выгрузка замеров по маршруту"},
    DefaultText{"RouteDownload", "RouteDownloadBtnChangeCantion", "Изменить"},
    DefaultText{"RouteDownload", "RouteDownloadInterface", "Интерфейс"},
    DefaultText{"RouteUpload", "RouteUploadErrorLoadEmptyRoute", "Невозможно загрузить в прибор пустой маршрут"},
    DefaultText{"RouteUpload", "RouteUploadSearchPribor", " Поиск прибора "},
    DefaultText{"RouteUpload", "RouteUploadErrorProtokol", "Данная функция реализована только для приборов Ordyn-8, Ordyn2М, Ordyn-S, Sadro-2 и Quarn3.\n\rДля того чтобы закачать маршрут выберите соответствующий прибор."},
    DefaultText{"RouteUpload", "RouteUploadLoadCaptionRoute", " Загрузка заголовка маршрута "},
    DefaultText{"RouteUpload", "RouteUploadRouteExist", "Маршрут с именем \"%s\" уже существует в приборе.\n\rЖелаете его перезаписать?"},
    DefaultText{"RouteUpload", "RouteUploadDeleteRoute", " Удаление маршрута "},
    DefaultText{"RouteUpload", "RouteUploadErrorDeleteRoute", "Ошибка при удалении маршрута"},
    DefaultText{"RouteUpload", "RouteUploadLoadPoint", " Загружено точек (%d/%d)"},
    DefaultText{"RouteUpload", "RouteUploadErrorLoadPoint", "Ошибка при загрузке точки маршрута #%d"},
    DefaultText{"RouteUpload", "RouteUploadRouteLoadOk", "Маршрут с именем \"%s\" успешно закачан в прибор"},
    DefaultText{"RouteUpload", "RouteUploadErrorStruct", "Обнаружена ошибка в маршруте с именем \"%s\". Пожалуйста исправте ее или пересоздайте маршрут заново."},
    DefaultText{"RouteUpload", "RouteUploadFormCaption", "Загрузка маршрута в прибор"},
    DefaultText{"LinkProtokol", "ErrorZamerNoSave", "Замеры, cчитанные с прибора, не были сохранены в базе данных программы !\nЖелаете сохранить замеры ?"},
    DefaultText{"LinkProtokol", "ErrorDataRazgon", "Ошибка в данных Разгон-Выбега"},
    DefaultText{"LinkProtokol", "ErrorCreateFileRazgon", "Ошибка при создании файла Разгон-Выбег"},
    DefaultText{"LinkProtokol", "LinkProtokolMarker", "отметчик"},
    // Device names.
    DefaultText{"LinkUtil", "prOrdynStr", "Ordyn-2"},
    DefaultText{"LinkUtil", "prOrdyn2Rev1Str", "Ordyn-2М"},
    DefaultText{"LinkUtil", "prOrdyn2Rev2Str", "Ordyn-2М"},
    DefaultText{"LinkUtil", "prTavikStr", "Tavik"},
    DefaultText{"LinkUtil", "prSorvelStr", "Sorvel"},
    DefaultText{"LinkUtil", "prRentarStr", "Rentar"},
    DefaultText{"LinkUtil", "prVeskonStr", "Veskon"},
    DefaultText{"LinkUtil", "prVeskon2Str", "Veskon (v2.0)"},
    DefaultText{"LinkUtil", "prQuarn3Str", "Dorvin"},
    DefaultText{"LinkUtil", "prQuarn3Rev1Str", "Quarn3"},
    DefaultText{"LinkUtil", "prOrdyn8Str", "Ordyn 8"},
    DefaultText{"LinkUtil", "prOrdyn8Rev1Str", "Ordyn-8"},
    DefaultText{"LinkUtil", "prTesmarStr", "Tesmar (Кабельный индикатор)"},
    DefaultText{"LinkUtil", "prTavikDrevikStr", "Tavik (центровка)"},
    DefaultText{"LinkUtil", "prVexa700Str", "Vexa700"},
    DefaultText{"LinkUtil", "prVexa700Rev2Str", "Vexa700 (v2.0)"},
    DefaultText{"LinkUtil", "prOrdynSStr", "Ordyn С"},
    DefaultText{"LinkUtil", "prOstrelStr", "Ostrel"},
    DefaultText{"LinkUtil", "prMorvan", "Morvan"},
    DefaultText{"LinkUtil", "prVexa200", "Vexa200"},
    DefaultText{"LinkUtil", "prVexa100", "Vexa100"},
    DefaultText{"LinkUtil", "prTarsel", "Tarsel-2"},
    DefaultText{"LinkUtil", "prSadroStr", "Sadro-2"},
    DefaultText{"LinkUtil", "prUnknownStr", "Неизвестный прибор"},
    // Data types.
    DefaultText{"LinkUtil", "LinkUtilZamer", "Замер"},
    DefaultText{"LinkUtil", "LinkUtilSignal", "Сигнал"},
    DefaultText{"LinkUtil", "LinkUtilConfig", "Config"},
    DefaultText{"LinkUtil", "LinkUtilStat", "Статистика"},
    DefaultText{"LinkUtil", "LinkUtilImpulse", "Импульс"},
    DefaultText{"LinkUtil", "LinkUtilRoute", "Маршрут"},
    DefaultText{"LinkUtil", "LinkUtilPower", "Ватметрграмма"},
    DefaultText{"LinkUtil", "LinkUtilTrial", "Испытание"},
    DefaultText{"LinkUtil", "LinkUtilDSP", "DSP"},
    DefaultText{"LinkUtil", "LinkUtilRazgon", "Разгон-выбег"},
    DefaultText{"LinkUtil", "LinkUtilImage", "Картинка"},
    DefaultText{"LinkUtil", "LinkUtilZAmerRMS", "Замер с СКЗ"},
    DefaultText{"LinkUtil", "LinkUtilDataVibrometer", "Данные виброметра"},
    DefaultText{"LinkUtil", "LinkUtilTypeW", "Мощность"},
    DefaultText{"LinkUtil", "LinkUtilTypeI", "Ток"},
    DefaultText{"LinkUtil", "LinkUtilTypeMPT", "МПТ"},
    DefaultText{"LinkUtil", "LinkUtilVoltage", "Напряжение"},
    DefaultText{"LinkUtil", "LinkUtilCurrent", "Ток"},
    // Result codes.
    DefaultText{"LinkUtil", "ErrorOkStr", "Операция выполнена успешно"},
    DefaultText{"LinkUtil", "ErrorInternalStr", "Внутренняя ошибка программы"},
    DefaultText{"LinkUtil", "ErrorClassAlreadyExistStr", "Объект ImportDlg уже существует"},
    DefaultText{"LinkUtil", "ErrorLoadHeaderRouteStr", "Ошибка при загрузке заголовка маршрута"},
    DefaultText{"LinkUtil", "ErrorLoadPointRouteStr", "Ошибка при загрузке точки маршрута"},
    DefaultText{"LinkUtil", "ErrorLenNameRouteStr", "Неправильная длина имени маршрута"},
    DefaultText{"LinkUtil", "ErrorInitDbfFileStr", "Ошибка при инициализации DBF файла"},
    DefaultText{"LinkUtil", "ErrorFileRouteStr", "Ошибка при чтении файла маршрута"},
    DefaultText{"LinkUtil", "ErrorPointCRCStr", "Ошибка CRC в заголовке точки маршрута"},
    DefaultText{"LinkUtil", "ErrorLoadPointStr", "Ошибка при считывании данных по точке маршрута"},
    DefaultText{"LinkUtil", "ErrorTmpFileRouteStr", "Не могу найти временный файл маршрута"},
    DefaultText{"LinkUtil", "ErrorLenFreqStr", "Неправильно задано кол-во граничных частот для точки маршрута"},
    DefaultText{"LinkUtil", "ErrorValueFreqStr", "Неправильное задано значение граничной частоты для точки маршрута"},
    DefaultText{"LinkUtil", "ErrorSearchPriborStr", "Прибор не найден"},
    DefaultText{"LinkUtil", "ErrorInitPortStr", "Ошибка при инициализации порта"},
    DefaultText{"LinkUtil", "ErrorDataReadStr", "Ошибка при чтении данных"},
    DefaultText{"LinkUtil", "ErrorCreateTmpFileStr", "Ошибка при создании временного файла"},
    DefaultText{"LinkUtil", "ErrorCRCStr", "Ошибка при расчете контрольной суммы"},
    DefaultText{"LinkUtil", "ErrorClearDataStr", "Ошибка при очистке памяти прибора"},
    DefaultText{"LinkUtil", "ErrorPathIniFileStr", "Не могу найти ini-файл"},
    DefaultText{"LinkUtil", "ErrorIOIniFileStr", "Ошибка ввода/вывода при работе с ini-файлом"},
    DefaultText{"LinkUtil", "ErrorDeleteTmpFileStr", "Ошибка при удалении временного файла"},
    DefaultText{"LinkUtil", "ErrorLinkStopingStr", "Операция остановлена пользователем"},
    DefaultText{"LinkUtil", "ErrorSearchRouteStr", "Маршрут не найден"},
    DefaultText{"LinkUtil", "ErrorDeviceNotRespondetStr", "Прибор не отвечает"},
    DefaultText{"LinkUtil", "ErrorDownloadLinkListStr", "Ошибка при считывании списока замеров"},
    DefaultText{"LinkUtil", "ErrorLinkListEmptyStr", "Список замеров пуст"},
    DefaultText{"LinkUtil", "ErrorReadBreakUserStr", "Считывание прервано пользователем"},
    DefaultText{"LinkUtil", "ErrorSecondReadBreakUserStr", "Повторное считывание отменено пользователем"},
    DefaultText{"LinkUtil", "ErrorCreateTempDirStr", "Ошибка при создании временной папки"},
    DefaultText{"LinkUtil", "ErrorCreateTempFileStr", "Ошибка при создании временного файла"},
    DefaultText{"LinkUtil", "ErrorProcessingDataStr", "Ошибка при обработке данных"},
    DefaultText{"LinkUtil", "ErrorFunctionReadingStr", "Не определена функция для считывания данных"},
    DefaultText{"LinkUtil", "ErrorDataAlreadyReadingStr", "Данные уже считаны"},
    DefaultText{"LinkUtil", "ErrorInitDriverLPTStr", "Ошибка при инициализации драйвера LPT порта"},
    DefaultText{"LinkUtil", "ErrorInitDriverUSBStr", "Ошибка при инициализации драйвера USB порта"},
    DefaultText{"LinkUtil", "ErrorInitAddrLPTStr", "Не могу найти базовый адрес LTP порта"},
    DefaultText{"LinkUtil", "ErrorCreateClassStr", "Ошибка при создании объекта ImportDlg"},
    DefaultText{"LinkUtil", "ErrorReadRouteFunctionStr", "Не определена функция для считывания маршрута"},
    DefaultText{"LinkUtil", "ErrorTransRouteFunctionStr", "Неопределена функция для трансляции маршрута"},
    DefaultText{"LinkUtil", "ErrorUnknownStr", "Неизвестная ошибка"},
    // The settings dialog.
    DefaultText{"InterfaceSetup", "InterfaceSetupDlgCaption", "Установки"},
    DefaultText{"InterfaceSetup", "Page1Caption", "Установки портов"},
    DefaultText{"InterfaceSetup", "Page2Caption", "Общие"},
    DefaultText{"InterfaceSetup", "PortGroupCaption", "Тип порта"},
    DefaultText{"InterfaceSetup", "ComGroupCaption", "COM Порт"},
    DefaultText{"InterfaceSetup", "LptGroupCaption", "LPT Порт"},
    DefaultText{"InterfaceSetup", "LabelCountRepeatCaption", "Число повторов"},
    DefaultText{"InterfaceSetup", "LabelIPCaption", "IP адрес"},
    DefaultText{"InterfaceSetup", "BtnOkCaption", "Ok"},
    DefaultText{"InterfaceSetup", "BtnCancelCaption", "Отмена"},
    // The settings dialog's items, fixed names that a translation may still want to touch.
    DefaultText{"InterfaceSetup", "SpeedGroupCaption", "Скорость"},
    DefaultText{"InterfaceSetup", "EthernetGroupCaption", "Ethernet"},
    DefaultText{"InterfaceSetup", "PortCom", "COM"},
    DefaultText{"InterfaceSetup", "PortLpt", "LPT"},
    DefaultText{"InterfaceSetup", "PortUsb", "USB"},
    DefaultText{"InterfaceSetup", "PortEthernet", "Ethernet"},
    DefaultText{"InterfaceSetup", "SpeedAuto", "AUTO"},
    DefaultText{"InterfaceSetup", "Lpt1", "LPT1 (378/IRQ7)"},
    DefaultText{"InterfaceSetup", "Lpt2", "LPT2 (278/IRQ5)"},
    DefaultText{"InterfaceSetup", "LptUseDosDriver", "DOS Driver"},
    DefaultText{"InterfaceSetup", "LabelHelpFileCaption", "Файл справки"},
    DefaultText{"InterfaceSetup", "LabelTempDirCaption", "Временная папка"},
    DefaultText{"InterfaceSetup", "ErrorWriteSettings", "Не удалось записать установки связи в %s: %s"},
    DefaultText{"InterfaceSetup", "ErrorSettingsChars", "Символы, которые нельзя сохранить в файле установок: %s"},
    DefaultText{"SelectNode", "BtnOkCaption", "Ok"},
    DefaultText{"SelectNode", "BtnCancelCaption", "Отмена"},
};
// clang-format on

std::string MatchKey(std::string_view section, std::string_view key) {
    // The newline between the parts keeps ("AB","C") and ("A","BC") apart, and upper-casing makes
    // overrides match in any letter case.
    return common::UpperCase(section) + "\n" + common::UpperCase(key);
}

}  // namespace

LinkTexts LinkTexts::Load(const std::filesystem::path& iniDir) {
    LinkTexts texts;
    // The file is found by name in any letter case, e.g. LINK.LNG; when none is found, the
    // lower-case path is tried and simply fails to load.
    const common::IniFile file(common::FindEntryNoCase(iniDir, "link.lng").value_or(iniDir / "link.lng"));
    if (!file.Loaded()) {
        // overrides_ stays empty, so Get returns the built-in defaults.
        return texts;
    }
    // Every key of the file counts, not only those with a default here: a window may ask for a text that
    // has only its own fallback, and a translation must reach that one too. The first section and key of a
    // name win, as every other reader of the file takes them.
    for (const std::string& section : file.ReadSections()) {
        for (auto& [key, value] : file.ReadSectionValues(section)) {
            // try_emplace keeps the first value when a later section or key differs only by case.
            // Values are moved out of the returned list, which is not used again.
            texts.overrides_.try_emplace(MatchKey(section, key), std::move(value));
        }
    }
    return texts;
}

std::string_view LinkTexts::Default(std::string_view section, std::string_view key) {
    // A linear scan with names compared in any letter case; the first match in table order wins.
    for (const DefaultText& d : kDefaults) {
        if (common::EqualsNoCase(d.section, section) && common::EqualsNoCase(d.key, key)) {
            return d.text;
        }
    }
    // An empty view for a name with no default.
    return {};
}

std::string LinkTexts::Get(std::string_view section, std::string_view key) const {
    if (auto it = overrides_.find(MatchKey(section, key)); it != overrides_.end()) {
        // An override wins even when its value is empty, so a translation can blank a text.
        return it->second;
    }
    // A name with neither an override nor a default gives an empty string.
    return std::string(Default(section, key));
}

std::size_t LinkTexts::DefaultCount() {
    // The size of the built-in table, whatever file was loaded.
    return kDefaults.size();
}

}  // namespace velmar::link
