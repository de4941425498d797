#pragma once
// The words of the link: result codes and their texts, the instruments' device types and the data types of
// the objects they hold, with the names link.lng gives them.

#include <cstdint>
#include <string>
#include <string_view>

#include "link/LinkTexts.hpp"

namespace velmar::link {

// Result codes of every link operation: 1 success, 0 nothing done, negative an error, above 100 an object of
// that name exists (the number is the code - 100).
namespace code {
inline constexpr int kOk = 1;
inline constexpr int kNothing = 0;
inline constexpr int kEmptyObject = 2;
inline constexpr int kNoAnswer = -1;
inline constexpr int kWriteNotAcknowledged = -2;
inline constexpr int kDeviceNotFound = -60;
inline constexpr int kPortInit = -61;
inline constexpr int kDataRead = -62;
inline constexpr int kCreateTempFile = -63;
inline constexpr int kChecksum = -64;
inline constexpr int kIniMissing = -66;
inline constexpr int kIniIo = -67;
inline constexpr int kDeleteTempFile = -68;
inline constexpr int kStopped = -69;
inline constexpr int kRouteNotFound = -70;
inline constexpr int kDeviceNotResponding = -71;
inline constexpr int kCreateTempDir = -76;
inline constexpr int kProcessingData = -79;
inline constexpr int kLptDriver = -82;
inline constexpr int kUsbDriver = -83;
// The header announced an object larger than kMaxObjectBytes: nothing of it was read.
inline constexpr int kObjectTooLarge = -85;
inline constexpr int kCreateObject = -200;
inline constexpr int kNoRouteReader = -202;
inline constexpr int kNoImportHandler = -203;
inline constexpr int kObjectExistsBase = 100;
}  // namespace code

// String-table texts of the codes that the link texts have no key for.
namespace text {
inline constexpr int kObjectTooLarge = 41010;  // "... больше %s МБ"
}

// The text of a result code (LinkUtil section of link.lng; the string table for kObjectTooLarge);
// "Неизвестная ошибка" for codes without one.
std::string ResultText(const LinkTexts& texts, int resultCode);

// The display name of a device type; it is also the LINK.INI section of the device's accepted types.
std::string DeviceName(const LinkTexts& texts, std::int64_t deviceType);

// The name of a data type; empty for codes without one. Device type 40 calls its measurements signals.
std::string DataTypeName(const LinkTexts& texts, int dataType, std::int64_t deviceType = 0);

// Objects the link can read as data (routes have their own reader).
bool IsReadableDataType(int dataType);
inline constexpr bool IsFolderType(int dataType) {
    return dataType == 4 || dataType == 9;
}
inline constexpr int kRouteType = 5;
inline constexpr int kDeviceEntryType = 8;
inline constexpr int kEmptySlotType = 255;
inline constexpr int kAnyType = 14;

// Protocol versions the link speaks (x100).
bool IsKnownProtocol(std::uint32_t version);
// "d.dd" of a version x100.
std::string VersionText(std::uint32_t version);

}  // namespace velmar::link
