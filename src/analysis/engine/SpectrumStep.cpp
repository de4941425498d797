// The FFT step: spectrum and envelope spectrum of a signal, cepstrum of a spectrum.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "analysis/engine/Scratch.hpp"
#include "analysis/engine/TransformSteps.hpp"
#include "analysis/kernels/Fft.hpp"
#include "analysis/kernels/LineKernels.hpp"
#include "analysis/kernels/TrigTables.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::analysis {
namespace {

// Lines of a spectrum per FFT point: the band above N/2.56 is left to the anti-aliasing filter.
constexpr double kLinesDivisor = 2.56;
// Amplitude corrections of the windows. The Hamming figure is the program's own (not 1.852), so that a
// sine reads 0.972 of its amplitude as it always has.
constexpr double kHammingGain = 1.8;
constexpr double kHannGain = 2.0;
constexpr double kHammingA = 0.54;
constexpr double kHammingB = 0.46;
// The envelope spectrum shows lines up to this frequency and blanks the lowest ones.
constexpr double kEnvelopeTopHz = 1000.0;
constexpr std::size_t kEnvelopeBlankLines = 4;
// Scaling of a spectrum's lines back to the raw transform magnitude before the logarithm of the cepstrum.
constexpr double kCepstrumScaleDivisor = 2.0 * 1.875;
constexpr double kCepstrumFloor = 0.001;

bool IsElectrical(std::int32_t quantity) {
    return quantity == common::kQuantityVoltage || quantity == common::kQuantityCurrent ||
           quantity == common::kQuantityPower;
}

// The transform length for n points: even, at most 2^21, a power of two; 0 when there are fewer than two.
std::size_t TransformLength(std::size_t n) {
    if (n % 2 == 1) {
        --n;
    }
    n = std::min(n, kMaxFftPoints);
    if (n < 2) {
        return 0;
    }
    std::size_t p = 1;
    while (p * 2 <= n) {
        p *= 2;
    }
    return p;
}

bool Continue(const ProgressFn& progress, double fraction) {
    return !progress || progress(fraction);
}

// The result's descriptor: the input's, when the step does not work in place.
void TakeDescriptor(const Series& in, Series& out) {
    if (&in != &out) {
        out = in.DescriptorOnly();
    }
    out.x.clear();
    out.fourth.clear();
}

StepResult Cepstrum(const Series& in, std::span<const double> y, Series& out, std::size_t n) {
    // The floor under the logarithm: a thousandth of the largest line. A stored peak of 0 may be stale, so
    // the lines themselves decide then; a spectrum of nothing but zeros has no cepstrum.
    double largest = in.peak;
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        largest = 0.0;
        for (double v : y) {
            largest = std::max(largest, std::fabs(v));
        }
    }
    const double floor = kCepstrumFloor * largest;
    if (!(floor > 0.0) || !std::isfinite(floor)) {
        return StepResult::kUnfitInput;
    }
    const double scale = kLinesDivisor * static_cast<double>(n) / kCepstrumScaleDivisor;
    const detail::TurnTable& turns = detail::TurnTable::Shared();
    std::vector<float> re(n), im(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double a = std::max(y[j] * scale, 0.0);
        const double d = 20.0 * std::log10(a + floor);
        // The phase as the spectrum shows it, second shift included: the cepstrum writes no phases of its
        // own, so the shift is counted exactly once here.
        const double degrees = detail::WrapDegrees(in.RawPhase(j) + in.phaseShift2);
        const Complex rotation = turns(degrees / 360.0);
        re[j] = static_cast<float>(d * rotation.real());
        im[j] = static_cast<float>(d * rotation.imag());
    }
    FftRadix2(re.data(), im.data(), n, +1);
    const detail::RootTable roots(n - 1);
    std::vector<double> values(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double w = kHammingA - kHammingB * roots.Cos(j % (n - 1));
        values[j] = static_cast<double>(re[j]) / static_cast<double>(n) / w;
    }
    const double step = 1.0 / (in.xStep * static_cast<double>(n));
    TakeDescriptor(in, out);
    out.kind = common::kKindCepstrum;
    out.flags |= Series::kComplexFlag;
    out.y = std::move(values);
    out.phase.clear();
    out.xStart = 0.0;
    out.xStep = step;
    out.xEnd = step * static_cast<double>(n - 1);
    out.RecomputePeak();
    return StepResult::kDone;
}

}  // namespace

StepResult FourierStep(const Series& in, Series& out, FftWindow window, const ProgressFn& progress,
                       bool* integrated) {
    return detail::FourierStepOf(in, in.y, out, window, progress, integrated);
}

