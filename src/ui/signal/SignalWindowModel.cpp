// The series a signal window shows, its data range, its display switches, the marker table and colours.

#include "ui/signal/SignalWindowModel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/StringTable.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/plot/ColumnPyramid.hpp"

namespace velmar::ui {

namespace {

// Below this many points a full scan per view change is cheaper than building the summaries.
constexpr int kPyramidThreshold = 1 << 16;

bool IsElectrical(std::uint32_t quantity) {
    return quantity == common::kQuantityVoltage || quantity == common::kQuantityCurrent ||
           quantity == common::kQuantityResistance || quantity == common::kQuantityPower;
}

std::string MarkerLabel(int multiplier) {
    return common::FormatText(text::kMarkerLabel, {multiplier});
}

// Small text needs this contrast against its background to be read comfortably.
constexpr double kReadableContrast = 4.5;

double LinearChannel(int value) {
    const double c = std::clamp(value, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double ContrastOnWhite(Rgb colour) {
    const double luminance = 0.2126 * LinearChannel(colour.r) + 0.7152 * LinearChannel(colour.g) +
                             0.0722 * LinearChannel(colour.b);
    return 1.05 / (luminance + 0.05);
}

Rgb ReadableOnWhite(Rgb colour) {
    Rgb darker = colour;
    // Scaling all three channels keeps the hue; a hundred steps reach black, which always reads.
    for (int percent = 100; percent >= 0 && ContrastOnWhite(darker) < kReadableContrast; --percent) {
        const auto scale = [percent](int c) {
            return static_cast<int>(std::nearbyint(std::clamp(c, 0, 255) * percent / 100.0));
        };
        darker = {scale(colour.r), scale(colour.g), scale(colour.b)};
    }
    return darker;
}

std::array<MarkerRecord, kMarkerCount> InitialMarkers() {
    std::array<MarkerRecord, kMarkerCount> m{};
    m[0].multiplier = 1;
    m[0].label = "X2";
    m[0].colour = {255, 0, 255};
    for (int e = 1; e <= 8; ++e) {
        m[static_cast<std::size_t>(e)].multiplier = e;
        m[static_cast<std::size_t>(e)].label = MarkerLabel(e);
        m[static_cast<std::size_t>(e)].colour = {0, 128, 0};
    }
    const std::pair<double, const char*> fractions[3] = {{0.25, "1/4"}, {1.0 / 3.0, "1/3"}, {0.5, "1/2"}};
    for (int k = 0; k < 3; ++k) {
        MarkerRecord& r = m[static_cast<std::size_t>(9 + k)];
        r.multiplier = fractions[k].first;
        r.label = fractions[k].second;
        r.colour = {128, 128, 0};
    }
    for (int e = 12; e <= 15; ++e) {
        m[static_cast<std::size_t>(e)].multiplier = -1;
        m[static_cast<std::size_t>(e)].colour = {0, 0, 0};
    }
    for (int e = 16; e <= 23; ++e) {
        m[static_cast<std::size_t>(e)].multiplier = e - 7;
        m[static_cast<std::size_t>(e)].label = MarkerLabel(e - 7);
        m[static_cast<std::size_t>(e)].colour = {0, 255, 0};
    }
    return m;
}

bool KindsCompatible(std::uint32_t a, std::uint32_t b) {
    return a == b || (common::IsFrequencyDomain(a) && common::IsFrequencyDomain(b));
}

SignalWindowModel::SignalWindowModel() : markers_(InitialMarkers()) {}

SignalWindowModel::~SignalWindowModel() = default;

// ---- Data
// ----------------------------------------------------------------------------------------------------

void SignalWindowModel::SetSeries(const SignalSeries& series, double factor, const common::ViewSettings& view,
                                  Keep keep) {
    const bool hadData = HasData();
    const bool sameKind = hadData && series.kind == series_.kind && series.quantity == series_.quantity;
    const bool sameShape = sameKind && series.sampling.count == series_.sampling.count;
    const double oldDataLo = dataYMin_;
    const double oldDataHi = dataYMax_;
    const double oldLo = yLo_;
    const double oldHi = yHi_;

    const int count = std::max(
        0, std::min<int>(series.sampling.count,
                         static_cast<int>(std::min<std::size_t>(series.values.size(), kPixelLimit))));
    // The summaries are made before anything changes: should that fail, the model still shows the old
    // series, whose memory its owner keeps until the new series is taken.
    std::unique_ptr<ColumnPyramid> pyramid;
    if (count >= kPyramidThreshold) {
        pyramid = std::make_unique<ColumnPyramid>(series.values.first(static_cast<std::size_t>(count)));
    }
    series_ = series;
    series_.sampling.count = count;
    pyramid_ = std::move(pyramid);
    factor_ = std::isfinite(factor) && factor != 0 ? factor : 1.0;
    view_ = view;
    ComputeDataRange();

    const bool keepView = (keep == Keep::View && sameShape) || (keep == Keep::Widening && sameKind);
    if (!keepView || !HasData()) {
        ResetView();
        return;
    }
    if (keep == Keep::Widening) {
        // The same data written again: the scale the user chose stays, only growing to take in the new
        // values.
        dataYMin_ = std::min(dataYMin_, oldDataLo);
        dataYMax_ = std::max(dataYMax_, oldDataHi);
        yLo_ = oldLo;
        yHi_ = oldHi;
    }
    // New parameters of the same shape keep where the user looks and the cursors; the values get the scale
    // of the new data, which may be far smaller or larger than the old.
    cursor_ = std::clamp(cursor_, 1, Count());
    second_ = std::clamp(second_, 1, Count());
    ApplyVisibleX();
    UpdateMarkers();
}

void SignalWindowModel::Clear() {
    series_ = {};
    pyramid_.reset();
    columns_ = {};
    visible_ = {};
    secondOn_ = false;
    cursor_ = 1;
    second_ = 1;
    for (MarkerRecord& m : markers_) {
        m.visible = false;
    }
}

void SignalWindowModel::SetFactor(double factor, const common::ViewSettings& view) {
    factor_ = std::isfinite(factor) && factor != 0 ? factor : 1.0;
    view_ = view;
    ComputeDataRange();
    ApplyVisibleX();
    UpdateMarkers();
}

double SignalWindowModel::X(int i) const {
    if (i < 1 || i > Count()) {
        return 0;
    }
    if (!series_.xs.empty()) {
        return static_cast<std::size_t>(i) <= series_.xs.size() ? series_.xs[static_cast<std::size_t>(i - 1)]
                                                                : 0;
    }
    return series_.sampling.firstX + static_cast<double>(i - 1) * series_.sampling.step;
}

double SignalWindowModel::Value(int i) const {
    if (i < 1 || i > Count()) {
        return 0;
    }
    return series_.values[static_cast<std::size_t>(i - 1)] * factor_;
}

double SignalWindowModel::PhaseOf(int i) const {
    if (i < 1 || static_cast<std::size_t>(i) > series_.phases.size()) {
        return 0;
    }
    return series_.phases[static_cast<std::size_t>(i - 1)];
}

int SignalWindowModel::IndexOfX(double x) const {
    if (!series_.xs.empty()) {
        // Harmonics are few and need not be sorted: the nearest one wins, the first on a tie.
        int best = 1;
        double bestDistance = std::numeric_limits<double>::infinity();
        const int n = std::min<int>(Count(), static_cast<int>(series_.xs.size()));
        for (int i = 1; i <= n; ++i) {
            const double d = std::fabs(series_.xs[static_cast<std::size_t>(i - 1)] - x);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    return NearestIndex(series_.sampling, x);
}

bool SignalWindowModel::IsFrequencyDomain() const {
    return common::IsFrequencyDomain(series_.kind);
}

bool SignalWindowModel::IsTimeDomain() const {
    return common::IsTimeDomain(series_.kind);
}

bool SignalWindowModel::IsHarmonics() const {
    return series_.kind == common::kKindHarmonics;
}

void SignalWindowModel::ComputeDataRange() {
    double maxAbs = 0;
    double minimum = std::numeric_limits<double>::infinity();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const double v = series_.values[static_cast<std::size_t>(i)];
        if (!std::isfinite(v)) {
            continue;
        }
        maxAbs = std::max(maxAbs, std::fabs(v));
        minimum = std::min(minimum, v);
    }
    if (!std::isfinite(minimum)) {
        minimum = 0;
    }
    const double f = std::fabs(factor_);
    double hi = 1.01 * maxAbs * f;
    double lo = 0;
    if (IsFrequencyDomain()) {
        lo = 0;
    } else if (IsTimeDomain() && IsElectrical(series_.quantity)) {
        lo = minimum * f;
        lo *= lo >= 0 ? 0.99 : 1.01;
    } else {
        lo = -hi;
    }
    if (!std::isfinite(hi) || !std::isfinite(lo)) {
        lo = -1;
        hi = 1;
    }
    if (lo >= hi) {
        hi = std::max(lo, hi) + 0.001;
        // At large magnitudes a thousandth disappears in the rounding and the range would stay empty.
        if (hi <= lo) {
            hi = lo + std::fabs(lo) * 1e-6;
        }
    }
    dataYMin_ = yLo_ = lo;
    dataYMax_ = yHi_ = hi;
}

// ---- Switches
// ------------------------------------------------------------------------------------------------

void SignalWindowModel::SetSwitch(SignalCommand command, bool on) {
    using C = SignalCommand;
    switch (command) {
        case C::kSingle:
        case C::kAverage:
        case C::kMinMax: {
            bool* modes[3] = {&switches_.single, &switches_.average, &switches_.minMax};
            bool& target = *modes[SwitchIndex(command)];
            target = on;
            // One way of drawing the curve always stays on.
            if (!switches_.single && !switches_.average && !switches_.minMax) {
                target = true;
            }
            break;
        }
        case C::kMarkers:
            switches_.markers = on;
            break;
        case C::kPowerBells:
            switches_.powerBells = on;
            break;
        case C::kBellFill:
            switches_.bellFill = on;
            break;
        case C::kLogX:
            switches_.logX = on;
            break;
        case C::kLogY:
            switches_.logY = on;
            break;
        case C::kPhaseDial:
            switches_.phaseDial = on;
            break;
        default:
            return;
    }
    UpdateMapping();
    UpdateMarkers();
}

bool SignalWindowModel::ShowsDecibels() const {
    return switches_.logY && IsElectrical(series_.quantity);
}

}  // namespace velmar::ui
