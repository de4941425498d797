/*
 * Places a velocity RMS in mm/s among severity zones and converts zones and foundations to and
 * from text. ZoneBoundaries picks one of four boundary sets by group and foundation. ZoneOf and
 * ZoneScale read a value against that set: the first gives a zone, the second a continuous
 * position from 0 to 1.
 */
#include "diagnosis/Zones.hpp"

#include <algorithm>

namespace velmar::diagnosis {

ZoneLimits ZoneBoundaries(int group, Foundation foundation) noexcept {
    const bool rigid = foundation == Foundation::kRigid;
    if (group == 1) {
        return rigid ? ZoneLimits{2.3, 4.5, 7.1} : ZoneLimits{3.5, 7.1, 11.0};
    }
    return rigid ? ZoneLimits{1.4, 2.8, 4.5} : ZoneLimits{2.3, 4.5, 7.1};
}

Zone ZoneOf(double rmsMmS, const ZoneLimits& limits) noexcept {
    if (rmsMmS < limits.ab) {
        return Zone::kA;
    }
    if (rmsMmS < limits.bc) {
        return Zone::kB;
    }
    if (rmsMmS < limits.cd) {
        return Zone::kC;
    }
    return Zone::kD;
}

double ZoneScale(double v, const ZoneLimits& l) noexcept {
    // Written as a negated test so that NaN as well as zero and negative values give 0.
    if (!(v > 0.0)) {
        return 0.0;
    }
    double scale = 0.0;
    if (v < l.ab) {
        scale = 0.25 * v / l.ab;
    } else if (v < l.bc) {
        // Example with group 2, rigid (1.4, 2.8, 4.5): 3.5 mm/s gives 0.5 + 0.25·0.7/1.7 ≈ 0.603.
        scale = 0.25 + 0.25 * (v - l.ab) / (l.bc - l.ab);
    } else if (v < l.cd) {
        scale = 0.5 + 0.25 * (v - l.bc) / (l.cd - l.bc);
    } else {
        // Zone D has no upper limit, so it borrows zone C's width: with the rigid group 2 limits,
        // 6.2 mm/s reaches 1.0, and anything above is clamped to 1.
        scale = 0.75 + 0.25 * (v - l.cd) / (l.cd - l.bc);
    }
    return std::clamp(scale, 0.0, 1.0);
}

std::string_view ZoneLetter(Zone zone) noexcept {
    switch (zone) {
        case Zone::kA:
            return "A";
        case Zone::kB:
            return "B";
        case Zone::kC:
            return "C";
        case Zone::kD:
            return "D";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

std::string_view FoundationToken(Foundation foundation) noexcept {
    return foundation == Foundation::kRigid ? "rigid" : "flexible";
}

std::optional<Foundation> ParseFoundation(std::string_view text) noexcept {
    if (text == "rigid") {
        return Foundation::kRigid;
    }
    if (text == "flexible") {
        return Foundation::kFlexible;
    }
    return std::nullopt;
}

}  // namespace velmar::diagnosis
