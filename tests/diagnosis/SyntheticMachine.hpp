#pragma once
// Signals of machines with known faults, made here from first principles: sinusoids at orders of the
// running speed for the faults of the rotor, and impacts at a bearing's defect rate ringing a structural
// resonance, with the rolling elements' slip, for the bearings.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "analysis/engine/Series.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::test {

struct Tone {
    double order;
    double velocityPeak;  // mm/s
};

struct Impacts {
    double rateHz = 0;     // the defect rate before slip
    double amplitude = 0;  // m/s²
    double modulationHz =
        0;  // load-zone modulation (inner race: the running speed; rolling elements: the cage)
    double modulationDepth = 0;  // 0 .. 1
};

class SyntheticMachine {
  public:
    SyntheticMachine(double runningHz, double sampleRate, std::size_t count)
        : f0_(runningHz), rate_(sampleRate), count_(count) {}

    SyntheticMachine& Add(double order, double velocityPeak) {
        tones_.push_back({order, velocityPeak});
        return *this;
    }
    SyntheticMachine& Noise(double rms) {
        noise_ = rms;
        return *this;
    }
    SyntheticMachine& With(const Impacts& impacts) {
        impacts_ = impacts;
        return *this;
    }

    // Acceleration in m/s².
    analysis::Series Acceleration(std::uint64_t seed = 1) const {
        std::vector<double> a(count_, 0.0);
        const double dt = 1.0 / rate_;
        for (const Tone& t : tones_) {
            const double f = t.order * f0_;
            const double amp = t.velocityPeak * 1e-3 * 2.0 * std::numbers::pi * f;
            const double phase = 0.7 * t.order;
            for (std::size_t i = 0; i < count_; ++i) {
                a[i] += amp * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) * dt + phase);
            }
        }
        std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 12345;
        auto uniform = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
        };
        if (impacts_.rateHz > 0) {
            // Slip: the elements run about one per cent slow, and every interval varies a little.
            const double period = 1.0 / (impacts_.rateHz * 0.99);
            const double resonance = 4200.0;
            const double tau = 1.0 / (0.05 * 2.0 * std::numbers::pi * resonance);
            for (double t0 = period * uniform(); t0 < static_cast<double>(count_) * dt;
                 t0 += period * (1.0 + 0.01 * (uniform() - 0.5))) {
                const double load =
                    1.0 - impacts_.modulationDepth * 0.5 *
                              (1.0 - std::cos(2.0 * std::numbers::pi * impacts_.modulationHz * t0));
                const auto first = static_cast<std::size_t>(std::ceil(t0 * rate_));
                const std::size_t last = std::min(count_, first + static_cast<std::size_t>(10 * tau * rate_));
                for (std::size_t i = first; i < last; ++i) {
                    const double t = static_cast<double>(i) * dt - t0;
                    a[i] += impacts_.amplitude * load * std::exp(-t / tau) *
                            std::sin(2.0 * std::numbers::pi * resonance * t);
                }
            }
        }
        for (std::size_t i = 0; i < count_; i += 2) {
            // Box-Muller, two values at a time.
            const double u1 = std::max(uniform(), 1e-300);
            const double u2 = uniform();
            const double r = noise_ * std::sqrt(-2.0 * std::log(u1));
            a[i] += r * std::cos(2.0 * std::numbers::pi * u2);
            if (i + 1 < count_) {
                a[i + 1] += r * std::sin(2.0 * std::numbers::pi * u2);
            }
        }
        analysis::Series s;
        s.kind = common::kKindSignal;
        s.quantity = common::kQuantityAcceleration;
        s.xStep = dt;
        s.xEnd = dt * static_cast<double>(count_ - 1);
        s.y = std::move(a);
        s.RecomputePeak();
        return s;
    }

    // Tachometer pulses, one per revolution, 5 V.
    analysis::Series Mark() const {
        analysis::Series s;
        s.kind = common::kKindSignal;
        s.quantity = common::kQuantityVoltage;
        s.xStep = 1.0 / rate_;
        s.xEnd = s.xStep * static_cast<double>(count_ - 1);
        s.y.resize(count_);
        for (std::size_t i = 0; i < count_; ++i) {
            const double turns = static_cast<double>(i) * s.xStep * f0_;
            s.y[i] = turns - std::floor(turns) < 0.1 ? 5.0 : 0.0;
        }
        s.RecomputePeak();
        return s;
    }

  private:
    double f0_;
    double rate_;
    std::size_t count_;
    double noise_ = 0.05;
    std::vector<Tone> tones_;
    Impacts impacts_;
};

}  // namespace velmar::test
