/*
 * Maps the link's numeric codes to display texts, each by a front-to-back search of a constant
 * table: result codes, device types and data types. Table rows hold keys of the LinkUtil section,
 * which LinkTexts::Get resolves so that link.lng can override the built-in wording. The remaining
 * functions need no texts: one decides which data types can be read, one decides which protocol
 * versions are known, and one formats a version kept as a value times 100.
 */
#include "link/LinkVocabulary.hpp"

#include <array>
#include <cstdio>

#include "common/StringTable.hpp"
#include "link/protocol/Link.hpp"

namespace velmar::link {
namespace {

// One row of the result-code table: a code and its LinkUtil key. Several codes may share a key, as
// -45 and -46 both do.
struct CodeKey {
    int code;
    std::string_view key;
};

// ResultText takes the first matching row. kObjectTooLarge has no row because ResultText answers
// it from the string table before reaching this table.
constexpr std::array kCodeKeys = {
    CodeKey{1, "ErrorOkStr"},
    CodeKey{0, "ErrorInternalStr"},
    CodeKey{2, "ErrorClassAlreadyExistStr"},
    CodeKey{-40, "ErrorLoadHeaderRouteStr"},
    CodeKey{-41, "ErrorLoadPointRouteStr"},
    CodeKey{-43, "ErrorLenNameRouteStr"},
    CodeKey{-44, "ErrorInitDbfFileStr"},
    CodeKey{-45, "ErrorFileRouteStr"},
    CodeKey{-46, "ErrorFileRouteStr"},
    CodeKey{-47, "ErrorPointCRCStr"},
    CodeKey{-48, "ErrorLoadPointStr"},
    CodeKey{-49, "ErrorTmpFileRouteStr"},
    CodeKey{-50, "ErrorLenFreqStr"},
    CodeKey{-51, "ErrorValueFreqStr"},
    CodeKey{-60, "ErrorSearchPriborStr"},
    CodeKey{-61, "ErrorInitPortStr"},
    CodeKey{-62, "ErrorDataReadStr"},
    CodeKey{-63, "ErrorCreateTmpFileStr"},
    CodeKey{-64, "ErrorCRCStr"},
    CodeKey{-65, "ErrorClearDataStr"},
    CodeKey{-66, "ErrorPathIniFileStr"},
    CodeKey{-67, "ErrorIOIniFileStr"},
    CodeKey{-68, "ErrorDeleteTmpFileStr"},
    CodeKey{-69, "ErrorLinkStopingStr"},
    CodeKey{-70, "ErrorSearchRouteStr"},
    CodeKey{-71, "ErrorDeviceNotRespondetStr"},
    CodeKey{-72, "ErrorDownloadLinkListStr"},
    CodeKey{-73, "ErrorLinkListEmptyStr"},
    CodeKey{-74, "ErrorReadBreakUserStr"},
    CodeKey{-75, "ErrorSecondReadBreakUserStr"},
    CodeKey{-76, "ErrorCreateTempDirStr"},
    CodeKey{-78, "ErrorCreateTempFileStr"},
    CodeKey{-79, "ErrorProcessingDataStr"},
    CodeKey{-80, "ErrorFunctionReadingStr"},
    CodeKey{-81, "ErrorDataAlreadyReadingStr"},
    CodeKey{-82, "ErrorInitDriverLPTStr"},
    CodeKey{-83, "ErrorInitDriverUSBStr"},
    CodeKey{-84, "ErrorInitAddrLPTStr"},
    CodeKey{-200, "ErrorCreateClassStr"},
    CodeKey{-202, "ErrorReadRouteFunctionStr"},
    CodeKey{-203, "ErrorTransRouteFunctionStr"},
};

// A device type either names a LinkUtil key, whose text link.lng can override, or has an empty key
// and a fixed name that DeviceName returns untranslated.
struct DeviceEntry {
    int code;
    std::string_view key;  // empty: the name is fixed
    std::string_view name;
};

constexpr std::array kDevices = {
    DeviceEntry{10, "prOrdynStr", ""},      DeviceEntry{11, "prOrdyn2Rev1Str", ""},
    DeviceEntry{12, "prOrdyn2Rev2Str", ""}, DeviceEntry{20, "prTavikStr", ""},
    DeviceEntry{30, "prSorvelStr", ""},     DeviceEntry{40, "prRentarStr", ""},
    DeviceEntry{50, "prVeskonStr", ""},     DeviceEntry{51, "prVeskon2Str", ""},
    DeviceEntry{60, "prQuarn3Str", ""},     DeviceEntry{61, "prQuarn3Rev1Str", ""},
    DeviceEntry{70, "prOrdyn8Str", ""},     DeviceEntry{71, "prOrdyn8Rev1Str", ""},
    DeviceEntry{90, "prTesmarStr", ""},     DeviceEntry{100, "prTavikDrevikStr", ""},
    DeviceEntry{110, "prVexa700Str", ""},   DeviceEntry{111, "prVexa700Rev2Str", ""},
    DeviceEntry{120, "prOrdynSStr", ""},    DeviceEntry{130, "prOstrelStr", ""},
    DeviceEntry{140, "", "Dolmis-2"},       DeviceEntry{150, "prMorvan", ""},
    DeviceEntry{160, "prVexa200", ""},      DeviceEntry{170, "prVexa100", ""},
    DeviceEntry{180, "prTarsel", ""},       DeviceEntry{190, "", "Nimbrel"},
    DeviceEntry{200, "", "Kodra-1"},        DeviceEntry{210, "", "Wendal"},
    DeviceEntry{220, "prSadroStr", ""},     DeviceEntry{240, "", "Kodra-4"},
};

struct DataTypeEntry {
    int code;
    std::string_view key;
};

// Codes 0 and 28 share the LinkUtilZamer key. Codes with no row, such as 4, 6, 8 and 9, get an
// empty name from DataTypeName.
constexpr std::array kDataTypes = {
    DataTypeEntry{0, "LinkUtilZamer"},     DataTypeEntry{1, "LinkUtilConfig"},
    DataTypeEntry{2, "LinkUtilStat"},      DataTypeEntry{3, "LinkUtilImpulse"},
    DataTypeEntry{5, "LinkUtilRoute"},     DataTypeEntry{7, "LinkUtilPower"},
    DataTypeEntry{10, "LinkUtilTrial"},    DataTypeEntry{11, "LinkUtilDSP"},
    DataTypeEntry{12, "LinkUtilRazgon"},   DataTypeEntry{18, "LinkUtilImage"},
    DataTypeEntry{19, "LinkUtilZAmerRMS"}, DataTypeEntry{22, "LinkUtilDataVibrometer"},
    DataTypeEntry{23, "LinkUtilTypeW"},    DataTypeEntry{24, "LinkUtilTypeI"},
    DataTypeEntry{25, "LinkUtilTypeMPT"},  DataTypeEntry{26, "LinkUtilVoltage"},
    DataTypeEntry{27, "LinkUtilCurrent"},  DataTypeEntry{28, "LinkUtilZamer"},
};

}  // namespace

std::string ResultText(const LinkTexts& texts, int resultCode) {
    // The limit is shown in whole megabytes, because shifting right by 20 divides by 1048576 and
    // drops the remainder. For example, 3 MiB plus 100 bytes would be shown as "3".
    if (resultCode == code::kObjectTooLarge) {
        return common::FormatText(text::kObjectTooLarge, {std::to_string(kMaxObjectBytes >> 20)});
    }
    for (const CodeKey& c : kCodeKeys) {
        if (c.code == resultCode) {
            return texts.Get("LinkUtil", c.key);
        }
    }
    // Any code without a row, including those above kObjectExistsBase, gets the generic
    // unknown-error text.
    return texts.Get("LinkUtil", "ErrorUnknownStr");
}

std::string DeviceName(const LinkTexts& texts, std::int64_t deviceType) {
    for (const DeviceEntry& d : kDevices) {
        if (d.code == deviceType) {
            // The first matching row decides, and a row with a fixed name never consults link.lng.
            return d.key.empty() ? std::string(d.name) : texts.Get("LinkUtil", d.key);
        }
    }
    return texts.Get("LinkUtil", "prUnknownStr");
}

std::string DataTypeName(const LinkTexts& texts, int dataType, std::int64_t deviceType) {
    // Device type 40 labels type-0 objects as signals. This check runs before the table, which
    // would otherwise give LinkUtilZamer.
    if (dataType == 0 && deviceType == 40) {
        return texts.Get("LinkUtil", "LinkUtilSignal");
    }
    for (const DataTypeEntry& d : kDataTypes) {
        if (d.code == dataType) {
            return texts.Get("LinkUtil", d.key);
        }
    }
    // An unknown data type gives an empty string directly, without consulting link.lng.
    return {};
}

// Config (1), folders (4, 9), routes (5) and the device-entry type 8 are outside this set, while
// 22 through 28 are accepted as a range.
bool IsReadableDataType(int t) {
    return t == 0 || t == 2 || t == 3 || t == 7 || t == 11 || t == 12 || t == 18 || t == 19 ||
           (t >= 22 && t <= 28);
}

bool IsKnownProtocol(std::uint32_t v) {
    // Versions are kept times 100, so these are 1.06 to 1.09, 2.01 and 2.02.
    return v == 106 || v == 107 || v == 108 || v == 109 || v == 201 || v == 202;
}

std::string VersionText(std::uint32_t version) {
    char buf[32];
    // Integer division gives the major part and the remainder gives two zero-padded digits: 108
    // becomes "1.08" and 201 becomes "2.01".
    std::snprintf(buf, sizeof buf, "%1u.%2.2u", version / 100, version % 100);
    return buf;
}

}  // namespace velmar::link
