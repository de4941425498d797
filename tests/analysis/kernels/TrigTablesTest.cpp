// The fast trigonometry of the steps against the library functions, and the per-line loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "analysis/kernels/LineKernels.hpp"
#include "analysis/kernels/PhaseAngle.hpp"
#include "analysis/kernels/TrigTables.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::analysis::detail {
namespace {

// Angles compared round the circle.
double AngleGap(double a, double b, double turn) {
    double d = std::fmod(std::fabs(a - b), turn);
    return std::min(d, turn - d);
}

TEST(Atan2, agreesWithTheLibraryToAboutAnUlpEverywhere) {
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double y = std::ldexp(mantissa(rng), exponent(rng) / (i % 3 == 0 ? 1 : 50));
        const double x = std::ldexp(mantissa(rng), exponent(rng) / (i % 3 == 0 ? 1 : 50));
        const double want = std::atan2(y, x);
        worst = std::max(worst, std::fabs(Atan2(y, x) - want) / std::max(std::fabs(want), 1e-300));
    }
    EXPECT_LT(worst, 4e-16);
    // The axes, the diagonals and the octant seams exactly where the reduction switches.
    // clang-format off
    const double seams[][2] = {
        {0, 1}, {1, 0}, {0, -1}, {-1, 0},                            // axes
        {1, 1}, {-1, 1}, {1, -1}, {-1, -1},                          // diagonals
        {0.66, 1}, {std::nextafter(0.66, 1.0), 1}, {1, 0.66},        // where the reduction switches
        {3, 4}, {-4, 3},                                             // elsewhere
    };
    // clang-format on
    for (const auto& p : seams) {
        EXPECT_NEAR(Atan2(p[0], p[1]), std::atan2(p[0], p[1]), 4e-16 * std::numbers::pi)
            << p[0] << " " << p[1];
    }
    EXPECT_EQ(Atan2(0.0, 0.0), 0.0);
}

// The stored phase of a line: 360 − PhaseAngle(re, im), in [0, 360), 0 for 0.
TEST(LinePhase, isThreeSixtyLessThePhaseAngle) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int i = 0; i < 100000; ++i) {
        const double re = u(rng), im = i % 7 == 0 ? 0.0 : u(rng);
        const double got = LinePhase(re, im);
        ASSERT_GE(got, 0.0);
        ASSERT_LT(got, 360.0);
        EXPECT_LT(AngleGap(got, 360.0 - PhaseAngle(re, im), 360.0), 1e-12) << re << " " << im;
    }
    // A component A·sin(2πft − φ) gives X = (A·N/2)·(−sin φ + i·cos φ): the line reads φ.
    for (double phi : {0.0, 30.0, 90.0, 179.0, 180.0, 270.0, 359.5}) {
        const double r = phi * std::numbers::pi / 180.0;
        EXPECT_NEAR(LinePhase(-std::sin(r), std::cos(r)), phi, 1e-12) << phi;
    }
    EXPECT_EQ(LinePhase(0.0, 0.0), 0.0);
    EXPECT_EQ(LinePhase(0.0, 1.0), 0.0);  // not 360
}

TEST(TurnTable, givesTheUnitCircleToFullAccuracy) {
    const TurnTable& turns = TurnTable::Shared();
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double t = u(rng);
        const std::complex<double> z = turns(t);
        const long double angle = 2.0L * std::numbers::pi_v<long double> * t;
        worst = std::max({worst, static_cast<double>(std::fabs(z.real() - std::cos(angle))),
                          static_cast<double>(std::fabs(z.imag() - std::sin(angle)))});
    }
    EXPECT_LT(worst, 1e-15);  // a few units in the last place
}

TEST(RootTable, givesTheRootsOfUnityOfAnyOrder) {
    for (std::size_t d : {1u, 3u, 1023u, 1024u, 1025u, 4095u, 100003u}) {
        const RootTable roots(d);
        for (std::size_t q = 0; q < d; q += 1 + d / 500) {
            const long double angle = 2.0L * std::numbers::pi_v<long double> * q / d;
            EXPECT_NEAR(roots(q).real(), static_cast<double>(std::cos(angle)), 1e-15) << d << " " << q;
            EXPECT_NEAR(roots(q).imag(), static_cast<double>(std::sin(angle)), 1e-15) << d << " " << q;
            EXPECT_EQ(roots.Cos(q), roots(q).real());
        }
    }
}

