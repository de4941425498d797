/*
 * Models a fan coasting down with a linearly falling speed and produces both its recording
 * (tachometer pulses and velocity in three directions) and the run-up record made from it. Speed
 * falls from startRpm to endRpm over `seconds`, the angle is its integral, and the 1× amplitude
 * and lag are the response of a damped single-degree-of-freedom system at the ratio of speed to
 * resonanceRpm, with each direction getting its own gain and angle offset. CoastdownRecord
 * evaluates these same formulas at speeds measured between whole revolutions rather than analysing
 * the signals, so the record agrees with what the velocity functions draw.
 */
#include "archive/demo/DemoCoastdown.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "archive/demo/DemoSignals.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::archive::demo {

namespace {

constexpr double kPi = std::numbers::pi;
// The directions see the same mode at other strengths and angles.
constexpr double kDirectionGain[] = {1.0, 0.65, 0.25};
constexpr double kDirectionAngle[] = {0.0, 90.0, 20.0};
// Orders 2 and 3: small and steady, mm/s and degrees.
constexpr double kSecondOrder = 0.35;
constexpr double kSecondLag = 40;
constexpr double kThirdOrder = 0.12;
constexpr double kThirdLag = 75;

// Maps direction 1 .. 3 to an index into the direction tables; values below 1 take the vertical
// entry and values above 3 the axial one.
int Index(int direction) {
    return direction < 1 ? 0 : direction > 3 ? 2 : direction - 1;
}

// Time of revolution k (the angle reaches 2πk), solving the quadratic angle of a linear slow-down.
double RevolutionTime(const CoastdownModel& model, double k) {
    const double f0 = model.startRpm / 60;
    const double decel = (model.startRpm - model.endRpm) / 60 / model.seconds;  // Hz per second
    // f0·t − decel·t²/2 = k
    const double disc = f0 * f0 - 2 * decel * k;
    // With the defaults f0 = 16.5 Hz and decel = 1/3 Hz/s, revolution 4 comes at (16.5 −
    // √269.58)·3 ≈ 0.243 s. A negative discriminant means the shaft would stop before turning k
    // times (past about 408 revolutions here), and the infinity ends the caller's loop. The
    // smaller root is the first time the angle reaches k.
    if (disc < 0) {
        return INFINITY;
    }
    return (f0 - std::sqrt(disc)) / decel;
}

}  // namespace

double CoastdownShaftHz(const CoastdownModel& model, double t) {
    // Not clamped: times past `seconds` keep extrapolating the line. At t = 21 s the defaults give
    // (990 − 420)/60 = 9.5 Hz.
    return (model.startRpm + (model.endRpm - model.startRpm) * t / model.seconds) / 60;
}

double CoastdownAngle(const CoastdownModel& model, double t) {
    const double f0 = model.startRpm / 60;
    const double f1 = model.endRpm / 60;
    // The integral of CoastdownShaftHz times 2π; RevolutionTime inverts the same polynomial.
    return 2 * kPi * (f0 * t + (f1 - f0) * t * t / (2 * model.seconds));
}

double CoastdownAmplitude(const CoastdownModel& model, double hz, int direction) {
    const double r = hz * 60 / model.resonanceRpm;
    const double z = model.damping;
    // Unbalance force grows with the square of the speed; scaled to peakVelocity at the resonance.
    const double response = r * r / std::hypot(1 - r * r, 2 * z * r);
    // At resonance r = 1 the response is 1/(2z), so the amplitude is exactly peakVelocity times
    // the direction gain. At the running 990 rpm, r = 1.65, the response is about 1.57 and the
    // vertical 1× is about 1.22 mm/s.
    return model.peakVelocity * 2 * z * response * kDirectionGain[Index(direction)];
}

double CoastdownLag(const CoastdownModel& model, double hz, int direction) {
    const double r = hz * 60 / model.resonanceRpm;
    // The lag is near 0° well below the resonance, 90° at it and close to 180° above it (about
    // 173° at 990 rpm), plus the direction's offset.
    return std::atan2(2 * model.damping * r, 1 - r * r) * 180 / kPi + kDirectionAngle[Index(direction)];
}

