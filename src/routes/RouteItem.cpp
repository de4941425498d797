/*
 * Converts one 406-byte route record to a TRouteItem and back, and holds the short-string codec
 * that both the record and the file header use. Texts sit at fixed offsets as short strings, a
 * length byte followed by cp1251 bytes, each field filling the gap to the next offset. The binary
 * tail from offset 369 is read and written field by field in one order, which DecodeRouteItem and
 * EncodeRouteItem must keep alike. Parameters and SetParameters move the measurement settings as
 * one RouteParameters value.
 */
#include "routes/RouteItem.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/codec/Codepage.hpp"
#include "common/io/BinaryIo.hpp"

namespace velmar::routes {

namespace {

// Bytes 0 and 1 are the two flags, followed by the item and object names, the level byte at 124,
// the station names back to back from 125 and the machine name. The binary tail runs from 369 to
// the end of the record: four int32 values, two doubles, an int32 and a byte, 37 bytes ending at
// 406.
constexpr std::size_t kItemNameAt = 2;
constexpr std::size_t kObjectNameAt = 63;
constexpr std::size_t kLevelAt = 124;
constexpr std::size_t kStationsAt = 125;
constexpr std::size_t kMachineAt = 308;
constexpr std::size_t kChannelAt = 369;

}  // namespace

RouteParameters TRouteItem::Parameters() const {
    // The tacho byte counts as set when it is nonzero; SetParameters stores it back as 1 or 0, so
    // any other nonzero value changes on a round trip.
    return RouteParameters{kind, quantity, lines, f0, fn, averages, tacho != 0};
}

void TRouteItem::SetParameters(const RouteParameters& parameters) {
    kind = parameters.kind;
    quantity = parameters.quantity;
    lines = parameters.lines;
    f0 = parameters.f0;
    fn = parameters.fn;
    averages = parameters.averages;
    tacho = parameters.tacho ? 1 : 0;
}

std::string DecodeShortString(std::span<const std::uint8_t> field) {
    if (field.empty()) {
        return {};
    }
    // The length is bounded three ways: by the stored length byte, by the short-string limit and
    // by what the field holds after the length byte, so a damaged length byte never makes the read
    // run past its field.
    const std::size_t length = std::min<std::size_t>({field[0], kShortStringLength, field.size() - 1});
    return common::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field.data() + 1), length));
}

std::array<std::uint8_t, kShortStringSize> EncodeShortString(std::string_view text, bool* lossy) {
    std::string bytes = common::Utf8ToCp1251(text, lossy);
    // cp1251 has one byte per character, so this cut never splits a character; unused bytes stay
    // zero from the array's initializer.
    bytes.resize(std::min(bytes.size(), kShortStringLength));
    std::array<std::uint8_t, kShortStringSize> field{};
    field[0] = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field.begin() + 1);
    return field;
}

std::string CutToShortString(std::string_view text) {
    std::string bytes = common::Utf8ToCp1251(text);
    // A text that fits is returned as given; only a longer one goes through cp1251 and back, cut
    // to the same length that EncodeShortString keeps.
    if (bytes.size() <= kShortStringLength) {
        return std::string(text);
    }
    bytes.resize(kShortStringLength);
    return common::Cp1251ToUtf8(bytes);
}

TRouteItem DecodeRouteItem(std::span<const std::uint8_t> record) {
    // ParseRouteFile passes only whole records.
    if (record.size() < kRouteItemSize) {
        throw std::invalid_argument("route record shorter than 406 bytes");
    }
    const auto text = [&](std::size_t at) { return DecodeShortString(record.subspan(at, kShortStringSize)); };
    TRouteItem item;
    item.hasChildren = record[0];
    item.hasNext = record[1];
    item.itemName = text(kItemNameAt);
    item.objectName = text(kObjectNameAt);
    item.level = record[kLevelAt];
    for (std::size_t i = 0; i < item.stations.size(); ++i) {
        item.stations[i] = text(kStationsAt + i * kShortStringSize);
    }
    item.machine = text(kMachineAt);
    // Reading starts at 369 and follows the order that EncodeRouteItem writes in.
    common::BinaryReader reader(record.subspan(kChannelAt, kRouteItemSize - kChannelAt));
    item.channel = reader.I32();
    item.kind = reader.I32();
    item.quantity = reader.I32();
    item.lines = reader.I32();
    item.f0 = reader.F64();
    item.fn = reader.F64();
    item.averages = reader.I32();
    item.tacho = reader.U8();
    return item;
}

std::array<std::uint8_t, kRouteItemSize> EncodeRouteItem(const TRouteItem& item, bool* lossy) {
    // The record starts zeroed, so every byte that no field writes is zero in the file.
    std::array<std::uint8_t, kRouteItemSize> record{};
    const auto put = [&](std::size_t at, std::string_view value) {
        const auto field = EncodeShortString(value, lossy);
        std::copy(field.begin(), field.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    };
    record[0] = item.hasChildren;
    record[1] = item.hasNext;
    put(kItemNameAt, item.itemName);
    put(kObjectNameAt, item.objectName);
    record[kLevelAt] = item.level;
    for (std::size_t i = 0; i < item.stations.size(); ++i) {
        put(kStationsAt + i * kShortStringSize, item.stations[i]);
    }
    put(kMachineAt, item.machine);
    // The writer starts at the binary tail's offset within the record.
    common::BinaryWriter writer(std::span<std::uint8_t>(record), kChannelAt);
    writer.I32(item.channel);
    writer.I32(item.kind);
    writer.I32(item.quantity);
    writer.I32(item.lines);
    writer.F64(item.f0);
    writer.F64(item.fn);
    writer.I32(item.averages);
    writer.U8(item.tacho);
    return record;
}

}  // namespace velmar::routes
