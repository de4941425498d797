/*
 * Holds the waterfall's arithmetic: where each spectrum's frame sits on the image, how frequencies
 * and amplitudes map to pixels within a frame, and the cursor with the visible X and Y windows.
 * SetSpectra resets both windows to the full range of all spectra. Every later cursor or zoom
 * change goes through UpdateCursor, which clamps the cursor to the current spectrum, recomputes
 * its frequency and amplitude, slides the windows to keep it in view and places the harmonic
 * lines. The projection is read from and written to the Waterfall ini section, with both frame
 * sizes kept at least kMinFrame.
 */
#include "ui/history/waterfall/WaterfallModel.hpp"

#include <algorithm>
#include <cmath>

#include "common/io/IniFile.hpp"
#include "ui/plot/PlotGeometry.hpp"

namespace velmar::ui {

namespace {

constexpr const char* kSection = "Waterfall";

// Rounds half-way cases to even, as nearbyint does in the default mode, without a library call: adding and
// taking away 1.5·2^52 leaves the nearest integer for every |v| below 2^51. Called for every point of
// every spectrum on each repaint.
int RoundPixel(double v) {
    // Negated comparisons send NaN to the lower clamp. Clamping also keeps the final int cast in
    // range.
    if (!(v > -kPixelLimit)) {
        return -kPixelLimit;  // NaN and far below
    }
    if (!(v < kPixelLimit)) {
        return kPixelLimit;
    }
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int>((v + kShift) - kShift);
}

// Moves [lo, hi] so that `centre` is in its middle when it lies outside, keeping the width, then back into
// [0, limit].
void Follow(double& lo, double& hi, double centre, double limit) {
    // Example with limit 1000 and window [100, 200]: centre 50 gives [0, 100], keeping the width
    // of 100. Centre 980 gives [930, 1030], which is then pulled back to [900, 1000].
    if (centre >= lo && centre <= hi) {
        return;
    }
    const double width = hi - lo;
    lo = centre - width / 2;
    hi = centre + width / 2;
    if (lo < 0) {
        lo = 0;
        hi = width;
    }
    if (hi > limit) {
        hi = limit;
        lo = std::max(0.0, limit - width);
    }
}

}  // namespace

WaterfallProjection WaterfallProjection::Load(const common::IniFile& ini) {
    WaterfallProjection p;
    const auto read = [&](const char* key, int def) {
        const long v = ini.ReadInteger(kSection, key, def);
        // Values are clamped to ±100000 before the cast, so the result fits in an int.
        return static_cast<int>(std::clamp<long>(v, -100000, 100000));
    };
    p.cosX = read("CosX", p.cosX);
    p.cosY = read("CosY", p.cosY);
    p.baseX = read("BaseX", p.baseX);
    p.baseY = read("BaseY", p.baseY);
    // Frame sizes below kMinFrame are raised here, and SetProjection repeats this for projections
    // from other sources, such as the axes dialog.
    p.lenX = std::max(kMinFrame, read("LenX", p.lenX));
    p.lenY = std::max(kMinFrame, read("LenY", p.lenY));
    return p;
}

void WaterfallProjection::Store(common::IniFile& ini) const {
    ini.WriteInteger(kSection, "CosX", cosX);
    ini.WriteInteger(kSection, "CosY", cosY);
    ini.WriteInteger(kSection, "BaseX", baseX);
    ini.WriteInteger(kSection, "BaseY", baseY);
    ini.WriteInteger(kSection, "LenX", lenX);
    ini.WriteInteger(kSection, "LenY", lenY);
}

// Returns a 1-based index. Example: xStart 0, xStep 2.5 and x 11 give nearbyint(4.4) + 1 = 5, the
// point at x 10; a spectrum of four points would clamp this to 4. An empty spectrum, a
// non-positive step or a non-finite x give 1.
int WaterfallSpectrum::IndexOfX(double x) const noexcept {
    if (y.empty()) {
        return 1;
    }
    if (!(xStep > 0) || !std::isfinite(x)) {
        return 1;
    }
    const double q = std::nearbyint((x - xStart) / xStep) + 1;
    return static_cast<int>(std::clamp(q, 1.0, double(Count())));
}

void WaterfallModel::SetProjection(const WaterfallProjection& p) {
    projection_ = p;
    projection_.lenX = std::max(WaterfallProjection::kMinFrame, p.lenX);
    projection_.lenY = std::max(WaterfallProjection::kMinFrame, p.lenY);
}

void WaterfallModel::SetSpectra(std::vector<WaterfallSpectrum> spectra, double factor) {
    spectra_ = std::move(spectra);
    // A zero or non-finite factor becomes 1, so displayed amplitudes never collapse to zero or
    // become NaN.
    factor_ = std::isfinite(factor) && factor != 0 ? factor : 1;
    // xlo_ starts at 0, can only go lower in the loop, and is raised back to 0 below. The full X
    // window therefore always starts at 0 and ends at the largest finite spectrum end.
    xlo_ = 0;
    xhi_ = 0;
    double peak = 0;
    for (const WaterfallSpectrum& s : spectra_) {
        if (std::isfinite(s.xStart)) {
            xlo_ = std::min(xlo_, s.xStart);
        }
        if (std::isfinite(s.XEnd())) {
            xhi_ = std::max(xhi_, s.XEnd());
        }
        for (double v : s.y) {
            if (std::isfinite(v)) {
                peak = std::max(peak, std::fabs(v));
            }
        }
    }
    xlo_ = std::max(0.0, xlo_);
    if (!(xhi_ > xlo_)) {
        // Spectra without width: a unit window instead of a division by zero.
        xhi_ = xlo_ + 1;
    }
    xLimit_ = xhi_;
    // The Y limit is the largest finite magnitude times the factor, rounded up to a whole tick
    // step. For example, if TickStep gave 0.5 for a peak of 2.3, yLimit_ would be 2.5. The 1e-9
    // stops an exact multiple from rising one more step.
    const double yEnd = peak * std::fabs(factor_);
    const double step = TickStep(0, yEnd, 3);
    yLimit_ = step > 0 ? std::ceil(yEnd / step - 1e-9) * step : 0;
    if (!(yLimit_ > 0) || !std::isfinite(yLimit_)) {
        yLimit_ = 1;  // all flat at zero
    }
    ylo_ = 0;
    yhi_ = yLimit_;
    // A new set of spectra always starts on the first spectrum at its first point.
    current_ = 0;
    cursor_ = 1;
    UpdateCursor();
}

// Frame k is shifted along the depth vector by position steps. y0 is the frame's top, the base
// less lenY.
FramePosition WaterfallModel::Frame(int position) const {
    const double step = DepthStep();
    return FramePosition{
        RoundPixel(projection_.cosX * step * position + projection_.baseX),
        RoundPixel(projection_.cosY * step * position + projection_.baseY - projection_.lenY)};
}

int WaterfallModel::ProjectX(double x) const {
    // Maps xlo_ to 0 and xhi_ to lenX, relative to the frame's left edge.
    return RoundPixel((x - xlo_) * projection_.lenX / (xhi_ - xlo_));
}

int WaterfallModel::ProjectY(double amplitude) const {
    // The Y axis is flipped: ylo_ maps to lenY, the frame's bottom, and yhi_ to 0. Amplitudes
    // outside the window land beyond these, which is why MarkerOn clamps the result.
    return RoundPixel((amplitude - ylo_) * (-projection_.lenY / (yhi_ - ylo_)) + projection_.lenY);
}

MarkerPoint WaterfallModel::MarkerOn(int k, double x) const {
    const WaterfallSpectrum& s = Spectrum(k);
    const FramePosition f = Frame(PositionOf(k));
    const int base = f.y0 + projection_.lenY;
    MarkerPoint p{f.x0 + ProjectX(x), base};
    // Past the end of this spectrum, or when it has no data, the marker stays on the frame's base
    // line.
    if (x > s.XEnd() || s.y.empty()) {
        return p;
    }
    // Looked up by frequency in every spectrum: spectra of other measurements may have other resolutions.
    const double amplitude = s.y[static_cast<std::size_t>(s.IndexOfX(x) - 1)] * factor_;
    p.y = std::clamp(f.y0 + ProjectY(amplitude), base - projection_.lenY, base);
    return p;
}

void WaterfallModel::UpdateCursor() {
    if (spectra_.empty()) {
        return;
    }
    const WaterfallSpectrum& s = Spectrum(current_);
    // Clamping here lets NextSpectrum and CursorToPixel pass any index. The max(1, …) keeps the
    // range valid for an empty spectrum.
    cursor_ = std::clamp(cursor_, 1, std::max(1, s.Count()));
    cursorX_ = s.X(cursor_);
    cursorY_ = s.y.empty() ? 0 : s.y[static_cast<std::size_t>(cursor_ - 1)] * factor_;
    Follow(xlo_, xhi_, cursorX_, xLimit_);
    Follow(ylo_, yhi_, cursorY_, yLimit_);
    for (int k = 0; k < kHarmonicCount; ++k) {
        // Harmonic k is (k + 2) times the cursor frequency, starting with the 2nd. One outside the
        // visible X window is stored as -1. Example: cursor 50 in window [0, 120] gives 100, then
        // -1 for 150 and above.
        const double f = (k + 2) * cursorX_;
        harmonics_[static_cast<std::size_t>(k)] = f >= xlo_ && f <= xhi_ ? f : -1;
    }
}

void WaterfallModel::MoveCursor(int delta) {
    if (spectra_.empty()) {
        return;
    }
    cursor_ = std::clamp(cursor_ + delta, 1, std::max(1, Spectrum(current_).Count()));
    UpdateCursor();
}

void WaterfallModel::CursorHome() {
    if (!spectra_.empty()) {
        cursor_ = 1;
        UpdateCursor();
    }
}

void WaterfallModel::CursorEnd() {
    if (!spectra_.empty()) {
        cursor_ = std::max(1, Spectrum(current_).Count());
        UpdateCursor();
    }
}

void WaterfallModel::CursorToPixel(int mouseX) {
    if (spectra_.empty()) {
        return;
    }
    const FramePosition f = Frame(PositionOf(current_));
    // Inverts ProjectX from the current frame's left edge. The resulting frequency is then snapped
    // to that spectrum's nearest point.
    const double x = xlo_ + double(mouseX - f.x0) / projection_.lenX * (xhi_ - xlo_);
    cursor_ = Spectrum(current_).IndexOfX(x);
    UpdateCursor();
}

void WaterfallModel::NextSpectrum(int step) {
    if (Count() < 2) {
        return;
    }
    // Wraps in both directions: with 3 spectra, step -1 from 0 gives ((-1) % 3 + 3) % 3 = 2.
    current_ = ((current_ + step) % Count() + Count()) % Count();
    // The cursor keeps its frequency rather than its index, because the next spectrum may have a
    // different step.
    cursor_ = Spectrum(current_).IndexOfX(cursorX_);
    UpdateCursor();
}

// Halves the window around the centre, and stops once the width is at most one twentieth of the
// limit. Near an edge the window is pinned to that edge. Example: [0, 1000], limit 1000, centre
// 100: h = 250 gives [-150, 350], which is pinned to [0, 600].
ZoomWindow ZoomIn(double lo, double hi, double centre, double limit) {
    const double width = hi - lo;
    if (limit / 20 >= width) {
        return {lo, hi};
    }
    const double h = width / 4;
    ZoomWindow w{centre - h, centre + h};
    if (w.lo < 0) {
        w = {0, std::min(centre + 2 * h, limit)};
    } else if (w.hi > limit) {
        w = {std::max(0.0, centre - 2 * h), limit};
    }
    return w;
}

// Widens the window to the centre ± its current width. A window already as wide as the limit
// becomes the whole range. Example: [400, 600], limit 1000, centre 500 gives [300, 700].
ZoomWindow ZoomOut(double lo, double hi, double centre, double limit) {
    const double width = hi - lo;
    if (width >= limit) {
        return {0, limit};
    }
    const double h = width;
    ZoomWindow w{centre - h, centre + h};
    if (w.lo < 0) {
        w = {0, std::min(centre + 4 * h, limit)};
    } else if (w.hi > limit) {
        w = {std::max(0.0, centre - 4 * h), limit};
    }
    return w;
}

void WaterfallModel::ZoomXIn() {
    if (spectra_.empty()) {
        return;
    }
    const ZoomWindow w = ZoomIn(xlo_, xhi_, cursorX_, xLimit_);
    xlo_ = w.lo;
    xhi_ = w.hi;
    UpdateCursor();
}

void WaterfallModel::ZoomXOut() {
    if (spectra_.empty()) {
        return;
    }
    const ZoomWindow w = ZoomOut(xlo_, xhi_, cursorX_, xLimit_);
    xlo_ = w.lo;
    xhi_ = w.hi;
    UpdateCursor();
}

void WaterfallModel::ZoomYIn() {
    if (spectra_.empty()) {
        return;
    }
    const ZoomWindow w = ZoomIn(ylo_, yhi_, cursorY_, yLimit_);
    ylo_ = w.lo;
    yhi_ = w.hi;
    UpdateCursor();
}

void WaterfallModel::ZoomYOut() {
    if (spectra_.empty()) {
        return;
    }
    const ZoomWindow w = ZoomOut(ylo_, yhi_, cursorY_, yLimit_);
    ylo_ = w.lo;
    yhi_ = w.hi;
    UpdateCursor();
}

// Pads the name to at least five characters, counting UTF-8 code points by skipping continuation
// bytes (10xxxxxx). Example: a two-letter Cyrillic name is four bytes and two characters, so it
// gets three spaces.
std::string PaddedLabel(std::string name) {
    std::size_t characters = 0;
    for (const char c : name) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    if (characters < 5) {
        name.append(5 - characters, ' ');
    }
    return name;
}

}  // namespace velmar::ui
