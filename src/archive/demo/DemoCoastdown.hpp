#pragma once
// The demo's coast-down: a fan switched off at its running speed slows down through a structural
// resonance of its bearing support. The recording holds one tachometer pulse per revolution and the
// velocity at the first bearing in its three directions; the 1× response is that of a damped
// single-degree-of-freedom system driven by unbalance, so the run-up curves show a clear peak at the
// resonance and a phase swing of almost 180°. The run-up record of the demo is worked out from the same
// model, the way a conversion of the recording gives it.

#include <vector>

#include "archive/files/RazgonFile.hpp"

namespace velmar::archive::demo {

struct CoastdownModel {
    double startRpm = 990;
    double endRpm = 150;
    double seconds = 42;
    double sampleRate = 1280;
    double resonanceRpm = 600;
    double damping = 0.06;
    double peakVelocity = 6.5;  // mm/s of the 1× vertical response at the resonance
    int revolutionsPerStep = 4;
};

// Shaft speed, Hz, and the angle turned (radians) at time t of the recording.
double CoastdownShaftHz(const CoastdownModel& model, double t);
double CoastdownAngle(const CoastdownModel& model, double t);

// 1× amplitude (mm/s) and lag behind the mark (degrees) in direction 1 .. 3 at a shaft speed.
double CoastdownAmplitude(const CoastdownModel& model, double hz, int direction);
double CoastdownLag(const CoastdownModel& model, double hz, int direction);

// Tachometer volts, one pulse per revolution.
std::vector<double> CoastdownTacho(const CoastdownModel& model);
// Velocity, mm/s, in direction 1 .. 3 (with a little 2×, 3× and noise).
std::vector<double> CoastdownVelocity(const CoastdownModel& model, int direction);

// The run-up record of the model: channels 1 .. 3, steps of whole revolutions between pulses.
RazgonRecord CoastdownRecord(const CoastdownModel& model, double moment);

}  // namespace velmar::archive::demo
