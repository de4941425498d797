#pragma once
// What the waterfall window computes, without widgets: the projection of n spectra one behind the other
// (the list's last entry at the rear, position 0, its first at the front), the X and Y windows with their
// limits, the cursor and the harmonic markers, the zoom and the moves. Spectra are given as copies of
// their points, so that the window holds no lock on the archive while it is open.
//
// Every range is kept usable: a frame is at least kMinFrame pixels on each side, and an X or Y window of
// zero width (all spectra empty, or flat at zero) is widened, so that no mapping divides by zero.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar::common {
class IniFile;
}

namespace velmar::ui {

// MAIN.INI [Waterfall], pixels of the waterfall window.
struct WaterfallProjection {
    int cosX = 250;
    int cosY = 218;
    int baseX = 39;
    int baseY = 168;
    int lenX = 430;
    int lenY = 149;

    static constexpr int kMinFrame = 10;
    // Values from the file, frames narrower than kMinFrame widened to it.
    static WaterfallProjection Load(const common::IniFile& ini);
    void Store(common::IniFile& ini) const;
};

struct WaterfallSpectrum {
    double xStart = 0;
    double xStep = 1;
    std::vector<double> y;  // amplitudes as the engine gives them (before the display factor)
    std::string label;      // the short name of point and direction
    std::string lineText;   // the list text (measurement, point, direction)

    int Count() const noexcept { return static_cast<int>(y.size()); }
    double X(int i) const noexcept { return xStart + (i - 1) * xStep; }  // 1-based
    double XEnd() const noexcept { return y.empty() ? xStart : X(Count()); }
    // The point nearest to `x` (1-based), clamped to 1 .. Count.
    int IndexOfX(double x) const noexcept;
};

struct FramePosition {
    int x0 = 0;
    int y0 = 0;
};

// A point of a cursor or harmonic line on spectrum i.
struct MarkerPoint {
    int x = 0;
    int y = 0;
};

class WaterfallModel {
  public:
    static constexpr int kHarmonicCount = 6;  // orders 2 .. 7

    void SetProjection(const WaterfallProjection& p);
    const WaterfallProjection& Projection() const noexcept { return projection_; }

    // Takes the spectra and prepares the windows: X over all spectra, Y from 0 to the first multiple of
    // the 3-division tick step not below the largest peak × factor, cursor at point 1 of spectrum 0.
    void SetSpectra(std::vector<WaterfallSpectrum> spectra, double factor);
    int Count() const noexcept { return static_cast<int>(spectra_.size()); }
    const WaterfallSpectrum& Spectrum(int k) const { return spectra_[static_cast<std::size_t>(k)]; }
    double Factor() const noexcept { return factor_; }

    double XLo() const noexcept { return xlo_; }
    double XHi() const noexcept { return xhi_; }
    double XLimit() const noexcept { return xLimit_; }
    double YLo() const noexcept { return ylo_; }
    double YHi() const noexcept { return yhi_; }
    double YLimit() const noexcept { return yLimit_; }
    double DepthStep() const noexcept { return Count() >= 2 ? 1.0 / (Count() - 1) : 1.0; }

    int Current() const noexcept { return current_; }
    int CursorIndex() const noexcept { return cursor_; }
    double CursorX() const noexcept { return cursorX_; }
    double CursorY() const noexcept { return cursorY_; }
    // Frequency of order k + 2 (k = 0 .. 5), -1 when it is outside the X window.
    double HarmonicX(int k) const { return harmonics_[static_cast<std::size_t>(k)]; }

    // Position of list entry k: the last entry at the rear (0), the first at the front (n - 1).
    int PositionOf(int k) const noexcept { return Count() - 1 - k; }
    FramePosition Frame(int position) const;
    int ProjectX(double x) const;
    // Inside a frame: 0 at the top, lenY at the base.
    int ProjectY(double amplitude) const;
    // The line point of a marker at frequency `x` on entry k: its amplitude at the point nearest to x,
    // clamped into the frame; on the base line when x lies beyond the spectrum's end.
    MarkerPoint MarkerOn(int k, double x) const;

    // Cursor moves; nothing without spectra.
    void MoveCursor(int delta);  // clamped to 1 .. count of the current spectrum
    void CursorHome();
    void CursorEnd();
    void CursorToPixel(int mouseX);  // a click in the picture
    void NextSpectrum(int step);     // +1 / -1, cycling; only with 2 or more
    void ZoomXIn();
    void ZoomXOut();
    void ZoomYIn();
    void ZoomYOut();

  private:
    void UpdateCursor();

    WaterfallProjection projection_;
    std::vector<WaterfallSpectrum> spectra_;
    double factor_ = 1;
    double xlo_ = 0, xhi_ = 1, xLimit_ = 1;
    double ylo_ = 0, yhi_ = 1, yLimit_ = 1;
    int current_ = 0;
    int cursor_ = 1;
    double cursorX_ = 0;
    double cursorY_ = 0;
    std::array<double, kHarmonicCount> harmonics_{-1, -1, -1, -1, -1, -1};
};

// A spectrum's short name as its label shows it: padded with blanks to five characters (not bytes: a
// Cyrillic letter takes two).
std::string PaddedLabel(std::string name);

// The window [lo, hi] narrowed around `centre` (the "in" zoom) or widened (the "out" zoom), kept inside
// [0, limit] as the waterfall's buttons do.
struct ZoomWindow {
    double lo;
    double hi;
};
ZoomWindow ZoomIn(double lo, double hi, double centre, double limit);
ZoomWindow ZoomOut(double lo, double hi, double centre, double limit);

}  // namespace velmar::ui
