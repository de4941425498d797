#pragma once
// Reading components off an amplitude spectrum: the strongest line near a frequency with its interpolated
// frequency, the noise floor of a band, local maxima. The spectra come from the transform engine; nothing
// here transforms anything.

#include <cstddef>
#include <span>
#include <vector>

namespace velmar::diagnosis {

// How the lines of a spectrum spread a pure tone, which decides how its amplitude and frequency are read.
enum class LineShape {
    kHann,      // Hann lines scaled to amplitude (HannLines): a tone's amplitude is the energy of the lines
                // around it, its frequency follows from the ratio of the two largest lines
    kWindowed,  // a window not known (Hamming, a collector's own): the largest line is the amplitude
};

struct SpectrumView {
    std::span<const double> y;  // amplitudes, line i at x0 + i·dx
    double x0 = 0;
    double dx = 0;
    LineShape shape = LineShape::kWindowed;

    double Top() const noexcept { return y.empty() ? x0 : x0 + dx * static_cast<double>(y.size() - 1); }
};

struct Peak {
    bool found = false;
    double frequency = 0;  // Hz, interpolated between lines
    double amplitude = 0;
    std::size_t line = 0;
};

// The lines of a spectrum taken without a window (magnitudes and phases in degrees, as the transform
// engine gives them) as if taken with a Hann window: each line less half of its two neighbours. A tone
// lying on a line keeps its amplitude; its leakage falls off as the cube of the distance instead of as the
// distance, so that a strong running frequency no longer hides the components beside it.
std::vector<double> HannLines(std::span<const double> magnitudes, std::span<const double> phasesDeg);

// The largest local maximum within [f − tolerance, f + tolerance]; found false when the window holds none
// (nothing but a slope, or outside the spectrum).
Peak PeakNear(const SpectrumView& s, double f, double tolerance);

// The median of the lines in [low, high]; 0 when there are none.
double NoiseFloor(const SpectrumView& s, double low, double high);

// Local maxima in [low, high] at least `minAmplitude`, the strongest first, at most `limit`.
std::vector<Peak> LocalMaxima(const SpectrumView& s, double low, double high, double minAmplitude,
                              std::size_t limit);

}  // namespace velmar::diagnosis
