/*
 * Turns a visible range of signal values into blocks of 16-bit samples for sound output. Start
 * positions a PlaybackFeeder on a view, and each Fill writes up to one block at a speed index and
 * reports how many samples it wrote and the cursor position; zero samples ends the playback.
 * PointDuration scales the view's step by the speed index and VolumeOf maps a volume index to a
 * level. CheckPlayable tells up front why a view cannot be played, and BlockedPcmStream serves
 * byte reads of any size by asking its callback for whole blocks only.
 */
#include "ui/playback/PlaybackFeeder.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace velmar::ui::playback {
namespace {

// A point step equal to one output sample at real-time speed, as the second test shows.
constexpr double k8kHz = 1.0 / 8000.0;

// Values 1..n, so each sample shows which point it came from.
std::vector<double> Ramp(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 1.0);
    return v;
}

// `last` of 0 or less means up to the end of the values; `first` defaults to 1.
PlaybackView ViewOf(const std::vector<double>& values, double step, double peak, int first = 1,
                    int last = 0) {
    return {values, step, peak, first, last > 0 ? last : static_cast<int>(values.size())};
}

std::vector<std::int16_t> Play(PlaybackFeeder& feeder, const PlaybackView& view, int speed, bool loop,
                               std::size_t* written = nullptr) {
    // Prefilled with -7, so a sample Fill does not write would stand out before the vector is cut
    // to the count Fill reports.
    std::vector<std::int16_t> out(kBlockSamples, std::int16_t{-7});
    const FillResult r = feeder.Fill(view, speed, loop, out);
    if (written != nullptr) {
        *written = r.samples;
    }
    out.resize(r.samples);
    return out;
}

TEST(PlaybackFeeder, SpeedTable_durationsAndVolumes) {
    const double s = 0.001;
    // Speeds 0..6 multiply the step by 10, 4, 2, 1, 0.5, 0.25 and 0.1; speed 3 keeps it, and
    // indices outside the table also keep it.
    const double expected[] = {0.01, 0.004, 0.002, 0.001, 0.0005, 0.00025, 0.0001};
    for (int i = 0; i < kSpeedCount; ++i) {
        EXPECT_DOUBLE_EQ(PointDuration(s, i), expected[i]) << "speed " << i;
    }
    EXPECT_DOUBLE_EQ(PointDuration(s, 7), s);
    EXPECT_DOUBLE_EQ(PointDuration(s, -1), s);
    // Volume indices 0, 2 and 4 give 0, 0.5 and 1.
    EXPECT_EQ(VolumeOf(0), 0.0);
    EXPECT_EQ(VolumeOf(2), 0.5);
    EXPECT_EQ(VolumeOf(4), 1.0);
    // An index out of the table leaves the player's volume alone.
    EXPECT_FALSE(VolumeOf(5).has_value());
    EXPECT_FALSE(VolumeOf(-1).has_value());
}

TEST(PlaybackFeeder, RealTime8kHz_eachPointOneSampleFirstSkippedLastNeverPlayed) {
    const std::vector<double> v = Ramp(10);
    // With peak 10 the gain is 32767 / 10, so point i plays as ToSample(3276.7 * i).
    const PlaybackView view = ViewOf(v, k8kHz, 10.0);
    PlaybackFeeder feeder;
    feeder.Start(view);
    const auto out = Play(feeder, view, kRealTimeSpeed, false);
    // The position advances before it is read: point 1 is not heard at this rate, point 10 never.
    std::vector<std::int16_t> expected;
    for (int i = 2; i <= 9; ++i) {
        expected.push_back(ToSample(32767.0 / 10.0 * i));
    }
    EXPECT_EQ(out, expected);
    std::size_t n = 99;
    Play(feeder, view, kRealTimeSpeed, false, &n);
    EXPECT_EQ(n, 0u) << "the request after the end ends the playback";
}

// A peak of 32767 gives gain 1, so each expected sample equals its point's value.
TEST(PlaybackFeeder, SlowerSpeeds_repeatPointsFirstOneShort) {
    const std::vector<double> v = Ramp(6);
    const PlaybackView view = ViewOf(v, k8kHz, 32767.0);
    struct Case {
        int speed;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {2, {1, 2, 2, 3, 3, 4, 4, 5, 5}},  // /2: two samples a point, the first one short
        {1, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}},  // /4
    };
    for (const Case& c : cases) {
        PlaybackFeeder feeder;
        feeder.Start(view);
        EXPECT_EQ(Play(feeder, view, c.speed, false), c.expected) << "speed " << c.speed;
    }
}