namespace detail {

StepResult FourierStepOf(const Series& in, std::span<const double> samples, Series& out, FftWindow window,
                         const ProgressFn& progress, bool* integrated) {
    if (integrated != nullptr) {
        *integrated = false;
    }
    const bool fromSignal = in.kind == common::kKindSignal;
    const bool fromEnvelope = in.kind == common::kKindEnvelope;
    const bool fromSpectrum = in.kind == common::kKindSpectrum;
    if (!fromSignal && !fromEnvelope && !fromSpectrum) {
        return StepResult::kSkipped;
    }
    const std::size_t n = TransformLength(samples.size());
    if (n < 2 || !std::isfinite(in.xStep) || !(in.xStep > 0.0)) {
        return StepResult::kUnfitInput;
    }
    if (!Continue(progress, 0.0)) {
        return StepResult::kCancelled;
    }
    if (fromSpectrum) {
        return Cepstrum(in, samples, out, n);
    }

    if (window != FftWindow::kRectangular && IsElectrical(in.quantity)) {
        window = FftWindow::kHann;
    }
    std::size_t lines = static_cast<std::size_t>(std::nearbyint(static_cast<double>(n) / kLinesDivisor));
    if (fromEnvelope) {
        const double top = std::nearbyint(in.xStep * kEnvelopeTopHz * static_cast<double>(n)) + 1.0;
        lines = std::min(lines, static_cast<std::size_t>(std::max(top, 0.0)));
        if (lines <= kEnvelopeBlankLines) {
            return StepResult::kUnfitInput;
        }
    } else if (lines < 2) {
        return StepResult::kUnfitInput;
    }

    // The transform reads the samples where they are, weighing them by the window as it goes, and writes
    // its n/2 + 1 complex values to a buffer kept from one conversion to the next.
    const detail::ScratchLease<double, 0> lease(n + 2);
    const std::span<double> buffer = lease.Span();
    auto* spectrum = reinterpret_cast<Complex*>(buffer.data());
    const std::span<const double> input = samples.first(n);
    if (window == FftWindow::kRectangular) {
        RealFft(input, std::span<Complex>(spectrum, n / 2 + 1));
    } else {
        const detail::RootTable roots(n - 1);
        SampleWindow weights;
        weights.a = window == FftWindow::kHamming ? kHammingA : 0.5;
        weights.b = window == FftWindow::kHamming ? kHammingB : 0.5;
        weights.high = reinterpret_cast<const double*>(roots.High());
        weights.low = reinterpret_cast<const double*>(roots.Low());
        weights.block = detail::RootTable::kBlock;
        RealFft(input, std::span<Complex>(spectrum, n / 2 + 1), weights);
    }
    if (!Continue(progress, 0.8)) {
        return StepResult::kCancelled;
    }

    double gain = 1.0;
    if (window == FftWindow::kHamming) {
        gain = kHammingGain;
    } else if (window == FftWindow::kHann) {
        gain = kHannGain;
    }
    const double scale = 2.0 / static_cast<double>(n) * gain;
    const std::size_t blank = fromEnvelope ? kEnvelopeBlankLines : 1;
    const double step = 1.0 / (in.xStep * static_cast<double>(n));

    // An integration that follows at once is done on each run of lines while it is in cache.
    std::optional<detail::LineIntegration> integration;
    if (integrated != nullptr) {
        const std::int32_t kind = fromEnvelope ? common::kKindEnvelopeSpectrum : common::kKindSpectrum;
        integration = detail::SpectrumIntegration(kind, in.quantity, lines, 0.0, step);
        *integrated = integration.has_value();
    }

    // The lines are made a cache-sized run at a time and appended to storage reserved but not yet written,
    // so that each line of the result is written to memory once. The lowest lines (the mean, and the
    // envelope's own slow changes) are made from a value of 0: magnitude 0 and no phase.
    constexpr std::size_t kRun = 1024;
    std::vector<double> values;
    std::vector<double> phases;
    // A spectrum's values get room for a (value, phase) pair per line behind them: the archive lays its
    // pairs out in that storage. Room not written is never touched and costs no memory.
    detail::ReserveForWriting(values, fromEnvelope ? lines : 2 * lines);
    if (!fromEnvelope) {
        detail::ReserveForWriting(phases, lines);
    }
    double runValues[kRun];
    double runPhases[kRun];
    const double zeros[2 * kEnvelopeBlankLines] = {};
    double largest = 0.0;
    for (std::size_t first = 0; first < lines;) {
        const bool lowest = first < blank;
        const std::size_t count = lowest ? blank - first : std::min(kRun, lines - first);
        const double* z = lowest ? zeros : buffer.data() + 2 * first;
        const double runLargest =
            detail::SpectrumLines(z, count, scale, integration ? &*integration : nullptr, first, runValues,
                                  fromEnvelope ? nullptr : runPhases);
        largest = largest < runLargest ? runLargest : largest;
        values.insert(values.end(), runValues, runValues + count);
        if (!fromEnvelope) {
            phases.insert(phases.end(), runPhases, runPhases + count);
        }
        first += count;
    }

    TakeDescriptor(in, out);
    out.kind = fromEnvelope ? common::kKindEnvelopeSpectrum : common::kKindSpectrum;
    if (fromEnvelope) {
        out.flags &= static_cast<std::uint8_t>(~Series::kComplexFlag);
    } else {
        out.flags |= Series::kComplexFlag;
    }
    out.y = std::move(values);
    out.phase = std::move(phases);
    out.xStart = 0.0;
    out.xStep = step;
    out.xEnd = step * static_cast<double>(lines - 1);
    if (integration) {
        detail::IntegratedDescriptor(out);
    }
    out.peak = largest;
    return StepResult::kDone;
}

}  // namespace detail

}  // namespace velmar::analysis
