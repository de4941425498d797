/*
 * Finds and measures peaks in a spectrum of evenly spaced lines described by x0, dx and y.
 * PeakNear picks the highest local maximum within a tolerance of a frequency. LocalMaxima collects
 * every local maximum of a band that reaches a minimum, strongest first. Both hand the chosen line
 * to Measure, which refines its frequency and amplitude according to the line shape. NoiseFloor
 * gives the median line of a band, and HannLines builds Hann-shaped magnitudes from lines given as
 * magnitude and phase.
 */
#include "diagnosis/SpectrumPeaks.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace velmar::diagnosis {
namespace {

// The left neighbour may be equal but the right one must be lower, so a flat top of equal lines
// counts once, at its rightmost line. Lines at or below zero never count.
bool IsLocalMax(std::span<const double> y, std::size_t i) {
    const double v = y[i];
    return v > 0.0 && (i == 0 || y[i - 1] <= v) && (i + 1 >= y.size() || y[i + 1] < v);
}

Peak Measure(const SpectrumView& s, std::size_t i) {
    const std::span<const double> y = s.y;
    Peak p;
    p.found = true;
    p.line = i;
    double delta = 0.0;
    const double left = i > 0 ? y[i - 1] : 0.0;
    const double right = i + 1 < y.size() ? y[i + 1] : 0.0;
    if (s.shape == LineShape::kHann) {
        // Hann lines of a tone between two lines: the ratio of the larger neighbour to the peak tells
        // where it lies, and the lines around it hold 1.5 times its energy.
        const double side = std::max(left, right);
        if (side > 0.0) {
            // A tone on a line has Hann neighbours of half its height: (2·0.5 − 1)/(1 + 0.5) = 0,
            // so the offset is 0. A tone halfway between lines has an equal neighbour: (2 − 1)/2 =
            // 0.5. The sign points toward the larger neighbour.
            delta = std::clamp((2.0 * side - y[i]) / (y[i] + side), 0.0, 1.0) * (right >= left ? 1.0 : -1.0);
        }
        double energy = 0.0;
        const std::size_t first = i >= 3 ? i - 3 : 0;
        const std::size_t last = std::min(y.size() - 1, i + 3);
        for (std::size_t k = first; k <= last; ++k) {
            energy += y[k] * y[k];
        }
        p.amplitude = std::sqrt(energy / 1.5);
    } else {
        // The main lobe of a window is close to a Gaussian: a parabola through the logarithms.
        if (left > 0.0 && right > 0.0) {
            const double a = std::log(left);
            const double b = std::log(y[i]);
            const double c = std::log(right);
            // d is negative only when the log curve bends down at the centre line; otherwise the
            // offset stays 0. With equal neighbours, a equals c and the vertex lies on the line
            // itself.
            const double d = a - 2.0 * b + c;
            if (d < 0.0) {
                delta = std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
            }
        }
        p.amplitude = y[i];
    }
    p.frequency = s.x0 + (static_cast<double>(i) + delta) * s.dx;
    return p;
}

}  // namespace

std::vector<double> HannLines(std::span<const double> magnitudes, std::span<const double> phasesDeg) {
    const std::size_t n = magnitudes.size();
    std::vector<std::complex<double>> z(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = i < phasesDeg.size() ? phasesDeg[i] * std::numbers::pi / 180.0 : 0.0;
        z[i] = std::polar(magnitudes[i], phase);
    }
    std::vector<double> out(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<double> left = i > 0 ? z[i - 1] : std::complex<double>();
        const std::complex<double> right = i + 1 < n ? z[i + 1] : std::complex<double>();
        out[i] = std::sqrt(std::norm(z[i] - 0.5 * (left + right)));
    }
    return out;
}

Peak PeakNear(const SpectrumView& s, double f, double tolerance) {
    if (s.y.empty() || !(s.dx > 0.0) || !std::isfinite(f)) {
        return {};
    }
    const double lo = std::max(0.0, std::ceil((f - tolerance - s.x0) / s.dx));
    const double hi = std::floor((f + tolerance - s.x0) / s.dx);
    // There is no peak when the window falls between two lines (hi < lo) or lies wholly above the
    // last line.
    if (hi < lo || lo > static_cast<double>(s.y.size() - 1)) {
        return {};
    }
    const auto first = static_cast<std::size_t>(lo);
    const auto last = std::min(s.y.size() - 1, static_cast<std::size_t>(hi));
    // best starts at size() to mean that nothing has been found yet.
    std::size_t best = s.y.size();
    for (std::size_t i = first; i <= last; ++i) {
        if (IsLocalMax(s.y, i) && (best == s.y.size() || s.y[i] > s.y[best])) {
            best = i;
        }
    }
    if (best == s.y.size()) {
        return {};
    }
    return Measure(s, best);
}

double NoiseFloor(const SpectrumView& s, double low, double high) {
    if (s.y.empty() || !(s.dx > 0.0)) {
        return 0.0;
    }
    const auto first = static_cast<std::size_t>(
        std::clamp(std::ceil((low - s.x0) / s.dx), 0.0, static_cast<double>(s.y.size() - 1)));
    const auto last = static_cast<std::size_t>(
        std::clamp(std::floor((high - s.x0) / s.dx), 0.0, static_cast<double>(s.y.size() - 1)));
    if (last < first) {
        return 0.0;
    }
    std::vector<double> lines(s.y.begin() + static_cast<std::ptrdiff_t>(first),
                              s.y.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    const auto middle = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2);
    // With five lines the middle index is 2, the true median. With an even count, it is the upper
    // of the two middle values.
    std::nth_element(lines.begin(), middle, lines.end());
    return *middle;
}

// minAmplitude is compared with the raw line height, but the sort uses Measure's amplitude. With
// kHann that amplitude comes from the energy of nearby lines, so the order can differ from the raw
// heights.
std::vector<Peak> LocalMaxima(const SpectrumView& s, double low, double high, double minAmplitude,
                              std::size_t limit) {
    std::vector<Peak> out;
    if (s.y.empty() || !(s.dx > 0.0)) {
        return out;
    }
    for (std::size_t i = 0; i < s.y.size(); ++i) {
        const double f = s.x0 + static_cast<double>(i) * s.dx;
        if (f < low || f > high || s.y[i] < minAmplitude || !IsLocalMax(s.y, i)) {
            continue;
        }
        out.push_back(Measure(s, i));
    }
    std::sort(out.begin(), out.end(), [](const Peak& a, const Peak& b) { return a.amplitude > b.amplitude; });
    // The strongest `limit` peaks are kept; a limit of 0 leaves none.
    if (out.size() > limit) {
        out.resize(limit);
    }
    return out;
}

}  // namespace velmar::diagnosis
