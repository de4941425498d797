// Where a signal window looks: its plot rectangle, visible ranges, display columns, zoom and panning.

#include "ui/signal/SignalWindowModel.hpp"

#include <algorithm>
#include <cmath>

#include "ui/plot/ColumnPyramid.hpp"

namespace velmar::ui {

namespace {

// Plots this small (or smaller) in either direction are not painted.
constexpr int kSmallestPlot = 7;
// Zoom X in stops when half the new view would hold fewer than this many steps.
constexpr double kFewestStepsPerHalfView = 10;

}  // namespace

// ---- Geometry
// ------------------------------------------------------------------------------------------------

void SignalWindowModel::SetClientSize(int width, int height, bool holdColumns) {
    clientWidth_ = width;
    clientHeight_ = height;
    // The new plot rectangle goes into the mapping before UpdateMapping and any column rebuild, so
    // both work in the new pixel size.
    mapping_.SetPlot(PlotRectForClient(width, height));
    UpdateMapping();
    // With `holdColumns` the rebuild is put off: the flag marks the columns stale until a later
    // RebuildColumns call clears it.
    if (holdColumns) {
        columnsStale_ = true;
    } else {
        RebuildColumns();
    }
    UpdateMarkers();
}

bool SignalWindowModel::PlotTooSmall() const {
    // Both edges count as too small, so a plot 7 pixels wide is too small and one 8 wide is not.
    return Plot().Width() <= kSmallestPlot || Plot().Height() <= kSmallestPlot;
}

// Copies every range and switch the pixel mapping depends on. It runs after each change to ranges,
// sampling, data maximum or log switches, so pixel conversions match the model.
void SignalWindowModel::UpdateMapping() {
    mapping_.SetSampling(series_.sampling);
    mapping_.SetDataMaximum(dataYMax_);
    mapping_.SetLogX(switches_.logX);
    mapping_.SetLogY(switches_.logY);
    mapping_.SetXRange(xMin_, xMax_);
    mapping_.SetYRange(yLo_, yHi_);
}

// ---- Ranges and columns
// --------------------------------------------------------------------------------------

void SignalWindowModel::SetXRange(double xMin, double xMax) {
    // The negated test is also true when either end is NaN. The finiteness check below then
    // rejects NaN or infinite ends, and the old range stays.
    if (!(xMin <= xMax)) {
        std::swap(xMin, xMax);
    }
    if (!std::isfinite(xMin) || !std::isfinite(xMax)) {
        return;
    }
    xMin_ = xMin;
    xMax_ = xMax;
    ApplyVisibleX();
}

// Only the mapping and markers follow a Y change, because the columns depend only on the visible X
// points and the plot width.
void SignalWindowModel::SetYRange(double yLo, double yHi) {
    if (!std::isfinite(yLo) || !std::isfinite(yHi)) {
        return;
    }
    if (yLo > yHi) {
        std::swap(yLo, yHi);
    }
    yLo_ = yLo;
    yHi_ = yHi;
    UpdateMapping();
    UpdateMarkers();
}

void SignalWindowModel::SetDataYRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        return;
    }
    if (lo > hi) {
        std::swap(lo, hi);
    }
    // The data range and the view become equal, so later Y zooms are limited by the new shared
    // range.
    dataYMin_ = yLo_ = lo;
    dataYMax_ = yHi_ = hi;
    UpdateMapping();
    UpdateMarkers();
}

void SignalWindowModel::ResetView() {
    // Without data the X range falls back to 0 .. 1 and the columns and visible points are
    // emptied; the Y range is left as it was.
    if (!HasData()) {
        xMin_ = 0;
        xMax_ = 1;
        columns_ = {};
        visible_ = {};
        UpdateMapping();
        return;
    }
    yLo_ = dataYMin_;
    yHi_ = dataYMax_;
    // Only the first and last abscissas are taken, ordered, so a decreasing axis still gives xMin_
    // <= xMax_.
    xMin_ = std::min(X(1), X(Count()));
    xMax_ = std::max(X(1), X(Count()));
    secondOn_ = false;
    second_ = 1;
    cursor_ = 1;
    ApplyVisibleX();
    UpdateMarkers();
}

