#include "analysis/kernels/FftKernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "analysis/kernels/Fft.hpp"
#include "analysis/kernels/FftTestSupport.hpp"
#include "analysis/kernels/LineKernels.hpp"
#include "analysis/kernels/TrigTables.hpp"

namespace velmar::analysis {
namespace {

using testing::FftwDft;
using testing::RandomSignal;
using testing::RelativeError;
using testing::Tolerance;

struct KernelBuild {
    std::string name;
    const detail::FftKernels* kernels;
};

// Every build of the loops this machine can run, not only the one it would pick.
std::vector<KernelBuild> RunnableBuilds() {
    std::vector<KernelBuild> builds{{"baseline", &detail::GenericFftKernels()}};
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        builds.push_back({"avx2", &detail::Avx2FftKernels()});
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        builds.push_back({"avx512", &detail::Avx512FftKernels()});
    }
#endif
    return builds;
}

TEST(FftKernels, everyBuildMatchesFftwOnAllPowerOfTwoRoutes) {
    for (const KernelBuild& build : RunnableBuilds()) {
        const detail::ScopedFftKernels use(*build.kernels);
        // 32: one short transform; 64, 2^13: two passes; 512 and 1,024: two passes built for their sizes;
        // 2^17: odd exponent, narrower groups.
        for (const std::size_t n : {32u, 64u, 512u, 1024u, 8192u, 131072u}) {
            const std::vector<Complex> x = RandomSignal(n, n);
            const FftPlan plan(n);
            std::vector<Complex> forward = x, backward = x;
            plan.Forward(forward.data());
            plan.Backward(backward.data());
            EXPECT_LT(RelativeError(forward, FftwDft(x, +1)), Tolerance(n)) << build.name << " n=" << n;
            EXPECT_LT(RelativeError(backward, FftwDft(x, -1)), Tolerance(n)) << build.name << " n=" << n;
        }
    }
}

// From 2048 values on, pass 2 groups the rows by where the output's cache lines start, so the result must
// not depend on that: the data at each 16-byte place within a line give the very same bits as at the start
// of a line, and those match FFTW. Forward and backward, and the real transform's output likewise, below
// the grouping (1,024), with it (2,048; 2^15 and 2^16, which take their rotations from the block roots) and
// for a long transform (2^17).
TEST(FftKernels, everyBuildGivesTheSameBitsWhereverTheDataStartsInACacheLine) {
    for (const KernelBuild& build : RunnableBuilds()) {
        const detail::ScopedFftKernels use(*build.kernels);
        for (const std::size_t n : {1024u, 2048u, 32768u, 65536u, 131072u}) {
            const std::vector<Complex> x = RandomSignal(n, 11);
            const FftPlan plan(n);
            // Room to place n + 1 values at any of the four places after the first cache line boundary.
            std::vector<Complex> buffer(n + 8);
            const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
            const std::size_t toLine = ((64 - address % 64) % 64) / sizeof(Complex);
            std::vector<Complex> forwardAtLine, backwardAtLine, realAtLine;
            std::vector<double> samples(2 * n);
            for (std::size_t i = 0; i < n; ++i) {
                samples[2 * i] = x[i].real();
                samples[2 * i + 1] = x[i].imag();
            }
            for (std::size_t place = 0; place < 4; ++place) {
                Complex* at = buffer.data() + toLine + place;
                std::copy(x.begin(), x.end(), at);
                plan.Forward(at);
                const std::vector<Complex> forward(at, at + n);
                std::copy(x.begin(), x.end(), at);
                plan.Backward(at);
                const std::vector<Complex> backward(at, at + n);
                ASSERT_TRUE(RealFft(samples, std::span<Complex>(at, n + 1)));
                const std::vector<Complex> real(at, at + n + 1);
                if (place == 0) {
                    forwardAtLine = forward;
                    backwardAtLine = backward;
                    realAtLine = real;
                    EXPECT_LT(RelativeError(forward, FftwDft(x, +1)), Tolerance(n))
                        << build.name << " n=" << n;
                    EXPECT_LT(RelativeError(backward, FftwDft(x, -1)), Tolerance(n))
                        << build.name << " n=" << n;
                    continue;
                }
                const auto bytes = [](const std::vector<Complex>& v) { return v.size() * sizeof(Complex); };
                EXPECT_EQ(std::memcmp(forward.data(), forwardAtLine.data(), bytes(forward)), 0)
                    << build.name << " n=" << n << " place " << place;
                EXPECT_EQ(std::memcmp(backward.data(), backwardAtLine.data(), bytes(backward)), 0)
                    << build.name << " n=" << n << " place " << place;
                EXPECT_EQ(std::memcmp(real.data(), realAtLine.data(), bytes(real)), 0)
                    << build.name << " n=" << n << " place " << place;
            }
        }
    }
}

// Every route of the real transform: a short single transform (16), a length that is no power of two (40),
// the half lengths split 8 × 8 (128) and 8 × 64 (1,024, built with its sizes known), one in the middle
// (4,096), the two whose rotations come from the table of block roots (2^16, 2^17) and a long one (2^18).
TEST(FftKernels, everyBuildGivesTheRealSpectrum) {
    for (const KernelBuild& build : RunnableBuilds()) {
        const detail::ScopedFftKernels use(*build.kernels);
        for (const std::size_t n : {16u, 40u, 128u, 1024u, 4096u, 65536u, 1u << 17, 1u << 18}) {
            const std::vector<Complex> c = RandomSignal(n, 3);
            std::vector<double> x(n);
            std::vector<Complex> asComplex(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = c[i].real();
                asComplex[i] = Complex(x[i], 0.0);
            }
            std::vector<Complex> got(n / 2 + 1);
            ASSERT_TRUE(RealFft(x, got));
            std::vector<Complex> want = FftwDft(asComplex, +1);
            want.resize(n / 2 + 1);
            EXPECT_LT(RelativeError(got, want), Tolerance(n)) << build.name << " n=" << n;
        }
    }
}

// The window weighed in as the transform reads the samples gives the very bits of the window applied first:
// on the long route (weights in pass 1's gather, runs crossing the table's blocks and the middle), the short
// one, a half length that is no power of two, and a window that reaches zero at the ends.
TEST(FftKernels, everyBuildWeighsTheWindowInAsTheSeparateWindowDoes) {
    for (const KernelBuild& build : RunnableBuilds()) {
        const detail::ScopedFftKernels use(*build.kernels);
        for (const std::size_t n :
             {std::size_t{1} << 18, std::size_t{1} << 10, std::size_t{40}, std::size_t{2}}) {
            for (const double a : {0.54, 0.5}) {
                const std::vector<Complex> c = RandomSignal(n, 11);
                std::vector<double> x(n);
                for (std::size_t i = 0; i < n; ++i) {
                    x[i] = c[i].real();
                }
                const detail::RootTable roots(n - 1);
                SampleWindow window;
                window.a = a;
                window.b = 1.0 - a;
                window.high = reinterpret_cast<const double*>(roots.High());
                window.low = reinterpret_cast<const double*>(roots.Low());
                window.block = detail::RootTable::kBlock;

                std::vector<double> weighted(n);
                detail::SymmetricWindow(x.data(), n, window.a, window.b, window.high, window.low,
                                        weighted.data());
                std::vector<Complex> want(n / 2 + 1);
                ASSERT_TRUE(RealFft(weighted, want));
                std::vector<Complex> got(n / 2 + 1);
                ASSERT_TRUE(RealFft(x, got, window));
                EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(Complex)), 0)
                    << build.name << " n=" << n << " a=" << a;
            }
        }
    }
    // An odd count, or too short an output, is refused and nothing is written.
    const std::vector<double> odd(5, 1.0);
    const detail::RootTable roots(4);
    SampleWindow window{0.5, 0.5, reinterpret_cast<const double*>(roots.High()),
                        reinterpret_cast<const double*>(roots.Low()), detail::RootTable::kBlock};
    std::vector<Complex> out(3, Complex(7.0, 7.0));
    EXPECT_FALSE(RealFft(odd, out, window));
    const std::vector<double> even(8, 1.0);
    std::vector<Complex> shortOut(4, Complex(7.0, 7.0));
    EXPECT_FALSE(RealFft(even, shortOut, window));
    for (const Complex& v : out) {
        EXPECT_EQ(v, Complex(7.0, 7.0));
    }
    for (const Complex& v : shortOut) {
        EXPECT_EQ(v, Complex(7.0, 7.0));
    }
}

}  // namespace
}  // namespace velmar::analysis