std::vector<double> CoastdownTacho(const CoastdownModel& model) {
    const auto n = static_cast<std::size_t>(model.seconds * model.sampleRate);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double turns = CoastdownAngle(model, static_cast<double>(i) / model.sampleRate) / (2 * kPi);
        // A 5 V pulse over the first 6% of each revolution, so the pulses widen as the fan slows.
        v[i] = turns - std::floor(turns) < 0.06 ? 5.0 : 0.0;
    }
    return v;
}

std::vector<double> CoastdownVelocity(const CoastdownModel& model, int direction) {
    const auto n = static_cast<std::size_t>(model.seconds * model.sampleRate);
    std::vector<double> v(n);
    // Seeded by direction only, not by the archive options, so every call draws the same noise;
    // its 0.05 mm/s standard deviation is the 0.05 in the record's RMS curve.
    DemoRandom rng(4242 + static_cast<std::uint64_t>(direction));
    const double gain = kDirectionGain[Index(direction)];
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / model.sampleRate;
        const double hz = CoastdownShaftHz(model, t);
        const double angle = CoastdownAngle(model, t);
        // Phases count a sine from the mark, as the program's order components read them back.
        v[i] = CoastdownAmplitude(model, hz, direction) *
                   std::sin(angle - CoastdownLag(model, hz, direction) * kPi / 180) +
               gain * kSecondOrder * std::sin(2 * angle - kSecondLag * kPi / 180) +
               gain * kThirdOrder * std::sin(3 * angle - kThirdLag * kPi / 180) + 0.05 * rng.Gaussian();
    }
    return v;
}

RazgonRecord CoastdownRecord(const CoastdownModel& model, double moment) {
    RazgonRecord r;
    r.moment = moment;
    // A step below 1 would never advance k.
    const int step = std::max(1, model.revolutionsPerStep);
    // Revolution 0 starts at t = 0; steps run between whole revolutions while the recording lasts.
    for (int k = 0;; k += step) {
        const double t0 = RevolutionTime(model, k);
        const double t1 = RevolutionTime(model, k + step);
        if (!std::isfinite(t1) || t1 > model.seconds) {
            break;
        }
        // Average speed over the step, stamped at its middle; the first default step gives
        // 240/0.243 ≈ 988 rpm.
        r.speeds.push_back(60.0 * step / (t1 - t0));
        r.seconds.push_back((t0 + t1) / 2);
    }
    r.runUp = TRazgonFile::IsRunUp(r.speeds);
    for (int d = 1; d <= 3; ++d) {
        RazgonChannel c;
        c.number = d;
        c.shown = d;
        const std::uint32_t quantity = common::kQuantityVelocity;
        // The first four bytes of params carry the quantity code in host byte order.
        std::memcpy(c.params.data(), &quantity, sizeof quantity);
        const double gain = kDirectionGain[Index(d)];
        for (double rpm : r.speeds) {
            const double hz = rpm / 60;
            const double a1 = CoastdownAmplitude(model, hz, d);
            c.Curve(RazgonCurve::kAmplitude1).push_back(a1);
            c.Curve(RazgonCurve::kPhase1).push_back(std::fmod(CoastdownLag(model, hz, d) + 360.0, 360.0));
            c.Curve(RazgonCurve::kAmplitude2).push_back(gain * kSecondOrder);
            c.Curve(RazgonCurve::kPhase2).push_back(kSecondLag);
            c.Curve(RazgonCurve::kAmplitude3).push_back(gain * kThirdOrder);
            c.Curve(RazgonCurve::kPhase3).push_back(kThirdLag);
            const double a2 = gain * kSecondOrder;
            const double a3 = gain * kThirdOrder;
            // The sum of the three sinusoids' powers (peak²/2 each) plus the noise variance.
            c.Curve(RazgonCurve::kRms).push_back(std::sqrt((a1 * a1 + a2 * a2 + a3 * a3) / 2 + 0.05 * 0.05));
        }
        r.channels.push_back(std::move(c));
    }
    return r;
}

}  // namespace velmar::archive::demo
