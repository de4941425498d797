#include "diagnosis/Envelope.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/engine/TransformSteps.hpp"
#include "analysis/kernels/Fft.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::diagnosis {

namespace {

// The analysis band of a sampled signal ends where its anti-aliasing filter starts to cut.
constexpr double kBandDivisor = 2.56;

std::size_t PowerOfTwoBelow(std::size_t n) {
    std::size_t p = 1;
    while (p * 2 <= n) {
        p *= 2;
    }
    return p;
}

}  // namespace

EnvelopeBand DemodulationBand(double step, double runningHz) noexcept {
    EnvelopeBand band;
    if (!(step > 0.0)) {
        return band;
    }
    band.high = 1.0 / step / kBandDivisor;
    band.low = std::max(1000.0, 12.0 * runningHz);
    if (band.low > 0.7 * band.high) {
        band.low = 0.5 * band.high;
    }
    // Below half a kilohertz the band holds the running harmonics themselves (and a coast-down sweeps
    // through it): its envelope tells nothing of impacts.
    if (band.low < 500.0 || band.low < 8.0 * runningHz) {
        return {};
    }
    return band;
}

std::optional<analysis::Series> BandEnvelope(const analysis::Series& signal, const EnvelopeBand& band) {
    if (signal.kind != common::kKindSignal || !(signal.xStep > 0.0) || signal.Count() < 256 ||
        !(band.high > band.low)) {
        return std::nullopt;
    }
    const std::size_t n = PowerOfTwoBelow(std::min(signal.Count(), analysis::kMaxFftPoints));
    const double df = 1.0 / (signal.xStep * static_cast<double>(n));
    const auto first = static_cast<std::size_t>(std::ceil(band.low / df));
    const auto last = std::min(n / 2 - 1, static_cast<std::size_t>(std::floor(band.high / df)));
    if (first == 0 || last <= first + 8) {
        return std::nullopt;
    }
    // The signal's lines, then only the band's, moved down to start at line 0: a shift in frequency leaves
    // the magnitude of the analytic signal as it is, and the shorter inverse transform gives the envelope at
    // a lower rate over the same time.
    std::vector<analysis::Complex> lines(n / 2 + 1);
    analysis::RealFft(std::span<const double>(signal.y.data(), n), lines);
    const std::size_t width = last - first + 1;
    std::size_t m = 1;
    while (m < width || m * df < 2.0 * kBandDivisor * 1000.0) {
        m *= 2;
    }
    m = std::min(m, n);
    std::vector<analysis::Complex> data(m);
    // Edges tapered over a few lines, so that a tone at an edge does not ring through the record.
    const std::size_t taper = std::max<std::size_t>(4, width / 50);
    const double scale = 2.0 / static_cast<double>(n);
    for (std::size_t k = first; k <= last; ++k) {
        const std::size_t edge = std::min(k - first, last - k);
        double w = scale;
        if (edge < taper) {
            w *= 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(edge) + 0.5) /
                                      static_cast<double>(taper));
        }
        data[k - first] = lines[k] * w;
    }
    analysis::FftPlan::Get(m)->Backward(data.data());

    analysis::Series envelope;
    envelope.kind = common::kKindEnvelope;
    envelope.quantity = signal.quantity;
    envelope.recordedAt = signal.recordedAt;
    envelope.xStart = signal.xStart;
    envelope.xStep = 1.0 / (df * static_cast<double>(m));
    envelope.xEnd = signal.xStart + envelope.xStep * static_cast<double>(m - 1);
    envelope.y.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        // No hypot: its care for overflow costs more than the transforms here, and these values are far
        // from any limit.
        envelope.y[i] = std::sqrt(std::norm(data[i]));
    }
    envelope.RecomputePeak();
    return envelope;
}

}  // namespace velmar::diagnosis
