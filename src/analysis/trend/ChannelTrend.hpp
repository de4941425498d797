#pragma once
// The history of one channel of a machine: the channel's RMS value in every measurement against the
// measurement's moment, with the colour state it earns against the passport's limits for its measuring
// point (passport value 200 + point: three six-byte reals a, b, c; green below b, yellow below c, red from
// c on). Optionally the power in a frequency band, through the transform engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmar::archive {
class TAgregatDBLevel;
class TZamerDBLevel;
}  // namespace velmar::archive

namespace velmar::analysis {

struct TrendLimits {
    double a = 0;  // "good" level, drawn as the lowest line
    double b = 0;  // yellow from here
    double c = 0;  // red from here
    bool Present() const noexcept { return a > 0 || b > 0 || c > 0; }
};

// 0 green, 3 yellow, 6 red; 0 when there are no limits.
int LimitState(const TrendLimits& limits, double value);

// The limits of the point channel `channel` is measured at; none when the machine does not map the channel
// or its passport holds no such value.
TrendLimits PassportLimits(const archive::TAgregatDBLevel& machine, int channel);

struct TrendPoint {
    double moment = 0;  // day count
    double rms = 0;
    std::optional<double> bandPower;  // when a band was asked for and could be computed
    int state = 0;                    // by the limits; without them the measurement's stored state
    std::string measurement;          // its name in the tree
};

struct TrendBand {
    double low = 0;  // Hz
    double high = 0;
};

struct ChannelTrendResult {
    int channel = 0;
    std::string name;  // the machine's name of the channel
    std::uint32_t quantity = 0;
    TrendLimits limits;
    std::vector<TrendPoint> points;  // oldest first
};

// Every measurement of the machine that holds the channel, oldest first. With a band, the power in it of
// the channel's velocity spectrum (kind 256 by the engine), released again at once.
ChannelTrendResult ChannelTrend(archive::TAgregatDBLevel& machine, int channel,
                                const std::optional<TrendBand>& band = std::nullopt);

}  // namespace velmar::analysis