// The fraction of a huge product stays exact: k·a for k up to 2^42 loses nothing. The reference forms
// hi·k in 128-bit integers.
TEST(FractionOfProduct, reducesHugeProductsExactly) {
    const TwoDouble a = ExactProduct(0.1, 1.0 / 3.0);
    int exponent = 0;
    const double mantissa = std::frexp(a.hi, &exponent);
    const auto digits = static_cast<std::int64_t>(std::ldexp(mantissa, 53));
    const int shift = 53 - exponent;  // a.hi = digits / 2^shift
    ASSERT_GT(shift, 0);
    ASSERT_LT(shift, 64);
    for (std::int64_t k :
         {std::int64_t{1}, std::int64_t{12345}, std::int64_t{4398046511104}, std::int64_t{1234567890123}}) {
        const unsigned __int128 product =
            static_cast<unsigned __int128>(digits) * static_cast<std::uint64_t>(k);
        const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << shift) - 1;
        long double fraction =
            std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(product & mask)), -shift);
        fraction += static_cast<long double>(a.lo) * k;
        fraction -= std::nearbyintl(fraction);
        // ±0.5 are the same turn (12345·a lands on a half)
        EXPECT_LT(AngleGap(FractionOfProduct(a, static_cast<double>(k)), static_cast<double>(fraction), 1.0),
                  2e-16)
            << k;
    }
}

TEST(LineKernels, turnPhasesWrapsLikeNormalizeAngle) {
    std::vector<double> inside{0.0, 10.0, 269.9, 270.0, 359.99, 180.0};
    std::vector<double> outside = inside;
    outside.push_back(-30.0);  // one stored phase outside a turn takes the careful path for all
    outside.push_back(1000.0);
    for (double turn : {90.0, -90.0}) {
        for (std::vector<double> phases : {inside, outside}) {
            std::vector<double> want;
            for (double p : phases) {
                want.push_back(common::NormalizeAngle(p + turn));
            }
            TurnPhases(phases.data(), phases.size(), turn);
            for (std::size_t i = 0; i < phases.size(); ++i) {
                EXPECT_NEAR(phases[i], want[i], 1e-12) << i << " " << turn;
                EXPECT_LT(phases[i], 360.0);
                EXPECT_GE(phases[i], 0.0);
            }
        }
    }
    // Just below 90 turned back by 90 is a tiny negative angle, and that plus 360 rounds to 360 itself.
    std::vector<double> tiny{90.0 - 1e-14};
    TurnPhases(tiny.data(), 1, -90.0);
    EXPECT_EQ(tiny[0], 0.0);
}

// A spectrum of many lines is turned in cache-sized pieces: a stray phase deep inside the run, or in the
// short piece at its end, must be brought back as well as the ordinary ones around it.
TEST(LineKernels, turnPhasesWrapsEveryLineOfALongRun) {
    for (const std::size_t stray :
         {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{2500}, std::size_t{3070}}) {
        std::vector<double> phases(3071);
        for (std::size_t i = 0; i < phases.size(); ++i) {
            phases[i] = std::fmod(static_cast<double>(i) * 7.3, 360.0);
        }
        phases[stray] = -725.0;
        std::vector<double> want;
        for (double p : phases) {
            want.push_back(common::NormalizeAngle(p + 90.0));
        }
        TurnPhases(phases.data(), phases.size(), 90.0);
        for (std::size_t i = 0; i < phases.size(); ++i) {
            ASSERT_NEAR(phases[i], want[i], 1e-12) << "stray at " << stray << ", line " << i;
        }
    }
}

// The largest magnitude wherever it sits in the run and whatever the length, with NaNs passed over.
TEST(LineKernels, largestMagnitudeFindsThePeakAndPassesOverNaNs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::size_t n : {1u, 7u, 8u, 9u, 17u, 33u}) {
        for (std::size_t at = 0; at < n; ++at) {
            std::vector<double> y(n);
            for (std::size_t i = 0; i < n; ++i) {
                y[i] = i % 2 == 0 ? 0.5 : -0.75;
            }
            y[at] = -100.0;
            if (const std::size_t nanAt = (at + 3) % n; nanAt != at) {
                y[nanAt] = nan;
            }
            EXPECT_EQ(LargestMagnitude(y.data(), n), 100.0) << "n=" << n << " at " << at;
        }
    }
    EXPECT_EQ(LargestMagnitude(nullptr, 0), 0.0);
    const std::vector<double> onlyNaNs(12, nan);
    EXPECT_EQ(LargestMagnitude(onlyNaNs.data(), onlyNaNs.size()), 0.0);
    const std::vector<double> zeros{-0.0, 0.0, -0.0};
    EXPECT_EQ(LargestMagnitude(zeros.data(), zeros.size()), 0.0);
    EXPECT_FALSE(std::signbit(LargestMagnitude(zeros.data(), zeros.size())));
}

TEST(LineKernels, frequencyScalingZeroesTheLowLinesAndZeroHertz) {
    std::vector<double> y(8, 2.0);
    DivideByFrequency(y.data(), y.size(), 0.0, 5.0, 10.0, 2);
    EXPECT_EQ(y[0], 0.0);
    EXPECT_EQ(y[1], 0.0);
    EXPECT_DOUBLE_EQ(y[2], 2.0 * 10.0 / 10.0);
    EXPECT_DOUBLE_EQ(y[7], 2.0 * 10.0 / 35.0);
    std::vector<double> z(4, 3.0);
    MultiplyByFrequency(z.data(), z.size(), 1.0, 2.0, 0.5);
    EXPECT_DOUBLE_EQ(z[3], 3.0 * 0.5 * 7.0);
    std::vector<double> values(3), phases(3);
    const double complexes[] = {3.0, 4.0, 0.0, -2.0, 0.0, 0.0};
    MagnitudesAndPhases(complexes, 3, 2.0, values.data(), phases.data());
    EXPECT_DOUBLE_EQ(values[0], 10.0);
    EXPECT_DOUBLE_EQ(values[1], 4.0);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_NEAR(phases[1], 180.0, 1e-12);
    EXPECT_EQ(phases[2], 0.0);
}

