#pragma once
// A run-up or coast-down record from a long recording: the shaft speed from the tachometer marks (one pulse
// per revolution), and for every step of a few whole revolutions the amplitude and phase of orders 1 to 3
// of each channel, phases relative to the mark that opens the step, and the channel's RMS over the step.
// Phases follow the engine's order components: a component A·sin(h·θ − φ), θ the angle turned since the
// mark, has the phase φ, the angle by which it lags the mark.
//
// Steps are whole revolutions between marks, so that each order falls on a line of its own and leaks
// nothing into the others while the speed changes slowly. The phase of order h is corrected for the time
// between the mark and the first sample of the step (360·h·f·δ), so that it does not jitter with the
// sampling grid.

#include <cstdint>
#include <span>
#include <vector>

#include "archive/files/RazgonFile.hpp"

namespace velmar::archive {
class TZamerDBLevel;
}

namespace velmar::analysis {

// Rising crossings of the half-way level between the signal's extremes, in seconds from the first
// sample, interpolated between samples. A pulse is counted once: the level must be left downwards before
// the next crossing counts. None for a flat signal or a rate that is not positive.
std::vector<double> FindTachoMarks(std::span<const double> tacho, double sampleRate);

struct RunUpChannelInput {
    std::int32_t number = 0;  // machine channel
    std::int32_t shown = 0;
    std::uint32_t quantity = 0;  // stored in the record's channel parameters
    std::span<const double> samples;
    double sampleRate = 0;
};

struct RunUpOptions {
    int revolutionsPerStep = 4;
};

// The record (moment 0, direction from the speeds); no points when fewer than revolutionsPerStep + 1 marks
// were found. A channel with an unusable rate gets zero curves.
archive::RazgonRecord ConvertToRunUp(std::span<const double> tacho, double tachoRate,
                                     const std::vector<RunUpChannelInput>& channels,
                                     const RunUpOptions& options);

// The same for a measurement of the archive: its first marker channel is the tachometer, its regular
// channels holding time signals are converted. Empty record when there is no marker or no signal.
archive::RazgonRecord RunUpFromMeasurement(archive::TZamerDBLevel& measurement,
                                           const RunUpOptions& options = {});

}  // namespace velmar::analysis
