#include "analysis/runup/PhaseUnwrap.hpp"

#include <cmath>

namespace velmar::analysis {

namespace {

// The floored remainder (the sign of the divisor), as the unwrap rule is defined with.
double FloorMod(double a, double m) {
    double r = std::fmod(a, m);
    if (r != 0 && (r < 0) != (m < 0)) {
        r += m;
    }
    return r;
}

}  // namespace

std::vector<double> UnwrapDegrees(std::span<const double> phases) {
    std::vector<double> out(phases.begin(), phases.end());
    double correction = 0;
    for (std::size_t i = 1; i < phases.size(); ++i) {
        const double dd = phases[i] - phases[i - 1];
        if (std::isfinite(dd) && std::fabs(dd) >= 180.0) {
            double ddmod = FloorMod(dd + 180.0, 360.0) - 180.0;
            if (ddmod == -180.0 && dd > 0) {
                ddmod = 180.0;
            }
            correction += ddmod - dd;
        }
        out[i] = phases[i] + correction;
    }
    return out;
}

}  // namespace velmar::analysis