void SignalWindowModel::ApplyVisibleX() {
    if (!HasData()) {
        visible_ = {};
        UpdateMapping();
        return;
    }
    // Each end maps to its nearest point, and a decreasing axis gives the ends in reverse. For
    // example, with firstX 10 and step -1, the range 3 .. 7 gives indices 8 and 4, which are
    // swapped to 4 .. 8.
    int first = IndexOfX(xMin_);
    int last = IndexOfX(xMax_);
    if (first > last) {
        std::swap(first, last);
    }
    visible_ = {first, last};
    UpdateMapping();
    RebuildColumns();
}

void SignalWindowModel::RebuildColumns() {
    if (!HasData()) {
        columns_ = {};
        return;
    }
    // Saved before columns_ is overwritten, so the display modes can be adjusted for a change of
    // decimation.
    const bool wasDecimated = columns_.decimated;
    // The summaries exist only for series of kPyramidThreshold points or more; shorter series are
    // scanned over their first Count() values.
    columns_ = pyramid_ ? pyramid_->BuildColumns(visible_, Plot().Width(), factor_)
                        : BuildColumns(series_.values.first(static_cast<std::size_t>(Count())), visible_,
                                       Plot().Width(), factor_);
    columnsStale_ = false;
    const DisplayModes modes = ModesAfterRebuild({switches_.single, switches_.average, switches_.minMax},
                                                 wasDecimated, columns_.decimated);
    switches_.single = modes.single;
    switches_.average = modes.average;
    switches_.minMax = modes.minMax;
}

// ---- Zoom and panning

double SignalWindowModel::StepForZoom() const {
    // A positive finite step is returned as it is. Without stored abscissas a zero or invalid step
    // is also returned, and it then sets no limit on zooming in.
    const double step = std::fabs(series_.sampling.step);
    if (series_.xs.empty() || (step > 0 && std::isfinite(step))) {
        return step;
    }
    // Harmonics without the line spacing of their spectrum: the closest pair is the finest detail.
    double smallest = 0;
    const int n = std::min<int>(Count(), static_cast<int>(series_.xs.size()));
    // The smallest nonzero gap between neighbouring stored abscissas; it stays 0 when all
    // abscissas are equal or there is a single point.
    for (int i = 2; i <= n; ++i) {
        const double d = std::fabs(series_.xs[static_cast<std::size_t>(i - 1)] -
                                   series_.xs[static_cast<std::size_t>(i - 2)]);
        if (d > 0 && (smallest == 0 || d < smallest)) {
            smallest = d;
        }
    }
    return smallest;
}

bool SignalWindowModel::ZoomXIn() {
    if (!HasData()) {
        return false;
    }
    // A quarter of the width, so the new view is half as wide. For example, with step 1 the view 0
    // .. 40 gives half 10, which is allowed, while 0 .. 20 gives half 5, which is refused.
    const double half = (xMax_ - xMin_) / 4;
    const double step = StepForZoom();
    const double centre = CursorX();
    // The relative slack keeps a view of exactly forty steps zoomable despite the rounding of the quarter;
    // without a step the view stops where the range would vanish in the rounding of its position.
    if (!(half > 0) || kFewestStepsPerHalfView * step > half * (1 + 1e-9) ||
        half <= std::fabs(centre) * 1e-12) {
        return false;
    }
    // Near either end of the data the narrower view moves inwards, as zooming out does: a cursor on the
    // first line of a spectrum would otherwise show negative frequencies.
    SetViewInsideData(centre - half, 2 * half);
    ApplyVisibleX();
    // Setting the cursors again after the view changed lets them scroll the view back to
    // themselves if they fell outside it.
    if (secondOn_) {
        SetSecondCursor(second_);
    }
    MoveCursor(cursor_);
    return true;
}

void SignalWindowModel::ZoomXOut() {
    if (!HasData()) {
        return;
    }
    // Doubles the width around the cursor. For example, with data 0 .. 100, view 40 .. 60 and the
    // cursor at 45, the new view is 25 .. 65.
    const double width = 2 * (xMax_ - xMin_);
    SetViewInsideData(CursorX() - width / 2, width);
    ApplyVisibleX();
    MoveCursor(cursor_);
}

