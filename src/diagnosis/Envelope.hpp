#pragma once
// The envelope of an acceleration signal in a band above the running harmonics, where the impacts of a
// damaged bearing ring the structure: the magnitude of the analytic signal of that band. Its spectrum (the
// engine's envelope spectrum) shows the rate of the impacts.

#include <optional>

#include "analysis/engine/Series.hpp"

namespace velmar::diagnosis {

struct EnvelopeBand {
    double low = 0;  // Hz
    double high = 0;
};

// The band demodulated for a signal sampled every `step` seconds of a machine turning at `runningHz`
// (0 unknown): from 1 kHz (or 12 orders, when higher) to the top of the analysis band; from half of that
// top when the signal is too slow for it; an empty band when that would start below 500 Hz or 8 orders.
EnvelopeBand DemodulationBand(double step, double runningHz) noexcept;

// The envelope (kind envelope, the signal's quantity) of `signal` in `band`; nothing when the signal is not
// one, is too short or the band holds no line.
std::optional<analysis::Series> BandEnvelope(const analysis::Series& signal, const EnvelopeBand& band);

}  // namespace velmar::diagnosis