// The window formed a block of table roots at a time must be, sample for sample, the one formed root by
// root, on both halves and at every block edge, for short and long transforms.
TEST(LineKernels, symmetricWindowIsTheTableWindowBitForBit) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (const std::size_t n : {std::size_t{2}, std::size_t{8}, std::size_t{2048}, std::size_t{2050},
                                std::size_t{4096}, std::size_t{65536}}) {
        std::vector<double> y(n);
        for (double& v : y) {
            v = u(rng);
        }
        const RootTable roots(n - 1);
        for (const auto& [a, b] : {std::pair{0.54, 0.46}, std::pair{0.5, 0.5}}) {
            std::vector<double> out(n, -1.0);
            SymmetricWindow(y.data(), n, a, b, reinterpret_cast<const double*>(roots.High()),
                            reinterpret_cast<const double*>(roots.Low()), out.data());
            for (std::size_t j = 0; j < n / 2; ++j) {
                const double w = a - b * roots.Cos(j);
                ASSERT_EQ(out[j], w * y[j]) << "n=" << n << " j=" << j;
                ASSERT_EQ(out[n - 1 - j], w * y[n - 1 - j]) << "n=" << n << " j=" << n - 1 - j;
            }
        }
    }
}

// Lines made a run at a time, with the integration folded in, must be bit for bit what the separate
// operations give over the whole spectrum: line numbers counted from the run's first line (the zeroed lines
// and 0 Hz fall in the first run or across a run's edge), phases turned the careful way where a NaN is,
// and the largest value that of the values written.
TEST(LineKernels, spectrumLinesInRunsEqualTheSeparateOperations) {
    constexpr std::size_t kLines = 2600;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    std::vector<double> z(2 * kLines);
    for (double& v : z) {
        v = u(rng);
    }
    z[2 * 7] = 0.0;  // a line of nothing: phase 0
    z[2 * 7 + 1] = 0.0;
    z[2 * 1500] = 1e6;  // the peak, past the first run
    z[2 * 2000 + 1] = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool integrate, phases;
        double x0, turn;
        std::size_t zeroed, run;
    };
    for (const Case c :
         {Case{"plain", false, true, 0.0, 0.0, 0, 1024}, Case{"no phases", false, false, 0.0, 0.0, 0, 1024},
          Case{"integrated", true, true, 0.0, 90.0, 20, 1024},
          Case{"zeroed across a run edge", true, true, 0.0, 90.0, 1030, 1024},
          Case{"runs of 7", true, true, 0.0, 90.0, 20, 7},
          Case{"0 Hz inside", true, true, -2.5, -90.0, 3, 1024},
          Case{"envelope", true, false, 0.0, 90.0, 2, 1024}}) {
        SCOPED_TRACE(c.name);
        const double scale = 0.0025, dx = 0.5, factor = 159.15494309189535;
        std::vector<double> wantValues(kLines), wantPhases(kLines);
        MagnitudesAndPhases(z.data(), kLines, scale, wantValues.data(),
                            c.phases ? wantPhases.data() : nullptr);
        if (c.integrate) {
            DivideByFrequency(wantValues.data(), kLines, c.x0, dx, factor, c.zeroed);
            TurnPhases(wantPhases.data(), kLines, c.turn);
        }
        const double wantLargest = LargestMagnitude(wantValues.data(), kLines);

        LineIntegration integration;
        integration.factor = factor;
        integration.x0 = c.x0;
        integration.dx = dx;
        integration.zeroed = c.zeroed;
        integration.turn = c.turn;
        std::vector<double> values(kLines, -1.0), phases(kLines, -1.0);
        double largest = 0.0;
        for (std::size_t first = 0; first < kLines; first += c.run) {
            const std::size_t count = std::min(c.run, kLines - first);
            largest = std::max(
                largest,
                SpectrumLines(z.data() + 2 * first, count, scale, c.integrate ? &integration : nullptr, first,
                              values.data() + first, c.phases ? phases.data() + first : nullptr));
        }
        EXPECT_EQ(largest, wantLargest);
        for (std::size_t i = 0; i < kLines; ++i) {
            ASSERT_EQ(std::memcmp(&values[i], &wantValues[i], sizeof(double)), 0) << "value " << i;
            if (c.phases) {
                ASSERT_EQ(std::memcmp(&phases[i], &wantPhases[i], sizeof(double)), 0) << "phase " << i;
            }
        }
    }
}

}  // namespace
}  // namespace velmar::analysis::detail