// Odd points are negative and even ones positive, so each sample's sign shows which point of its
// group it carries.
TEST(PlaybackFeeder, FasterThanOutput_carriesSignedLargestMagnitude) {
    // 25.6 kHz at x1: a point lasts 0.3125 output samples, so samples cover points 2-5, 6-8, 9-11, 12-14,
    // 15-17, then the pattern repeats every 16 points.
    std::vector<double> v(40);
    for (int i = 1; i <= 40; ++i) {
        v[static_cast<std::size_t>(i - 1)] = (i % 2 ? -1.0 : 1.0) * i;
    }
    const PlaybackView view = ViewOf(v, 1.0 / 25600.0, 32767.0);
    PlaybackFeeder feeder;
    feeder.Start(view);
    std::size_t n = 0;
    const auto out = Play(feeder, view, kRealTimeSpeed, false, &n);
    // All of it is a full block, even though the points run out after 12 samples.
    ASSERT_EQ(n, kBlockSamples) << "the end is padded with silence";
    const std::vector<std::int16_t> head(out.begin(), out.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::int16_t>{-5, 8, -11, 14, -17, -21, 24, -27, 30, -33}));
    // Points 34 .. 39 remain; 40 ends it: 34-37, 38-39, then silence.
    EXPECT_EQ(out[10], -37);
    EXPECT_EQ(out[11], -39);
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out.back(), 0);
    Play(feeder, view, kRealTimeSpeed, false, &n);
    EXPECT_EQ(n, 0u);
}

TEST(PlaybackFeeder, Loop_restartsAtFirstVisibleAndNeverEnds) {
    const std::vector<double> v = Ramp(8);
    // The visible range is 2..5: 3 and 4 play, then playback returns to 2; point 5 never plays.
    const PlaybackView view = ViewOf(v, k8kHz, 32767.0, 2, 5);
    PlaybackFeeder feeder;
    feeder.Start(view);
    std::size_t n = 0;
    auto out = Play(feeder, view, kRealTimeSpeed, true, &n);
    ASSERT_EQ(n, kBlockSamples);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 7),
              (std::vector<std::int16_t>{3, 4, 2, 3, 4, 2, 3}));
    // A looping playback keeps filling whole blocks.
    for (int block = 0; block < 5; ++block) {
        Play(feeder, view, kRealTimeSpeed, true, &n);
        EXPECT_EQ(n, kBlockSamples);
    }
    // Looping with many points per sample over a range shorter than one sample still ends each sample.
    const PlaybackView fast = ViewOf(v, 1e-6, 32767.0, 2, 5);
    PlaybackFeeder f2;
    f2.Start(fast);
    out = Play(f2, fast, 6, true, &n);
    EXPECT_EQ(n, kBlockSamples);
    EXPECT_EQ(out[0], 4);
}

TEST(PlaybackFeeder, Gain_saturatesInsteadOfWrapping) {
    const std::vector<double> v = {0, 0.5, 2.0, -3.0, 1.0, 0};
    // The stored peak is smaller than the real largest value (a stale header).
    const PlaybackView view = ViewOf(v, k8kHz, 1.0);
    PlaybackFeeder feeder;
    feeder.Start(view);
    EXPECT_EQ(Play(feeder, view, kRealTimeSpeed, false),
              (std::vector<std::int16_t>{16384, 32767, -32768, 32767}));
    // Without a positive peak the values are played with gain 1; NaN is silence.
    const std::vector<double> w = {0, 12.4, -12.6, NAN, 40000.0, 0};
    for (double peak : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        const PlaybackView raw = ViewOf(w, k8kHz, peak);
        PlaybackFeeder f;
        f.Start(raw);
        // With gain 1, 12.4 rounds to 12, -12.6 to -13, NaN to 0, and 40000 clips to 32767.
        EXPECT_EQ(Play(f, raw, kRealTimeSpeed, false), (std::vector<std::int16_t>{12, -13, 0, 32767}));
    }
}

TEST(PlaybackFeeder, UnplayableViews_refusedWithoutHanging) {
    const std::vector<double> v = Ramp(100);
    struct Case {
        const char* what;
        PlaybackView view;
        int speed;
        PlaybackRefusal refusal;
    };
    // A step that is not a positive finite number is refused as bad; a denormal step at speed 6 is
    // positive but too short to play; a range with first equal to last, one reaching past the
    // data, or no data at all has nothing to play.
    const Case cases[] = {
        {"zero step", ViewOf(v, 0.0, 100.0), 3, PlaybackRefusal::kBadStep},
        {"negative step", ViewOf(v, -1e-3, 100.0), 3, PlaybackRefusal::kBadStep},
        {"NaN step", ViewOf(v, NAN, 100.0), 3, PlaybackRefusal::kBadStep},
        {"infinite step", ViewOf(v, INFINITY, 100.0), 3, PlaybackRefusal::kBadStep},
        {"denormal step", ViewOf(v, 1e-310, 100.0), 6, PlaybackRefusal::kStepTooShort},
        {"no range", ViewOf(v, k8kHz, 100.0, 5, 5), 3, PlaybackRefusal::kNoData},
        {"range past the data", ViewOf(v, k8kHz, 100.0, 1, 101), 3, PlaybackRefusal::kNoData},
        {"no data", PlaybackView{{}, k8kHz, 1.0, 1, 0}, 3, PlaybackRefusal::kNoData},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPlayable(c.view, c.speed), c.refusal) << c.what;
        PlaybackFeeder feeder;
        feeder.Start(c.view);
        std::size_t n = 99;
        // Looping is on, so a refused view must make Fill return zero rather than loop forever.
        Play(feeder, c.view, c.speed, true, &n);
        EXPECT_EQ(n, 0u) << c.what;
    }
    EXPECT_EQ(CheckPlayable(ViewOf(v, k8kHz, 1.0), 3), PlaybackRefusal::kNone);
}

