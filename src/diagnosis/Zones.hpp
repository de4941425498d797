#pragma once
// Velocity severity zones of machines by their size group and the stiffness of their foundation: A newly
// commissioned, B fit for long running, C for limited running only, D damaging.

#include <optional>
#include <string_view>

namespace velmar::diagnosis {

enum class Zone { kA, kB, kC, kD };
enum class Foundation { kRigid, kFlexible };

// Group 1: large machines; group 2: medium ones.
inline constexpr int kDefaultGroup = 2;
inline constexpr Foundation kDefaultFoundation = Foundation::kRigid;

// Velocity RMS in mm/s (10-1000 Hz) at the boundaries A/B, B/C and C/D.
struct ZoneLimits {
    double ab = 0;
    double bc = 0;
    double cd = 0;
};

// Any group other than 1 is taken as group 2.
ZoneLimits ZoneBoundaries(int group, Foundation foundation) noexcept;

// A value on a boundary belongs to the zone above it: the boundary is where the worse zone begins.
Zone ZoneOf(double rmsMmS, const ZoneLimits& limits) noexcept;

// The value placed on one scale from 0 to 1 across the zones: A below 0.25, B to 0.5, C to 0.75, D above
// (1 at one more width of zone C beyond C/D). Severities of findings read off this scale.
double ZoneScale(double rmsMmS, const ZoneLimits& limits) noexcept;

// "A" .. "D".
std::string_view ZoneLetter(Zone zone) noexcept;
// "rigid", "flexible".
std::string_view FoundationToken(Foundation foundation) noexcept;
std::optional<Foundation> ParseFoundation(std::string_view text) noexcept;

}  // namespace velmar::diagnosis