void SignalWindowModel::SetViewInsideData(double lo, double width) {
    const double dataLo = std::min(X(1), X(Count()));
    const double dataHi = std::max(X(1), X(Count()));
    if (width >= dataHi - dataLo) {
        xMin_ = dataLo;
        xMax_ = dataHi;
        return;
    }
    // Keeps lo + width at or below dataHi. For example, with data 0 .. 100, lo -5 and width 20,
    // the view becomes 0 .. 20.
    lo = std::clamp(lo, dataLo, dataHi - width);
    xMin_ = lo;
    xMax_ = lo + width;
}

// Moves the range inside the data without changing its height; a range taller than the data
// becomes the data range.
void SignalWindowModel::KeepYInsideData(double& lo, double& hi) const {
    const double height = hi - lo;
    if (height >= dataYMax_ - dataYMin_) {
        lo = dataYMin_;
        hi = dataYMax_;
        return;
    }
    if (lo < dataYMin_) {
        lo = dataYMin_;
        hi = lo + height;
    }
    if (hi > dataYMax_) {
        hi = dataYMax_;
        lo = hi - height;
    }
}

void SignalWindowModel::ZoomYIn() {
    if (!HasData()) {
        return;
    }
    // The larger of a quarter of the view and a twentieth of the data, so the view never gets
    // narrower than a tenth of the data range. For example, with data 0 .. 100 and view 0 .. 8,
    // half is 5.
    const double half = std::max((yHi_ - yLo_) / 4, (dataYMax_ - dataYMin_) / 20);
    const double v = std::isfinite(CursorValue()) ? CursorValue() : (yLo_ + yHi_) / 2;
    double lo = v - half;
    double hi = v + half;
    KeepYInsideData(lo, hi);
    yLo_ = lo;
    yHi_ = hi;
    UpdateMapping();
    MoveCursor(cursor_);
}

void SignalWindowModel::ZoomYOut() {
    if (!HasData()) {
        return;
    }
    // Doubles the height around the value, but never beyond twice the data height. KeepYInsideData
    // then cuts that back to the data range. For example, view 40 .. 60 with the value 50 becomes
    // 30 .. 70.
    const double half = std::min(yHi_ - yLo_, dataYMax_ - dataYMin_);
    const double v = std::isfinite(CursorValue()) ? CursorValue() : (yLo_ + yHi_) / 2;
    double lo = v - half;
    double hi = v + half;
    KeepYInsideData(lo, hi);
    yLo_ = lo;
    yHi_ = hi;
    UpdateMapping();
    MoveCursor(cursor_);
}

void SignalWindowModel::ShiftX(double shift) {
    if (!HasData() || !std::isfinite(shift) || shift == 0) {
        return;
    }
    const double dataLo = std::min(X(1), X(Count()));
    const double dataHi = std::max(X(1), X(Count()));
    const double width = xMax_ - xMin_;
    double lo = xMin_ + shift;
    if (width >= dataHi - dataLo) {
        // A view wider than the data can only move back towards showing all of it.
        lo = std::clamp(lo, dataHi - width, dataLo);
    } else {
        lo = std::clamp(lo, dataLo, dataHi - width);
    }
    xMin_ = lo;
    xMax_ = lo + width;
    ApplyVisibleX();
    UpdateMarkers();
}

double SignalWindowModel::PixelShiftToX(int pixels) const {
    const int left = Plot().left;
    // The sign is reversed: on an axis increasing to the right, a drag to the right gives a
    // negative shift, so the content follows the pointer.
    return mapping_.PixelToX(left) - mapping_.PixelToX(left + pixels);
}

int SignalWindowModel::IndexAtPixel(int px, int py) const {
    const PlotRect& p = Plot();
    // The plot edges count as inside; 0 means no point, since point indices start at 1.
    if (!HasData() || px < p.left || px > p.right || py < p.top || py > p.bottom) {
        return 0;
    }
    return IndexOfX(mapping_.PixelToX(px));
}

}  // namespace velmar::ui
