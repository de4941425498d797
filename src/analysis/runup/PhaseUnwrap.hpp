#pragma once
// Phases in degrees made continuous: a jump of more than half a turn between neighbouring points is taken
// as a wrap and the rest of the curve is shifted by whole turns, so that a phase swinging through 180° at a
// resonance is drawn as one smooth curve instead of a saw-tooth.

#include <span>
#include <vector>

namespace velmar::analysis {

// The same rule as the common numeric libraries' unwrap with a period of 360: each difference is brought
// into [-180, 180) (an exact -180 from a rising step counts as +180), differences of less than 180 in size
// are left alone, and the corrections add up along the curve. NaN and infinities pass through and leave
// the correction as it was.
std::vector<double> UnwrapDegrees(std::span<const double> phases);

}  // namespace velmar::analysis
