// The conversion of a recording into run-up curves on a synthetic coast-down through a known resonance:
// a shaft slowing from 3000 to 600 rpm, one tachometer pulse per revolution, and a bearing whose 1×
// response is that of a damped single-degree-of-freedom system (resonance 1500 rpm, damping 5 %) driven by
// unbalance. The curves must give back the resonance speed, its peak and the phase swing of about 180°.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/runup/PhaseUnwrap.hpp"
#include "analysis/runup/RunUpConversion.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::analysis {
namespace {

using archive::RazgonCurve;

constexpr double kRate = 5120;
constexpr double kDuration = 30;
constexpr double kStartHz = 50;
constexpr double kEndHz = 10;
constexpr double kNaturalHz = 25;
constexpr double kDamping = 0.05;

double ShaftHz(double t) {
    return kStartHz + (kEndHz - kStartHz) * t / kDuration;
}
double Angle(double t) {  // radians turned since t = 0
    return 2 * std::numbers::pi * (kStartHz * t + (kEndHz - kStartHz) * t * t / (2 * kDuration));
}
double Amplitude(double hz) {
    const double r = hz / kNaturalHz;
    return r * r / std::hypot(1 - r * r, 2 * kDamping * r);
}
double LagDegrees(double hz) {
    const double r = hz / kNaturalHz;
    return std::atan2(2 * kDamping * r, 1 - r * r) * 180 / std::numbers::pi;
}

struct Recording {
    std::vector<double> tacho;
    std::vector<double> vibration;
};

Recording Coastdown() {
    Recording rec;
    const auto n = static_cast<std::size_t>(kDuration * kRate);
    rec.tacho.resize(n);
    rec.vibration.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double turns = Angle(t) / (2 * std::numbers::pi);
        rec.tacho[i] = turns - std::floor(turns) < 0.05 ? 5.0 : 0.2;
        const double hz = ShaftHz(t);
        // 1× lags the mark by the system's phase (phases count a sine from the mark, as the engine's
        // order components do); a little 2× and a DC offset that the RMS must ignore.
        rec.vibration[i] = Amplitude(hz) * std::sin(Angle(t) - LagDegrees(hz) * std::numbers::pi / 180) +
                           0.2 * std::sin(2 * Angle(t) + 1.0) + 3.0;
    }
    return rec;
}

TEST(RunUpConversion, FindTachoMarks_interpolatesRisingCrossingsAndCountsEachPulseOnce) {
    std::vector<double> pulses(100, 0.0);
    for (int start : {10, 40, 70}) {
        for (int i = start; i < start + 5; ++i) {
            pulses[static_cast<std::size_t>(i)] = 4.0;
        }
    }
    pulses[40] = 1.0;  // a slow edge: crosses 2.0 a third of the way from sample 40 to 41
    const std::vector<double> marks = FindTachoMarks(pulses, 10.0);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_NEAR(marks[0], 0.95, 1e-12);
    EXPECT_NEAR(marks[1], 4.0 + 1.0 / 30, 1e-12);
    EXPECT_NEAR(marks[2], 6.95, 1e-12);
    EXPECT_TRUE(FindTachoMarks(std::vector<double>(50, 3.0), 10).empty());
    EXPECT_TRUE(FindTachoMarks(pulses, 0).empty());
    // A recording that starts inside a pulse: that pulse's start is unknown and not counted.
    const std::vector<double> high = {4, 4, 0, 0, 4, 4, 0};
    EXPECT_EQ(FindTachoMarks(high, 1).size(), 1u);
}