TEST(PlaybackFeeder, CursorAndZoom_followTheBlocks) {
    const std::vector<double> v(20000, 1.0);
    PlaybackView view = ViewOf(v, k8kHz, 1.0, 1, 20000);
    PlaybackFeeder feeder;
    feeder.Start(view);
    std::vector<std::int16_t> out(kBlockSamples);
    // The cursor is the position at the start of the block: each real-time block of 4000 samples
    // moves it by 4000 points.
    EXPECT_EQ(feeder.Fill(view, 3, false, out).cursor, 1);
    EXPECT_EQ(feeder.Fill(view, 3, false, out).cursor, 4001);
    // Zoomed while playing: the next block plays the new range, from the position when it lies inside, from
    // the range's start when the range now lies after it; a range that ends before it ends the playback.
    view.first = 5000;
    view.last = 9000;
    FillResult r = feeder.Fill(view, 3, false, out);
    EXPECT_EQ(r.cursor, 8001);
    // The new range 5000..9000 holds the position 8001, so playback goes on from it: points
    // 8002..8999 make 998 samples.
    EXPECT_EQ(r.samples, 998u);
    view.first = 12000;
    view.last = 13000;
    r = feeder.Fill(view, 3, false, out);
    // The range now lies after the position, so it restarts at 12000: points 12001..12999 make 999
    // samples.
    EXPECT_EQ(r.cursor, 12000);
    EXPECT_EQ(r.samples, 999u);
    view.first = 100;
    view.last = 200;
    // The range 100..200 ends before the position, so the playback ends.
    EXPECT_EQ(feeder.Fill(view, 3, false, out).samples, 0u);
}

TEST(BlockedPcmStream, AnyReadSizes_askTheFeederForWholeBlocks) {
    std::vector<std::size_t> asked;
    int blocks = 0;
    // Full blocks hold `blocks * 4000 + i`, so each sample shows its place in the stream; the
    // fourth request fills only 10 samples, counting down from -1.
    BlockedPcmStream stream([&](std::span<std::int16_t> out) {
        asked.push_back(out.size());
        if (blocks == 3) {
            for (std::size_t i = 0; i < 10; ++i) {
                out[i] = static_cast<std::int16_t>(-1 - static_cast<int>(i));
            }
            return std::size_t{10};
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<std::int16_t>(blocks * 4000 + static_cast<int>(i));
        }
        ++blocks;
        return out.size();
    });
    std::string all;
    // Read sizes include odd byte counts and sizes far beyond a block, so samples and blocks are
    // split across reads.
    const std::size_t sizes[] = {1, 3, 1000, 8000, 7, 16384, 4095};
    // Bounded to 20 rounds, so a stream that never ends cannot hang the test.
    for (int round = 0; round < 20 && !stream.Ended(); ++round) {
        std::string chunk(sizes[static_cast<std::size_t>(round) % std::size(sizes)], '\0');
        chunk.resize(stream.Read(chunk));
        all += chunk;
    }
    for (std::size_t n : asked) {
        EXPECT_EQ(n, kBlockSamples);
    }
    // Three full blocks and the 10-sample short one, two bytes each.
    ASSERT_EQ(all.size(), (3 * 4000 + 10) * 2u);
    auto sampleAt = [&](std::size_t i) {
        // Samples are stored low byte first.
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(all[2 * i]) |
                                         (static_cast<std::uint8_t>(all[2 * i + 1]) << 8));
    };
    EXPECT_EQ(sampleAt(0), 0);
    EXPECT_EQ(sampleAt(4001), 4001);
    EXPECT_EQ(sampleAt(11999), 11999);
    EXPECT_EQ(sampleAt(12000), -1);
    EXPECT_EQ(sampleAt(12009), -10);
    std::string more(100, '\0');
    EXPECT_EQ(stream.Read(more), 0u);
    // After the short block the stream reports its end and asks for no further block.
    EXPECT_EQ(asked.size(), 4u) << "a short block ends the stream";
}

}  // namespace
}  // namespace velmar::ui::playback
