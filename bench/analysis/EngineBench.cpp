// The transform engine on the sizes the program meets, each next to its reference measured in the same run:
//  - an acceleration signal into a velocity spectrum (FFT, then integration of the lines), the whole
//    conversion against the FFT of the same length alone (ComplexFft, the step's transform by definition,
//    and RealFft, the one it runs), and the same through the archive's interface against the engine alone;
//  - the spectrum of a part of a signal against the direct sums of its definition;
//  - integration into displacement with its detrends, at two sizes, to show the time grows linearly.
// The engine benchmarks carry the reference as counters (ref_ms, ratio) so that one line tells the story.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analysis/ArchiveAdapter.hpp"
#include "analysis/engine/TransformEngine.hpp"
#include "analysis/engine/TransformSteps.hpp"
#include "analysis/kernels/Fft.hpp"
#include "common/io/IniFile.hpp"

namespace {

using velmar::analysis::Complex;
using velmar::analysis::ConvertStatus;
using velmar::analysis::Series;
using velmar::analysis::TransformEngine;
using velmar::analysis::TransformTable;

// Samples per second of the generated signal; Signal takes its sample step as 1/25600 s from it.
constexpr double kRate = 25600.0;

// Each call loads a new table and builds a new engine from it; every benchmark that converts makes
// its own engine this way before it starts timing.
TransformEngine Engine() {
    TransformTable table;
    // The benchmarks treat any status other than kConverted as a refusal and stop with
    // SkipWithError, so an edit to these routing lines shows up as a skipped benchmark rather than
    // as a slow one.
    table.Load(
        velmar::common::IniFile::FromBytes("[SigSpc]\r\nAccVel=BpfInt\r\nAccAcc=Bpf\r\n"
                                           "[SigSig]\r\nAccDis=IntInt\r\n"
                                           "[SigSpf]\r\nAccAcc=Spf\r\n"
                                           "[SpcGar]\r\nAccAcc=Gar\r\n"
                                           "[SpcKep]\r\nAccAcc=Bpf\r\n"
                                           "[SpcPwb]\r\nAccAcc=Pwb\r\n"));
    return TransformEngine(table);
}

// A machine-like acceleration signal: a few rotation orders, a resonance and noise.
Series Signal(std::size_t n) {
    // Kind 2 and quantity 4 are the codes the conversions below start from: ConvertTo asks for 4,
    // 2 in the spectrum benchmarks and 2, 1 in the integration benchmark.
    Series s;
    s.kind = 2;
    s.quantity = 4;
    s.xStep = 1.0 / kRate;
    // Time of the last sample: for n = 2^21 it is 2097151 / 25600 ≈ 81.92 s. n must be at least 1,
    // or n - 1 wraps around in size_t.
    s.xEnd = s.xStep * static_cast<double>(n - 1);
    s.y.resize(n);
    // A fixed seed, so every benchmark and every run gets the same samples and the same noise of
    // standard deviation 0.3.
    std::mt19937_64 rng(42);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * s.xStep;
        // A line of amplitude 2 at 24.7 Hz, its double at 49.4 Hz with a phase of 1 rad, and a
        // 3170 Hz carrier whose factor (1 + sin) at 97 Hz swings between 0 and 2. All of them lie
        // below half of kRate, 12800 Hz.
        s.y[i] = 2.0 * std::sin(2.0 * std::numbers::pi * 24.7 * t) +
                 0.8 * std::sin(2.0 * std::numbers::pi * 49.4 * t + 1.0) +
                 0.5 * std::sin(2.0 * std::numbers::pi * 3170.0 * t) *
                     (1.0 + std::sin(2.0 * std::numbers::pi * 97.0 * t)) +
                 noise(rng);
    }
    // Runs only once y is fully written, as Spectrum does too.
    s.RecomputePeak();
    return s;
}

// Times each of the runs calls separately and returns the middle one after sorting. With 7 runs
// that is index 3, the fourth fastest. runs must be at least 1, since the result indexes into
// times.
template <class F>
double MedianSeconds(F&& f, int runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Seed 1 and zero imaginary parts: the same real content that the real transform gets, held as
// complex values.
double ComplexFftSeconds(std::size_t n) {
    std::vector<Complex> data(n);
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Complex& c : data) {
        c = Complex(u(rng), 0.0);
    }
    const auto plan = velmar::analysis::FftPlan::Get(n);
    std::vector<Complex> work = data;
    // One transform before timing, so that any first-use cost of the plan stays out of the median.
    plan->Forward(work.data());
    return MedianSeconds(
        [&] {
            // The copy back into work sits inside the timed lambda, so this reference includes
            // copying n complex values along with the transform.
            std::copy(data.begin(), data.end(), work.begin());
            plan->Forward(work.data());
            benchmark::DoNotOptimize(work.data());
        },
        7);
}

