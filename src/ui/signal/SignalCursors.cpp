// The two cursors of a signal window, its harmonic markers, cursor moves and the cursor link between windows.

#include "ui/signal/SignalWindowModel.hpp"

#include <algorithm>
#include <cmath>

#include "common/codec/Numbers.hpp"

namespace velmar::ui {

namespace {

// A marker value this far below the top of the view is noise: shown as 0 with no phase.
constexpr double kMarkerNoiseRatio = 0.001;
// Labels closer than this look like one word.
constexpr int kMarkerLabelGap = 2;

}  // namespace

// ---- Cursors and markers
// -------------------------------------------------------------------------------------

bool SignalWindowModel::MoveCursor(int index) {
    // Without data the cursor stays where it was and nothing is reported as scrolled. Indices are
    // 1-based, so a request of 0 lands on the first point and one past Count() lands on the last.
    if (!HasData()) {
        return false;
    }
    cursor_ = std::clamp(index, 1, Count());
    bool scrolled = false;
    const double x = X(cursor_);
    // A cursor outside the horizontal view recentres the view on it at the same width. For
    // example, a view of 0..10 with the cursor at x = 14 becomes 9..19.
    if (x < xMin_ || x > xMax_) {
        const double half = (xMax_ - xMin_) / 2;
        xMin_ = x - half;
        xMax_ = x + half;
        ApplyVisibleX();
        scrolled = true;
    }
    const double v = Value(cursor_);
    // Only a finite value can pull the vertical range. The range is recentred at the same height
    // and passed through KeepYInsideData before it is stored, so the final range need not be
    // centred on the value.
    if (std::isfinite(v) && (v < yLo_ || v > yHi_)) {
        const double half = (yHi_ - yLo_) / 2;
        double lo = v - half;
        double hi = v + half;
        KeepYInsideData(lo, hi);
        yLo_ = lo;
        yHi_ = hi;
        UpdateMapping();
        scrolled = true;
    }
    // Marker targets are multiples of the cursor's x, so every cursor move recomputes them. The
    // return value tells whether either axis scrolled.
    UpdateMarkers();
    return scrolled;
}

void SignalWindowModel::SetSecondCursor(int index) {
    if (!HasData()) {
        return;
    }
    // Showing the second cursor and placing it happen together, with the same 1..Count() clamp as
    // the main cursor.
    secondOn_ = true;
    second_ = std::clamp(index, 1, Count());
    UpdateMarkers();
}

void SignalWindowModel::HideSecondCursor() {
    secondOn_ = false;
    UpdateMarkers();
}

void SignalWindowModel::SetMarker(int entry, double multiplier, double offset) {
    // Only entries from 2 upward are harmonic markers; UpdateMarkers computes targets for those
    // alone.
    if (entry < 2 || entry >= kMarkerCount) {
        return;
    }
    markers_[static_cast<std::size_t>(entry)].multiplier = multiplier;
    markers_[static_cast<std::size_t>(entry)].offset = offset;
    UpdateMarkers();
}

void SignalWindowModel::PlaceCursorEntries() {
    // Fills one record from a point index: its x, value, normalised phase and pixel position.
    // Without data it is hidden.
    const auto place = [this](MarkerRecord& r, int index, bool visible) {
        r.visible = visible && HasData();
        r.index = index;
        r.x = X(index);
        r.value = Value(index);
        r.phase = common::NormalizeAngle(PhaseOf(index));
        r.px = mapping_.XToPixel(r.x);
        r.py = mapping_.YToPixel(r.value);
    };
    // The second cursor's record is refreshed even while hidden, so its index and position are
    // current when it is shown again.
    place(markers_[kSecondCursorEntry], second_, secondOn_);
    place(markers_[kMainCursorEntry], cursor_, true);
}

// Returns the nearest point to target, or 0 when that point lies further than tolerance. Points
// start at 1, so 0 is free to mean none. For example, target 50 with nearest x 50.4 and tolerance
// 0.3 gives 0.
int SignalWindowModel::HarmonicWithin(double target, double tolerance) const {
    const int i = IndexOfX(target);
    // No tolerance means any distance will do.
    if (tolerance != 0 && std::fabs(X(i) - target) > tolerance) {
        return 0;
    }
    return i;
}

void SignalWindowModel::UpdateMarkers() {
    PlaceCursorEntries();
    // Every harmonic entry is hidden first, so one that fails a test below stays hidden rather
    // than keeping an old position.
    for (int e = 2; e < kMarkerCount; ++e) {
        markers_[static_cast<std::size_t>(e)].visible = false;
    }
    if (!switches_.markers || !HasData()) {
        return;
    }
    const double f1 = CursorX();
    const double step = series_.sampling.step;
    const double firstX = std::min(X(1), X(Count()));
    const double lastX = std::max(X(1), X(Count()));
    const double halfStep = step > 0 && std::isfinite(step) ? step / 2 : 0;
    for (int e = 2; e < kMarkerCount; ++e) {
        MarkerRecord& r = markers_[static_cast<std::size_t>(e)];
        // An entry with no positive multiplier and a zero offset is unset.
        if (!(r.multiplier > 0 || r.offset != 0)) {
            continue;
        }
        const double target = r.multiplier * f1 + r.offset;
        // Targets that are not finite, lie outside the view, or fall on the cursor itself are
        // skipped.
        if (!std::isfinite(target) || target < xMin_ || target > xMax_ || target == f1) {
            continue;
        }
        int index = 0;
        if (IsHarmonics()) {
            double distance = 0;
            if (step > 0 && std::isfinite(step)) {
                // Distance is how far the cursor sits from the nearest multiple of the step. With
                // step 1 and cursor 25.3, it is 0.3, so the third harmonic accepts points within 3
                // × 2 × 0.3 = 1.8. A cursor exactly on the grid gives tolerance 0, which
                // HarmonicWithin reads as any distance.
                distance = std::fabs(f1 - std::nearbyint(f1 / step) * step);
            }
            index = HarmonicWithin(target, r.multiplier * 2 * distance);
        } else if (target >= firstX - halfStep && target <= lastX + halfStep) {
            // A view zoomed beyond the data shows no marker where the data have no point.
            index = IndexOfX(target);
        }
        if (index == 0) {
            continue;
        }
        r.index = index;
        r.x = X(index);
        r.value = Value(index);
        r.phase = common::NormalizeAngle(PhaseOf(index));
        // In the frequency domain a value under a thousandth of the view top counts as noise. With
        // yHi_ = 2, anything under 0.002 shows as 0 with phase 0.
        if (IsFrequencyDomain() && r.value < kMarkerNoiseRatio * yHi_) {
            r.value = 0;
            r.phase = 0;
        }
        // From kFirstHighHarmonicEntry on, markers whose value is zero are not shown at all.
        if (e >= kFirstHighHarmonicEntry && r.value == 0) {
            continue;
        }
        r.px = mapping_.XToPixel(r.x);
        r.py = mapping_.YToPixel(r.value);
        r.visible = true;
    }
}

std::vector<MarkerLabelPlacement> SignalWindowModel::MarkerLabels(const LabelMetrics& metrics) const {
    std::vector<MarkerLabelPlacement> placed;
    // No labels are placed without the markers switch, data, or a width function to measure text.
    if (!switches_.markers || !HasData() || !metrics.width) {
        return placed;
    }
    std::vector<int> entries;
    for (int e = 2; e < kMarkerCount; ++e) {
        const MarkerRecord& r = markers_[static_cast<std::size_t>(e)];
        if (r.visible && !r.label.empty()) {
            entries.push_back(e);
        }
    }
    // Multipliers of 1 and above come first in rising order, then those below 1 in falling order.
    // For example, 1, 2, 3, 0.5, 0.25. The stable sort keeps entry order for equal multipliers.
    const auto rank = [this](int e) {
        const double multiplier = markers_[static_cast<std::size_t>(e)].multiplier;
        return multiplier >= 1 ? std::pair(0, multiplier) : std::pair(1, -multiplier);
    };
    std::stable_sort(entries.begin(), entries.end(), [&rank](int a, int b) { return rank(a) < rank(b); });

    const PlotRect& p = Plot();
    const int lineHeight = std::max(1, metrics.lineHeight);
    // The number of label rows is the plot height divided by the line height, clamped to
    // 1..kMarkerLabelRows.
    const int rows = std::clamp((p.bottom - p.top) / lineHeight, 1, kMarkerLabelRows);
    struct Span {
        int left;
        int right;  // one past the last pixel
    };
    std::vector<std::vector<Span>> taken(static_cast<std::size_t>(rows));
    for (int e : entries) {
        const MarkerRecord& r = markers_[static_cast<std::size_t>(e)];
        const Span span{r.px + 2, r.px + 2 + std::max(0, metrics.width(r.label))};
        for (int row = 0; row < rows; ++row) {
            std::vector<Span>& inRow = taken[static_cast<std::size_t>(row)];
            // Two spans collide unless they are more than kMarkerLabelGap pixels apart. For
            // example, [10,30) and [31,50) collide. A label goes in the first free row; one that
            // fits no row is dropped.
            const bool free = std::none_of(inRow.begin(), inRow.end(), [&span](const Span& other) {
                return span.left < other.right + kMarkerLabelGap && other.left < span.right + kMarkerLabelGap;
            });
            if (free) {
                inRow.push_back(span);
                placed.push_back({e, span.left, p.top + 1 + row * lineHeight, ReadableOnWhite(r.colour)});
                break;
            }
        }
    }
    return placed;
}

// ---- Commands
// ------------------------------------------------------------------------------------------------

void SignalWindowModel::Home() {
    MoveCursor(1);
}

void SignalWindowModel::End() {
    MoveCursor(Count());
}

void SignalWindowModel::StepColumns(int direction) {
    // A decimated view steps to the neighbouring column's single value, a plain one to the next point.
    const auto& cols = columns_.columns;
    if (columns_.decimated) {
        // If the cursor is in no column, or the neighbour lies past either end, the cursor falls
        // back to a one-point step.
        const auto it = std::find_if(cols.begin(), cols.end(), [this](const Column& c) {
            return cursor_ >= c.first && cursor_ <= c.last;
        });
        if (it != cols.end()) {
            const auto index = std::distance(cols.begin(), it) + direction;
            if (index >= 0 && index < static_cast<std::ptrdiff_t>(cols.size())) {
                MoveCursor(cols[static_cast<std::size_t>(index)].indexOfMaxAbs);
                return;
            }
        }
    }
    MoveCursor(cursor_ + direction);
}

void SignalWindowModel::Left() {
    StepColumns(-1);
}

void SignalWindowModel::Right() {
    StepColumns(1);
}

void SignalWindowModel::PageLeft() {
    // A page is half the visible point count, at least 1. With 9 visible points the cursor moves
    // by 4.
    MoveCursor(cursor_ - std::max(1, visible_.Count() / 2));
}

void SignalWindowModel::PageRight() {
    MoveCursor(cursor_ + std::max(1, visible_.Count() / 2));
}

void SignalWindowModel::CentreOnMaximum() {
    const Column* best = nullptr;
    double bestMagnitude = -1;
    for (const Column& c : columns_.columns) {
        const double magnitude = std::max(std::fabs(c.minimum), std::fabs(c.maximum));
        // The strict comparison keeps the first column among equal magnitudes. With no columns the
        // cursor does not move.
        if (magnitude > bestMagnitude) {
            bestMagnitude = magnitude;
            best = &c;
        }
    }
    if (best != nullptr) {
        MoveCursor(best->indexOfMaxAbs);
    }
}

// ---- Links
// ---------------------------------------------------------------------------------------------------

void SignalWindowModel::SetLinkMode(int mode, double activeCursorX) {
    // Any mode other than 1 or 2 unlinks. Mode 2 keeps the gap between the cursors. For example,
    // this cursor at 3.0 and the active one at 1.0 give an offset of 2.0.
    linkMode_ = (mode == 1 || mode == 2) ? mode : 0;
    linkOffset_ = (linkMode_ == 2 && HasData()) ? CursorX() - activeCursorX : 0;
}

CursorAnnouncement SignalWindowModel::Announcement(const void* source) const {
    // The offset is subtracted here and added back in Follow, so linked windows exchange the
    // active window's x.
    return {source, series_.kind, CursorX() - linkOffset_};
}

bool SignalWindowModel::Follow(const CursorAnnouncement& announcement, const void* self) {
    // A window ignores its own announcements and those of incompatible kinds. It returns true only
    // when its cursor moved to follow.
    if (linkMode_ == 0 || !HasData() || announcement.source == self ||
        !KindsCompatible(series_.kind, announcement.kind)) {
        return false;
    }
    MoveCursor(IndexOfX(announcement.x + linkOffset_));
    return true;
}

bool SignalWindowModel::ScaleCompatible(const SignalWindowModel& other) const {
    return HasData() && other.HasData() && KindsCompatible(series_.kind, other.series_.kind) &&
           series_.quantity == other.series_.quantity;
}

// Only the vertical extents, the vertical range and the switches are copied; the horizontal range
// and the cursors stay as they were.
bool SignalWindowModel::CopyViewFrom(const SignalWindowModel& other) {
    if (&other == this || !ScaleCompatible(other)) {
        return false;
    }
    dataYMin_ = other.dataYMin_;
    dataYMax_ = other.dataYMax_;
    yLo_ = other.yLo_;
    yHi_ = other.yHi_;
    switches_ = other.switches_;
    UpdateMapping();
    UpdateMarkers();
    return true;
}

std::pair<double, double> SignalWindowModel::TimeRange(std::uint32_t sourceKind, double sourceStep,
                                                       double sourceEnd) const {
    // A source outside the time domain yields (0, 0).
    if (!common::IsTimeDomain(sourceKind)) {
        return {0.0, 0.0};
    }
    double begin = sourceStep;
    double end = sourceEnd;
    // By default the range runs from sourceStep to sourceEnd. A time-domain window with data
    // starts it at its cursor and, while the second cursor is shown, ends it there, swapping the
    // two if they are reversed.
    if (HasData() && IsTimeDomain()) {
        begin = CursorX();
        if (secondOn_) {
            end = X(second_);
        }
    }
    if (begin > end) {
        std::swap(begin, end);
    }
    return {begin, end};
}

}  // namespace velmar::ui
