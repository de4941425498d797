#pragma once
// The collectors a route can be exchanged with, in the order the device choice lists them (its values 1 to
// 7 are stored in settings and decide which exchange runs), with what each one's exchange needs to know
// before it starts: how many characters of a machine name it keeps, how it turns a name into what it holds,
// and whether it stores frequencies in 16 bits.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velmar::routes {

enum class Collector : int {
    kVantor = 1,
    kPelcor40 = 2,
    kTessit = 3,
    kKeltra = 4,
    kDorvin = 5,  // Quarn3
    kTrelon = 6,  // Ordyn-2M and the other Trelon instruments
    kPelcor60 = 7,
};

struct CollectorInfo {
    Collector id;
    int captionId;           // the device choice's row
    std::size_t nameLength;  // characters of a machine name the collector keeps
    bool upperCase;          // names are upper-cased on the way in
    bool cp866;              // names travel in code page 866
    bool int16Frequency;     // frequencies go into signed 16-bit fields
    bool exchangeBuilt;      // this program can talk to it yet
};

std::span<const CollectorInfo> Collectors();
// The entry of `value` (1 .. 7); none for any other number.
const CollectorInfo* FindCollector(int value);
const CollectorInfo& CollectorOf(Collector collector);
std::string CollectorCaption(Collector collector);

// The largest frequency a signed 16-bit field holds.
inline constexpr double kInt16FrequencyLimit = 32767;

}  // namespace velmar::routes
