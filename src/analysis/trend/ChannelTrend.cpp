/*
 * Builds one channel's trend by walking a machine's measurement children. Each measurement that
 * holds the channel adds a point with its RMS, a colour state and, when a band is given, a band
 * power read from a temporary transform. The passport limits are read first and decide how every
 * point's state is chosen. At the end the points are sorted by moment.
 */
#include "analysis/trend/ChannelTrend.hpp"

#include <algorithm>
#include <cmath>

#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/TransformParams.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Real48.hpp"

namespace velmar::analysis {

namespace {

constexpr int kLimitValueBase = 200;
// Three six-byte reals; a value of any other length is treated as absent.
constexpr int kLimitValueLength = 18;

}  // namespace

int LimitState(const TrendLimits& limits, double value) {
    // The checks run in order: with a = 1, b = 2 and c = 4, a value of 1.5 gives 0, 3 gives 3 and
    // 5 gives 6.
    if (limits.a > 0 && value < limits.b) {
        return 0;
    }
    if (limits.b > 0 && value < limits.c) {
        return 3;
    }
    if (limits.c > 0 && value >= limits.c) {
        return 6;
    }
    return 0;
}

TrendLimits PassportLimits(const archive::TAgregatDBLevel& machine, int channel) {
    TrendLimits limits;
    int point = 0;
    int direction = 0;
    const archive::TPspDBLevel* passport = machine.Passport();
    if (passport == nullptr || !machine.ChannelToPointDirection(channel, point, direction) || point <= 0) {
        return limits;
    }
    archive::TPspDBLevel::ValueBuffer value;
    if (passport->PassportValue(kLimitValueBase + point, value) != kLimitValueLength) {
        return limits;
    }
    const auto real = [&](std::size_t at) {
        // A non-finite real counts as 0, the same as a limit that is not set.
        const double v = common::Real48ToDouble(value.data() + at);
        return std::isfinite(v) ? v : 0.0;
    };
    limits.a = real(0);
    limits.b = real(6);
    limits.c = real(12);
    return limits;
}

ChannelTrendResult ChannelTrend(archive::TAgregatDBLevel& machine, int channel,
                                const std::optional<TrendBand>& band) {
    ChannelTrendResult result;
    result.channel = channel;
    result.name = machine.GetChannelName(channel, 13);
    // If every limit is zero, each point falls back to the measurement's stored state, and a
    // negative stored state becomes 0.
    result.limits = PassportLimits(machine, channel);
    machine.EnsureChildren();
    for (int i = 0; i < machine.ChildCount(); ++i) {
        auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(machine.ChildAt(i));
        if (measurement == nullptr) {
            continue;
        }
        archive::TNaprPreobrDBLevel* direction = measurement->FindChannel(channel);
        if (direction == nullptr) {
            continue;
        }
        TrendPoint point;
        point.moment = measurement->GetDateTime();
        point.rms = direction->Rms();
        // Without limits the measurement's own colour stands for the channel.
        point.state = result.limits.Present() ? LimitState(result.limits, point.rms)
                                              : std::max(0, static_cast<int>(measurement->GetState()));
        point.measurement = measurement->GetName();
        if (result.quantity == 0) {
            // The quantity comes from the first measurement that holds the channel; later ones are
            // not compared with it.
            result.quantity = static_cast<std::uint32_t>(direction->Header().Quantity);
        }
        // An empty or inverted band is ignored, and the points then carry no band power.
        if (band && band->high > band->low) {
            archive::TransformParams params;
            params.Valid = 1;
            params.TargetKind = common::kKindBandPower;
            params.TargetQuantity = common::kQuantityVelocity;
            params.PowType = 1;  // the user's list: one band
            params.CountFreq = 1;
            params.Bands[0].Low = band->low;
            params.Bands[0].High = band->high;
            archive::TDBLevel* power = nullptr;
            try {
                power = direction->FindOrCreateTransform(params);
            } catch (const std::exception&) {
                power = nullptr;
            }
            if (power != nullptr) {
                // Every line of the band carries the band's value; the one at its middle is read.
                if (power->Header().Count >= 1) {
                    point.bandPower = power->Y(power->IndexOfX((band->low + band->high) / 2, 0));
                }
                // The transform is released right after the read, so none is held from one
                // measurement to the next.
                direction->ReleaseTransform(power);
            }
        }
        result.points.push_back(std::move(point));
    }
    // The sort is stable, so measurements with the same moment keep their child order.
    std::stable_sort(result.points.begin(), result.points.end(),
                     [](const TrendPoint& x, const TrendPoint& y) { return x.moment < y.moment; });
    return result;
}

}  // namespace velmar::analysis
