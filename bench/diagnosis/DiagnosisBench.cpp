// The diagnosis of a 13-channel measurement (twelve acceleration signals of 2^16 samples and the
// tachometer mark), next to the conversions it cannot do without: each signal's velocity spectrum and the
// spectrum of an envelope as long as the signal. The diagnosis's figure is also given as a multiple of the
// conversions' ("x_conversions", wall time, the best of three runs of the conversions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "analysis/engine/TransformEngine.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "common/Vocabulary.hpp"
#include "diagnosis/Diagnosis.hpp"

namespace {

using velmar::analysis::Series;
namespace diagnosis = velmar::diagnosis;

// At 25600 Hz, 65536 samples cover 2.56 s. kRunningHz is both the base frequency of the signals
// and the pulse rate of the mark.
constexpr std::size_t kSamples = std::size_t{1} << 16;
constexpr double kRate = 25600.0;
constexpr double kRunningHz = 24.6;

// Loads the transform table from the source tree's resources/ini once, on first use, so the
// loading is never part of a timed run; Conversions and Diagnose share the same engine.
const velmar::analysis::TransformEngine& Engine() {
    static const velmar::analysis::TransformEngine engine = [] {
        velmar::analysis::TransformTable table;
        velmar::analysis::LoadTransformTable(table,
                                             std::filesystem::path(VELMAR_SOURCE_DIR) / "resources" / "ini");
        return velmar::analysis::TransformEngine(table);
    }();
    return engine;
}

// Builds a deterministic acceleration signal from a sine at the running speed, its second harmonic
// phase-shifted by the channel number, and noise from a per-channel xorshift generator. xEnd is
// the time of the last sample: 65535 / 25600 ≈ 2.56 s.
Series Signal(int channel) {
    Series s;
    s.kind = velmar::common::kKindSignal;
    s.quantity = velmar::common::kQuantityAcceleration;
    s.xStep = 1.0 / kRate;
    s.xEnd = s.xStep * static_cast<double>(kSamples - 1);
    s.y.resize(kSamples);
    // The seed depends on the channel, so each channel gets its own noise and every run repeats it
    // exactly.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(channel + 1);
    for (std::size_t i = 0; i < kSamples; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double t = static_cast<double>(i) / kRate;
        s.y[i] = 0.3 * std::sin(2 * std::numbers::pi * kRunningHz * t) +
                 0.2 * std::sin(2 * std::numbers::pi * 2 * kRunningHz * t + channel) +
                 0.4 * (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5);
    }
    return s;
}

std::vector<diagnosis::ChannelInput> Measurement() {
    std::vector<diagnosis::ChannelInput> channels;
    for (int k = 1; k <= 12; ++k) {
        // The third and fourth fields come from k: (k-1)/3+1 runs 1,1,1,2,2,2,…,4 and (k-1)%3+1
        // cycles 1,2,3; for example k=5 gives 2 and 2. The flag is false here and true only for
        // channel 13.
        channels.push_back({k, "", (k - 1) / 3 + 1, (k - 1) % 3 + 1, false, Signal(k)});
    }
    Series mark = Signal(0);
    mark.quantity = velmar::common::kQuantityVoltage;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const double turns = static_cast<double>(i) / kRate * kRunningHz;
        // The mark is 5.0 during the first tenth of each revolution and 0 otherwise, so there is
        // one pulse per turn of about 0.1 / 24.6 ≈ 4 ms.
        mark.y[i] = turns - std::floor(turns) < 0.1 ? 5.0 : 0.0;
    }
    channels.push_back({13, "", 0, 0, true, mark});
    return channels;
}

// For each channel except the marker, computes a velocity spectrum with a rectangular window
// through the engine, and a Hann-windowed Fourier step over the signal relabelled as an envelope.
// DoNotOptimize keeps both results alive.
void Conversions(const std::vector<diagnosis::ChannelInput>& channels) {
    for (const diagnosis::ChannelInput& c : channels) {
        if (c.marker) {
            continue;
        }
        Series velocity;
        velmar::analysis::ConvertOptions options;
        options.window = velmar::analysis::FftWindow::kRectangular;
        Engine().ConvertTo(c.data, velmar::common::kKindSpectrum, velmar::common::kQuantityVelocity, velocity,
                           options);
        // The data is copied unchanged and only its kind is altered, so the transform has the
        // signal's length, matching an envelope as long as the signal.
        Series envelope = c.data;
        envelope.kind = velmar::common::kKindEnvelope;
        Series envelopeSpectrum;
        velmar::analysis::FourierStep(envelope, envelopeSpectrum, velmar::analysis::FftWindow::kHann, {});
        benchmark::DoNotOptimize(velocity.y.data());
        benchmark::DoNotOptimize(envelopeSpectrum.y.data());
    }
}

void BM_Conversions(benchmark::State& state) {
    const auto channels = Measurement();
    for (auto _ : state) {
        Conversions(channels);
    }
}
BENCHMARK(BM_Conversions)->Unit(benchmark::kMillisecond);

void BM_Diagnose(benchmark::State& state) {
    const auto channels = Measurement();
    diagnosis::MachineInfo info;
    info.bearing = diagnosis::BearingGeometry{9, 7.94, 38.5, 0.0};
    // The reference is the shortest of three untimed runs, measured outside the state loop.
    // Starting at 1e300 guarantees that the first run sets it.
    double reference = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Conversions(channels);
        reference = std::min(reference,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const diagnosis::Diagnosis d = diagnosis::Diagnose(Engine(), channels, info);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(d.channels.data());
    }
    // The mean diagnosis time per iteration divided by the reference; for example, 0.6 s against
    // 0.2 s gives 3.
    state.counters["x_conversions"] = total / static_cast<double>(state.iterations()) / reference;
}
BENCHMARK(BM_Diagnose)->Unit(benchmark::kMillisecond);

}  // namespace
