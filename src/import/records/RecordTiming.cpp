/*
 * Turns a record's two-digit years and sampling step into the integer fields a measurement file
 * keeps; every result is clamped to a defined value, with 0 for steps or abscissas that are not
 * usable.
 */
#include "import/records/RecordTiming.hpp"

#include <cmath>
#include <limits>

namespace velmar::import {
namespace {

// Shared last step of both signal fields: NaN and values at or below zero give 0, anything from
// the 32-bit maximum up saturates, and the rest rounds to the nearest integer.
std::uint32_t RoundedField(double v) {
    if (std::isnan(v) || v <= 0.0) {
        return 0;
    }
    // A step so small that the frequency overflows is saturated rather than converted out of range.
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return v >= kMax ? std::numeric_limits<std::uint32_t>::max()
                     : static_cast<std::uint32_t>(std::nearbyint(v));
}

}  // namespace

std::int16_t FullYear(int year) {
    if (year >= 0 && year < 100) {
        // Pivot example: 49 becomes 2049 and 50 becomes 1950; negative years and years from 100 up
        // are only narrowed.
        return static_cast<std::int16_t>(year < 50 ? 2000 + year : 1900 + year);
    }
    return static_cast<std::int16_t>(year);
}

std::uint32_t SignalFMax(double xStep) {
    if (!std::isfinite(xStep) || xStep <= 0.0) {
        return 0;
    }
    // Example: a step of 0.001 gives 1 / 0.00256 = 390.625, which rounds to 391.
    return RoundedField(1.0 / (xStep * 2.56));
}

std::uint32_t SignalDfMax(double lastX) {
    if (!std::isfinite(lastX) || lastX <= 0.0) {
        return 0;
    }
    // Example: a last abscissa of 0.8 gives 1000 / 0.8 = 1250.
    return RoundedField(1000.0 / lastX);
}

}  // namespace velmar::import
