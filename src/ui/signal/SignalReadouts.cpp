// Values as a signal window shows them: decibels, the band power between the cursors, the phase dial, bells.

#include "ui/signal/SignalWindowModel.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui {

namespace {

// Heights of the nine bell outline points, symmetric and reaching 1 at the middle entry (index 4);
// each is scaled by the sample's amplitude.
constexpr double kBellHeights[9] = {0, 0.383, 0.707, 0.924, 1, 0.924, 0.707, 0.383, 0};
constexpr double kBellWidthFactor = 1.4142;

}  // namespace

// ---- Shown values, dial and bells
// ---------------------------------------------------------------------------------------------------

double SignalWindowModel::ShownValue(double value) const {
    return ShowsDecibels() ? mapping_.YAxisValue(value) : value;
}

double SignalWindowModel::BandPowerBetweenCursors() const {
    if (!HasData()) {
        return 0;
    }
    // Without a second cursor both ends are the main cursor, so the sum covers one sample; indices
    // are 1-based, hence i - 1 below.
    const int a = std::min(cursor_, secondOn_ ? second_ : cursor_);
    const int b = std::max(cursor_, secondOn_ ? second_ : cursor_);
    double sum = 0;
    for (int i = a; i <= b; ++i) {
        const double y = series_.values[static_cast<std::size_t>(i - 1)];
        sum += y * y;
    }
    // Root of the sum of squares, scaled by the magnitude of factor_: samples 3 and 4 give
    // sqrt(25) = 5 times |factor_|.
    return std::fabs(factor_) * std::sqrt(sum);
}

PhaseDialPlacement SignalWindowModel::PhaseDial() const {
    PhaseDialPlacement dial;
    if (!switches_.phaseDial || !HasData() || !IsFrequencyDomain() || clientWidth_ <= 105 ||
        clientHeight_ <= 105) {
        return dial;
    }
    const PlotRect& p = Plot();
    const MarkerRecord& c = markers_[kMainCursorEntry];
    // The dial goes 30 pixels inside the half of the plot away from the main cursor, and 30 pixels
    // below the plot top.
    const bool cursorInLeftHalf = c.px < (p.left + p.right) / 2;
    dial.visible = true;
    dial.cx = cursorInLeftHalf ? p.right - 30 : p.left + 30;
    dial.cy = p.top + 30;
    dial.phase = c.phase;
    return dial;
}

bool SignalWindowModel::HarmonicBell(int i, BellOutline& outline) const {
    if (i < 1 || i > Count() || static_cast<std::size_t>(i) > series_.areas.size()) {
        return false;
    }
    const double stored = series_.values[static_cast<std::size_t>(i - 1)];
    const double area = series_.areas[static_cast<std::size_t>(i - 1)];
    if (stored == 0 || !std::isfinite(stored) || !std::isfinite(area)) {
        return false;
    }
    // Width is area over stored value: area 2 over stored 1 gives 1.4142 * 2 = 2.8284, in the same
    // units as X(i).
    const double width = kBellWidthFactor * area / stored;
    if (!std::isfinite(width)) {
        return false;
    }
    const double centre = X(i);
    const double amplitude = Value(i);
    for (int k = 0; k < 9; ++k) {
        // k runs from 0 to 8, spacing the points evenly from half a width left of the centre to
        // half a width right; k = 4 is the peak at full amplitude, taken from Value(i) rather than
        // the stored sample.
        outline[static_cast<std::size_t>(k)] = {centre + (k / 8.0 - 0.5) * width,
                                                kBellHeights[k] * amplitude};
    }
    return true;
}

}  // namespace velmar::ui