// The real transform of n samples alone, as the FFT step runs it: samples and spectrum in one buffer,
// written just before. Only the transform is timed.
double RealFftSeconds(std::size_t n) {
    // n/2 + 1 complex lines need 2·(n/2 + 1) = n + 2 doubles for even n. For 2^21 samples that is
    // 1,048,577 lines in 2,097,154 doubles. The input span reads the first n doubles, and the
    // output overwrites the same buffer.
    std::vector<double> samples(n + 2);
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& v : samples) {
        v = u(rng);
    }
    std::vector<double> work = samples;
    std::vector<double> times;
    for (int r = 0; r < 8; ++r) {
        // The buffer is restored before start is read, so unlike ComplexFftSeconds no copy is
        // timed.
        std::copy(samples.begin(), samples.end(), work.begin());
        const auto start = std::chrono::steady_clock::now();
        velmar::analysis::RealFft(std::span<const double>(work.data(), n),
                                  std::span<Complex>(reinterpret_cast<Complex*>(work.data()), n / 2 + 1));
        benchmark::DoNotOptimize(work.data());
        if (r > 0) {  // the first one finds its plan
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // Seven kept runs out of eight, so the median is again index 3.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// ---- Acceleration signal into a velocity spectrum
// -----------------------------------------------------------

void BM_ConvertSignalToVelocitySpectrum(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TransformEngine engine = Engine();
    const Series source = Signal(n);
    Series result;
    // The result of this call is discarded; only its side effect of warming up counts.
    engine.ConvertTo(source, 4, 2, result);  // warm: plans, working storage
    for (auto _ : state) {
        // A new output series each iteration, so building the result's storage is part of the
        // timed conversion.
        Series out;
        if (engine.ConvertTo(source, 4, 2, out) != ConvertStatus::kConverted) {
            state.SkipWithError("conversion refused");
            break;
        }
        benchmark::DoNotOptimize(out.y.data());
    }
    // Measured after the timed loop has finished, in the same process and on the same length.
    const double reference = ComplexFftSeconds(n);
    state.counters["complexfft_ms"] = reference * 1e3;
    // (time per conversion) / (time of the FFT alone)
    state.counters["ratio_to_complexfft"] = benchmark::Counter(
        reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Both ratio counters pass the reference with kIsIterationInvariantRate | kInvert. Google
    // Benchmark then reports elapsed / (iterations · reference), which is the time per conversion
    // over the reference. A conversion of 30 ms against an FFT of 15 ms shows 2.0.
    const double real = RealFftSeconds(n);
    state.counters["realfft_ms"] = real * 1e3;
    state.counters["ratio_to_realfft"] =
        benchmark::Counter(real, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Items are input samples: iterations times n.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
// One size of 2^21 samples, about 82 s of signal at kRate, timed by wall clock.
BENCHMARK(BM_ConvertSignalToVelocitySpectrum)->Arg(1 << 21)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the archive's interface: node header and buffer in and out.
void BM_ArchiveConvertSignalToVelocitySpectrum(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    velmar::analysis::ArchiveTransformEngine adapter(std::make_shared<const TransformEngine>(Engine()));
    const Series source = Signal(n);
    velmar::archive::TDataHeader header;
    std::vector<double> elements;
    // The series is turned into a header and an element buffer once, before timing, so the loop
    // times only the Convert path.
    velmar::analysis::NodeDataFromSeries(source, header, elements);
    velmar::archive::TransformParams params;
    params.Valid = 1;
    params.TargetKind = 4;
    // The same target kind and quantity as BM_ConvertSignalToVelocitySpectrum, so that both
    // benchmarks time the same conversion.
    params.TargetQuantity = 2;
    for (auto _ : state) {
        // A fresh copy each iteration, so nothing Convert does with its parameters carries into
        // the next iteration.
        velmar::archive::TransformParams p = params;
        velmar::archive::TDataHeader resultHeader;
        std::vector<double> resultElements;
        if (!adapter.Convert(header, elements, p, resultHeader, resultElements, {})) {
            state.SkipWithError("conversion refused");
            break;
        }
        benchmark::DoNotOptimize(resultElements.data());
    }
    // The same conversion by the engine alone, on the series as it stands.
    const double engineAlone = MedianSeconds(
        [&] {
            Series out;
            // No separate warm-up is needed, because the timed loop above has already run this
            // engine on the same source.
            adapter.Engine().ConvertTo(source, 4, 2, out);
            benchmark::DoNotOptimize(out.y.data());
        },
        7);
    state.counters["engine_ms"] = engineAlone * 1e3;
    // Archive time per conversion over the engine-alone time. Whatever lies above 1 is what
    // passing header and buffer in and out adds.
    state.counters["ratio_to_engine"] = benchmark::Counter(
        engineAlone, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_ArchiveConvertSignalToVelocitySpectrum)
    ->Arg(1 << 21)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ComplexFftAlone(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Constant input. PauseTiming and ResumeTiming keep the refill out of the time, and the
    // benchmark has no UseRealTime, so it reports CPU time.
    std::vector<Complex> data(n, Complex(0.5, 0.0));
    std::vector<Complex> work = data;
    const auto plan = velmar::analysis::FftPlan::Get(n);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(data.begin(), data.end(), work.begin());
        state.ResumeTiming();
        plan->Forward(work.data());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_ComplexFftAlone)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

// Samples and spectrum share one buffer of n + 2 doubles, as in RealFftSeconds.
void BM_RealFftAlone(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> data(n + 2, 0.5);
    for (auto _ : state) {
        velmar::analysis::RealFft(std::span<const double>(data.data(), n),
                                  std::span<Complex>(reinterpret_cast<Complex*>(data.data()), n / 2 + 1));
        benchmark::DoNotOptimize(data.data());
        state.PauseTiming();
        // The transform has overwritten the samples with lines, so the buffer is refilled,
        // untimed, before the next pass.
        std::fill(data.begin(), data.end(), 0.5);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_RealFftAlone)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

// ---- Spectrum of a part
// --------------------------------------------------------------------------------------

constexpr double kPartFirstHz = 10.0;
constexpr double kPartStepHz = 2.5;

void BM_PartSpectrum(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = static_cast<std::size_t>(state.range(1));
    const Series signal = Signal(n);
    // out is reused across the warm-up and every iteration.
    std::vector<Complex> out;
    // warm: plans and working storage
    velmar::analysis::detail::FourierSums(signal.y, kPartFirstHz, kPartStepHz, signal.xStep, lines,
                                          velmar::analysis::detail::SumMethod::kAuto, out, {});
    for (auto _ : state) {
        velmar::analysis::detail::FourierSums(signal.y, kPartFirstHz, kPartStepHz, signal.xStep, lines,
                                              velmar::analysis::detail::SumMethod::kAuto, out, {});
        benchmark::DoNotOptimize(out.data());
    }
    // Records the line count in the output, so the two argument sets can be told apart on one
    // line.
    state.counters["lines"] = static_cast<double>(lines);
}
// 2^20 samples, about 41 s at kRate, with 1600 and with 16 lines. kAuto leaves the choice of
// method to FourierSums.
BENCHMARK(BM_PartSpectrum)
    ->Args({1 << 20, 1600})
    ->Args({1 << 20, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole step, grid and scaling included.
void BM_PartSpectrumStep(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = static_cast<double>(state.range(1));
    const Series signal = Signal(n);
    const velmar::analysis::PartSpectrumRange range{0.0, signal.xEnd, kPartFirstHz,
                                                    kPartFirstHz + (lines - 1) * kPartStepHz, kPartStepHz};
    for (auto _ : state) {
        // s is handed to PartSpectrum and read afterwards, so each iteration starts from a fresh
        // copy of the signal. The copy is inside the timed loop.
        Series s = signal;
        velmar::analysis::PartSpectrum(s, range, {});
        benchmark::DoNotOptimize(s.y.data());
    }
}
BENCHMARK(BM_PartSpectrumStep)->Args({1 << 20, 1600})->Unit(benchmark::kMillisecond)->UseRealTime();

// The sums as the definition writes them: a cosine and a sine of k·ω for every sample and line. The fast
// sums are compared with them afterwards: max_rel_err is the largest difference over the largest sum.
void BM_PartSpectrumDirectSums(benchmark::State& state) {
    // n · lines sine and cosine pairs: 2^20 · 1600 ≈ 1.68e9 of them, which is why the registration
    // runs a single iteration.
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = static_cast<std::size_t>(state.range(1));
    const Series signal = Signal(n);
    std::vector<Complex> out(lines);
    for (auto _ : state) {
        for (std::size_t j = 0; j < lines; ++j) {
            const double f = kPartFirstHz + static_cast<double>(j) * kPartStepHz;
            // Phase step per sample in radians. At 10 Hz and 1/25600 s it is 2π·10/25600 ≈
            // 0.002454.
            const double omega = 2.0 * std::numbers::pi * f * signal.xStep;
            double re = 0.0, im = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                // k counts from 0, so the first sample is summed at phase 0, and the sine term
                // enters with a positive sign.
                re += signal.y[k] * std::cos(static_cast<double>(k) * omega);
                im += signal.y[k] * std::sin(static_cast<double>(k) * omega);
            }
            out[j] = Complex(re, im);
        }
        benchmark::DoNotOptimize(out.data());
    }
    std::vector<Complex> fast;
    // Computed after the timed loop, so the fast sums add nothing to this benchmark's time.
    velmar::analysis::detail::FourierSums(signal.y, kPartFirstHz, kPartStepHz, signal.xStep, lines,
                                          velmar::analysis::detail::SumMethod::kAuto, fast, {});
    double largest = 0.0, error = 0.0;
    for (std::size_t j = 0; j < lines; ++j) {
        largest = std::max(largest, std::abs(out[j]));
        // The largest magnitude among the direct sums and the largest magnitude of a difference,
        // each taken over all lines.
        error = std::max(error, std::abs(out[j] - fast[j]));
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["max_rel_err"] = error / largest;
}
// One iteration per argument set, since each pass takes the full n · lines cost.
BENCHMARK(BM_PartSpectrumDirectSums)
    ->Args({1 << 20, 1600})
    ->Args({1 << 20, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Integration into displacement
// --------------------------------------------------------------------------

void BM_IntegrateToDisplacement(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TransformEngine engine = Engine();
    const Series source = Signal(n);
    for (auto _ : state) {
        Series out;
        // The target keeps the source's kind 2 and changes only its quantity, 4 to 1.
        if (engine.ConvertTo(source, 2, 1, out) != ConvertStatus::kConverted) {
            state.SkipWithError("conversion refused");
            break;
        }
        benchmark::DoNotOptimize(out.y.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    // With n · 1e-9 as the value, the rate and invert flags give elapsed / (iterations · n ·
    // 1e-9), which is nanoseconds per sample. 21 ms for 2^21 samples reads 0.021 / 0.002097152 ≈
    // 10.0.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(n) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Two sizes four times apart; a roughly equal ns_per_sample for both is the linear growth this
// section shows.
BENCHMARK(BM_IntegrateToDisplacement)
    ->Arg(1 << 19)
    ->Arg(1 << 21)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- The other steps on large spectra
// -------------------------------------------------------------------------

Series Spectrum(std::size_t lines) {
    // Kind 4 with the complex flag and a phase per line. xEnd is 0.5·(lines - 1), so lines must be
    // at least 1.
    Series s;
    s.kind = 4;
    s.quantity = 4;
    s.flags = Series::kComplexFlag;
    s.xStep = 0.5;
    s.xEnd = 0.5 * static_cast<double>(lines - 1);
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < lines; ++i) {
        s.y.push_back(0.01 + u(rng) * (i % 9 == 4 ? 2.0 : 0.05));  // a peak every 9 lines
        // Phase drawn uniformly from [0, 360).
        s.phase.push_back(u(rng) * 360.0);
    }
    s.RecomputePeak();
    return s;
}

// The target kind comes from each BENCHMARK_CAPTURE below; every other field of the request keeps
// its default except the band ratio.
void BM_SpectrumStep(benchmark::State& state, std::int32_t target) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TransformEngine engine = Engine();
    const Series source = Spectrum(n);
    velmar::analysis::TransformRequest request;
    request.targetKind = target;
    // Band ratio 2^(1/3) ≈ 1.2599.
    request.bands.ratio = std::cbrt(2.0);
    for (auto _ : state) {
        Series out;
        // The request is copied each iteration, so whatever Convert does with it cannot carry over
        // into the next iteration.
        velmar::analysis::TransformRequest r = request;
        if (engine.Convert(source, r, out) != ConvertStatus::kConverted) {
            state.SkipWithError("conversion refused");
            break;
        }
        benchmark::DoNotOptimize(out.y.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
// 2^18 = 262,144 lines for each of the three targets, 64, 128 and 256, labelled by their capture
// names.
BENCHMARK_CAPTURE(BM_SpectrumStep, harmonics, 64)->Arg(1 << 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpectrumStep, cepstrum, 128)->Arg(1 << 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpectrumStep, third_octaves, 256)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

}  // namespace