TEST(RunUpConversion, ConvertToRunUp_recoversTheResonanceItsPeakAndThePhaseSwing) {
    const Recording rec = Coastdown();
    RunUpChannelInput input;
    input.number = 3;
    input.shown = 1;
    input.quantity = common::kQuantityVelocity;
    input.samples = rec.vibration;
    input.sampleRate = kRate;
    const archive::RazgonRecord r = ConvertToRunUp(rec.tacho, kRate, {input}, {});
    ASSERT_GT(r.speeds.size(), 100u);
    EXPECT_FALSE(r.runUp) << "the speed falls";
    ASSERT_EQ(r.channels.size(), 1u);
    const archive::RazgonChannel& c = r.channels[0];
    const std::vector<double>& a1 = c.Curve(RazgonCurve::kAmplitude1);
    const std::vector<double>& p1 = c.Curve(RazgonCurve::kPhase1);

    // Tolerances: 1 % on the resonance speed, 5 % on its peak (the speed moves by about 1 % of the
    // resonance within one step of four revolutions), 8° on the swing, 10° on any single phase; the 1×
    // sweeping fast through the resonance leaks up to 0.06 into the 2× line there, 0.02 elsewhere.
    const auto peak = std::max_element(a1.begin(), a1.end()) - a1.begin();
    const double peakRpm = r.speeds[static_cast<std::size_t>(peak)];
    const double expectedRpm = 60 * kNaturalHz / std::sqrt(1 - 2 * kDamping * kDamping);
    EXPECT_NEAR(peakRpm, expectedRpm, 0.01 * expectedRpm);
    const double expectedPeak = 1 / (2 * kDamping * std::sqrt(1 - kDamping * kDamping));
    EXPECT_NEAR(a1[static_cast<std::size_t>(peak)], expectedPeak, 0.05 * expectedPeak);

    // Unwrapped first: the phase crosses 0° on its way.
    const std::vector<double> unwrapped = UnwrapDegrees(p1);
    const double swing = unwrapped.front() - unwrapped.back();
    const double expectedSwing = LagDegrees(r.speeds.front() / 60) - LagDegrees(r.speeds.back() / 60);
    EXPECT_NEAR(swing, expectedSwing, 8.0);
    EXPECT_GT(swing, 165.0);
    for (std::size_t i = 0; i < r.speeds.size(); ++i) {
        const double hz = r.speeds[i] / 60;
        const double error = std::remainder(p1[i] - LagDegrees(hz), 360.0);
        EXPECT_NEAR(error, 0.0, 10.0) << r.speeds[i] << " rpm";
        if (std::fabs(hz - kNaturalHz) > 2) {
            EXPECT_NEAR(a1[i], Amplitude(hz), 0.03 * Amplitude(hz) + 1e-3) << r.speeds[i] << " rpm";
        }
        // 2× is a constant 0.2; the RMS is the AC part only.
        const double leak = std::fabs(hz - kNaturalHz) > 2 ? 0.02 : 0.06;
        EXPECT_NEAR(c.Curve(RazgonCurve::kAmplitude2)[i], 0.2, leak) << r.speeds[i] << " rpm";
        const double rms = std::sqrt((a1[i] * a1[i] + 0.04) / 2);
        EXPECT_NEAR(c.Curve(RazgonCurve::kRms)[i], rms, 0.05 * rms + 0.01) << r.speeds[i] << " rpm";
    }
    std::uint32_t quantity = 0;
    std::memcpy(&quantity, c.params.data(), 4);
    EXPECT_EQ(quantity, common::kQuantityVelocity);
}

TEST(RunUpConversion, ConvertToRunUp_withoutEnoughMarksGivesNoPoints) {
    const std::vector<double> tacho(1000, 1.0);
    const std::vector<double> signal(1000, 0.5);
    RunUpChannelInput input;
    input.samples = signal;
    input.sampleRate = 1000;
    const archive::RazgonRecord r = ConvertToRunUp(tacho, 1000, {input}, {});
    EXPECT_TRUE(r.speeds.empty());
    ASSERT_EQ(r.channels.size(), 1u);
    EXPECT_TRUE(r.channels[0].Curve(RazgonCurve::kRms).empty());
}

}  // namespace
}  // namespace velmar::analysis
