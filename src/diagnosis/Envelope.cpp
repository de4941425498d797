#include "diagnosis/Envelope.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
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
    std::vector<analysis::Complex> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = signal.y[i];
    }
    const std::shared_ptr<const analysis::FftPlan> plan = analysis::FftPlan::Get(n);
    plan->Forward(data.data());
    // Only the band's positive frequencies are kept (the analytic signal), with its edges tapered over a
    // few lines so that a tone at an edge does not ring through the record.
    const std::size_t taper = std::max<std::size_t>(4, (last - first) / 50);
    for (std::size_t k = 0; k < n; ++k) {
        if (k < first || k > last) {
            data[k] = 0.0;
            continue;
        }
        const std::size_t edge = std::min(k - first, last - k);
        double w = 2.0;
        if (edge < taper) {
            w *= 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(edge) + 0.5) /
                                      static_cast<double>(taper));
        }
        data[k] *= w;
    }
    plan->Inverse(data.data());

    analysis::Series envelope;
    envelope.kind = common::kKindEnvelope;
    envelope.quantity = signal.quantity;
    envelope.recordedAt = signal.recordedAt;
    envelope.xStart = signal.xStart;
    envelope.xStep = signal.xStep;
    envelope.xEnd = signal.xStart + signal.xStep * static_cast<double>(n - 1);
    envelope.y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        envelope.y[i] = std::abs(data[i]);
    }
    envelope.RecomputePeak();
    return envelope;
}

}  // namespace velmar::diagnosis
