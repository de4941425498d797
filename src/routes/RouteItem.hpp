#pragma once
// One record of a route file: a station, a machine or a measurement channel of the route tree, with the
// measurement parameters a collector is told for a channel. Texts are UTF-8 here and cp1251 short strings
// (a length byte and 60 bytes) in the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmar::routes {

inline constexpr std::size_t kRouteItemSize = 406;
// Characters (cp1251 bytes) a short string of the file holds.
inline constexpr std::size_t kShortStringLength = 60;
inline constexpr std::size_t kShortStringSize = kShortStringLength + 1;

// Level numbers the records carry (the archive's numbering).
inline constexpr int kRouteLevelMachine = 7;
inline constexpr int kRouteLevelChannel = 10;
// Records at this level or deeper are channels for the collectors.
inline constexpr int kRouteLevelFirstChannel = 8;

// What a collector measures on a channel.
struct RouteParameters {
    std::int32_t kind = 4;      // measurement kind: 2 signal, 4 spectrum of the whole signal
    std::int32_t quantity = 2;  // 4 acceleration, 2 velocity, 1 displacement
    std::int32_t lines = 800;   // spectrum lines
    double f0 = 0;              // Hz
    double fn = 1000;           // Hz
    std::int32_t averages = 1;  // 1, 2, 4 or 8
    bool tacho = false;         // start by the tachometer mark

    friend bool operator==(const RouteParameters&, const RouteParameters&) = default;
};

struct TRouteItem {
    std::uint8_t hasChildren = 0;
    std::uint8_t hasNext = 0;
    std::string itemName;    // the caption in the route tree
    std::string objectName;  // the archive level it stands for
    std::uint8_t level = 0;
    std::array<std::string, 3> stations;  // the names of the level-2, -3 and -4 stations on its path
    std::string machine;
    std::int32_t channel = 0;  // 1-based, channel items only
    std::int32_t kind = 0;
    std::int32_t quantity = 0;
    std::int32_t lines = 0;
    double f0 = 0;
    double fn = 0;
    std::int32_t averages = 0;
    std::uint8_t tacho = 0;

    RouteParameters Parameters() const;
    void SetParameters(const RouteParameters& parameters);

    friend bool operator==(const TRouteItem&, const TRouteItem&) = default;
};

// The text of a short string: its length byte, never more than the field holds (a damaged length byte must
// not reach past the field), as cp1251 decoded into UTF-8.
std::string DecodeShortString(std::span<const std::uint8_t> field);
// `text` as a short string: cp1251, cut to 60 characters, zero bytes after the text. `lossy` is set when a
// character could not be held.
std::array<std::uint8_t, kShortStringSize> EncodeShortString(std::string_view text, bool* lossy = nullptr);
// `text` cut to what a short string holds (60 cp1251 characters), as UTF-8.
std::string CutToShortString(std::string_view text);

TRouteItem DecodeRouteItem(std::span<const std::uint8_t> record);
std::array<std::uint8_t, kRouteItemSize> EncodeRouteItem(const TRouteItem& item, bool* lossy = nullptr);

}  // namespace velmar::routes
