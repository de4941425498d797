#include "ui/playback/PlaybackFeeder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velmar::ui::playback {

namespace {

constexpr std::array<double, kSpeedCount> kDurationFactor = {10.0, 4.0, 2.0, 1.0, 0.5, 0.25, 0.1};

// Points whose duration equals one output sample up to rounding (a step stored as a six-byte real) must
// still take exactly one sample each, or a real-time 8 kHz signal would now and then sound a point twice.
constexpr double kTimeTolerance = 1e-9;

double Gain(double peak) {
    return (std::isfinite(peak) && peak > 0) ? 32767.0 / peak : 1.0;
}

}  // namespace

double PointDuration(double step, int speedIndex) {
    if (speedIndex < 0 || speedIndex >= kSpeedCount) {
        return step;
    }
    return step * kDurationFactor[static_cast<std::size_t>(speedIndex)];
}

std::optional<double> VolumeOf(int volumeIndex) {
    if (volumeIndex < 0 || volumeIndex >= kVolumeCount) {
        return std::nullopt;
    }
    return volumeIndex * 0.25;
}

std::int16_t ToSample(double scaled) {
    if (std::isnan(scaled)) {
        return 0;
    }
    const double r = std::nearbyint(scaled);
    if (r >= 32767.0) {
        return 32767;
    }
    if (r <= -32768.0) {
        return -32768;
    }
    return static_cast<std::int16_t>(r);
}

PlaybackRefusal CheckPlayable(const PlaybackView& view, int speedIndex) {
    const int count =
        static_cast<int>(std::min<std::size_t>(view.values.size(), std::numeric_limits<int>::max()));
    if (count < 2 || view.first < 1 || view.last > count || view.last <= view.first) {
        return PlaybackRefusal::kNoData;
    }
    if (!std::isfinite(view.step) || view.step <= 0) {
        return PlaybackRefusal::kBadStep;
    }
    const double samplesPerPoint = PointDuration(view.step, speedIndex) / kOutputStep;
    if (!std::isfinite(samplesPerPoint) || samplesPerPoint <= 0) {
        return PlaybackRefusal::kBadStep;
    }
    if (1.0 / samplesPerPoint > kMaxPointsPerSample) {
        return PlaybackRefusal::kStepTooShort;
    }
    return PlaybackRefusal::kNone;
}

void PlaybackFeeder::Start(const PlaybackView& view) {
    position_ = view.first;
}

FillResult PlaybackFeeder::Fill(const PlaybackView& view, int speedIndex, bool loop,
                                std::span<std::int16_t> out) {
    FillResult result;
    if (CheckPlayable(view, speedIndex) != PlaybackRefusal::kNone) {
        return result;
    }
    const int first = view.first;
    const int last = view.last;
    int& p = position_;
    if (p >= last && !loop) {
        return result;
    }
    // A zoom may have moved the range past the position (or, looping, before it): play on from its start.
    if (p < first || p >= last) {
        p = first;
    }
    result.cursor = p;

    const double gain = Gain(view.peak);
    auto value = [&](int i) { return view.values[static_cast<std::size_t>(i - 1)]; };
    // Time is counted in output samples: one output sample is 1, one point lasts `e`.
    const double e = PointDuration(view.step, speedIndex) / kOutputStep;
    double t = 0;
    std::size_t n = 0;

    if (e >= 1.0 - kTimeTolerance) {
        for (; n < out.size(); ++n) {
            t += 1.0;
            if (t >= e * (1.0 - kTimeTolerance)) {
                const double q = t / e;
                t = (q - std::floor(q)) * e;
                if (t >= e * (1.0 - kTimeTolerance)) {
                    t = 0;
                }
                ++p;
                if (p >= last) {
                    if (!loop) {
                        break;
                    }
                    p = first;
                }
            }
            out[n] = ToSample(gain * value(p));
        }
        result.samples = n;
        return result;
    }

    // Several points per output sample: each sample carries the signed value of largest magnitude among the
    // points it covers. Once the end is reached (not looping) the rest of the block is silence, and the next
    // request ends the playback.
    bool ended = false;
    const int rangePoints = last - first;
    for (; n < out.size(); ++n) {
        double b = 0;
        int looked = 0;
        while (!ended && t < 1.0) {
            ++p;
            if (p >= last) {
                if (!loop) {
                    ended = true;
                    break;
                }
                p = first;
            }
            const double v = value(p);
            if (std::fabs(v) > std::fabs(b)) {
                b = v;
            }
            t += e;
            // Looping over a range shorter than one output sample: once every point was seen, the
            // sample's value cannot change any more.
            if (++looked > rangePoints) {
                t = std::max(t, 1.0);
            }
        }
        t -= std::floor(t);
        out[n] = ended && b == 0 ? std::int16_t{0} : ToSample(gain * b);
    }
    result.samples = n;
    return result;
}

BlockedPcmStream::BlockedPcmStream(BlockSource source) : source_(std::move(source)) {}

void BlockedPcmStream::Reset() {
    bytes_.clear();
    offset_ = 0;
    ended_ = false;
}

bool BlockedPcmStream::Refill() {
    if (ended_) {
        return false;
    }
    std::vector<std::int16_t> block(kBlockSamples);
    const std::size_t n = std::min(source_(block), block.size());
    if (n < block.size()) {
        ended_ = true;
    }
    bytes_.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const auto u = static_cast<std::uint16_t>(block[i]);
        bytes_[2 * i] = static_cast<char>(u & 0xFF);
        bytes_[2 * i + 1] = static_cast<char>(u >> 8);
    }
    offset_ = 0;
    return n > 0;
}

std::size_t BlockedPcmStream::Read(std::span<char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (offset_ >= bytes_.size() && !Refill()) {
            break;
        }
        const std::size_t take = std::min(out.size() - done, bytes_.size() - offset_);
        std::copy_n(bytes_.data() + offset_, take, out.data() + done);
        offset_ += take;
        done += take;
    }
    return done;
}

}  // namespace velmar::ui::playback
