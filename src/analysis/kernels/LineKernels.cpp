#include "analysis/kernels/LineKernels.hpp"

#include <cmath>
#include <cstdint>

#include "analysis/kernels/TrigTables.hpp"

namespace velmar::analysis::detail {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMAR_LINE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VELMAR_LINE_CLONES
#endif

namespace {

// The loop bodies below are shared by the single operations and by SpectrumLines, so that both give the
// same results bit for bit; they are inlined into each target's clone.

// p + turn brought back into [0, 360) for a phase p in [0, 360) and |turn| < 360: NormalizeAngle(p + turn)
// with a select or two instead of its division; NaN stays NaN.
[[gnu::always_inline]] inline double TurnWithinATurn(double p, double turn) {
    double q = p + turn;
    q = q >= 360.0 ? q - 360.0 : q;
    q = q < 0.0 ? q + 360.0 : q;
    return q >= 360.0 ? 0.0 : q;  // a tiny negative angle plus 360 rounds to 360 itself
}

// Magnitudes, and phases unless `phases` is null. With kTurn each phase is turned as it is made: LinePhase
// gives phases in [0, 360) or NaN, and for those TurnWithinATurn, with a NaN becoming 0 as NormalizeAngle
// makes it, is what TurnPhases does, bit for bit, without a second loop over the phases.
template <bool kTurn = false>
[[gnu::always_inline]] inline void MagnitudesAndPhasesBody(const double* z, std::size_t count, double scale,
                                                           double* values, double* phases,
                                                           double turn = 0.0) {
    if (phases == nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            const double re = z[2 * i], im = z[2 * i + 1];
            values[i] = std::sqrt(re * re + im * im) * scale;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double re = z[2 * i], im = z[2 * i + 1];
        values[i] = std::sqrt(re * re + im * im) * scale;
        if constexpr (kTurn) {
            const double q = TurnWithinATurn(LinePhase(re, im), turn);
            phases[i] = q == q ? q : 0.0;
        } else {
            phases[i] = LinePhase(re, im);
        }
    }
}

[[gnu::always_inline]] inline double LargestMagnitudeBody(const double* y, std::size_t count) {
    // Independent running maxima in vector lanes, so that the loop does not wait on one chain of
    // comparisons. The compiler may not vectorise the comparison itself (a NaN makes the order matter to
    // it), but here it does not: a NaN never wins a comparison, so it is passed over in every lane alike,
    // and all maxima are +0 or more, so the order of the comparisons cannot change the result.
    typedef double V4 __attribute__((vector_size(32)));
    const V4 zero = {0.0, 0.0, 0.0, 0.0};
    V4 m0 = zero, m1 = zero;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        V4 a, b;
        __builtin_memcpy(&a, y + i, sizeof a);
        __builtin_memcpy(&b, y + i + 4, sizeof b);
        a = a < zero ? -a : a;  // a zero of either sign never wins against the +0 the maxima start from
        b = b < zero ? -b : b;
        m0 = m0 < a ? a : m0;
        m1 = m1 < b ? b : m1;
    }
    double largest = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        largest = largest < m0[k] ? m0[k] : largest;
        largest = largest < m1[k] ? m1[k] : largest;
    }
    for (; i < count; ++i) {
        const double a = std::fabs(y[i]);
        largest = largest < a ? a : largest;
    }
    return largest;
}

[[gnu::always_inline]] inline void DivideByFrequencyBody(double* y, std::size_t count, std::size_t first,
                                                         double x0, double dx, double factor,
                                                         std::size_t zeroed) {
    // Line numbers of a spectrum fit in 32 bits, and a 32-bit integer turns into a double in vector lanes
    // where a 64-bit one does not (before AVX-512): the same value either way.
    if (first + count <= std::size_t{INT32_MAX}) {
        const auto base = static_cast<std::int32_t>(first);
        const auto n = static_cast<std::int32_t>(count);
        const auto low = static_cast<std::int32_t>(zeroed < std::size_t{INT32_MAX} ? zeroed : INT32_MAX);
        for (std::int32_t i = 0; i < n; ++i) {
            const double x = x0 + static_cast<double>(base + i) * dx;
            const double v = y[i] * factor / (x != 0.0 ? x : 1.0);
            y[i] = (base + i < low || x == 0.0) ? 0.0 : v;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double x = x0 + static_cast<double>(first + i) * dx;
        const double v = y[i] * factor / (x != 0.0 ? x : 1.0);
        y[i] = (first + i < zeroed || x == 0.0) ? 0.0 : v;
    }
}

// Turns one run of phases that stays in cache.
[[gnu::always_inline]] inline void TurnPhasesBlock(double* b, std::size_t size, double turn) {
    std::size_t outside = 0;
    for (std::size_t i = 0; i < size; ++i) {
        outside += (b[i] >= 0.0 && b[i] < 360.0) ? 0 : 1;
    }
    if (outside != 0) {
        for (std::size_t i = 0; i < size; ++i) {
            b[i] = WrapDegrees(b[i] + turn);
        }
        return;
    }
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = TurnWithinATurn(b[i], turn);
    }
}

}  // namespace

VELMAR_LINE_CLONES
void MagnitudesAndPhases(const double* z, std::size_t count, double scale, double* values, double* phases) {
    // One sweep over the lines: a spectrum of a million lines does not fit in cache, so reading it twice
    // costs as much as the arithmetic.
    MagnitudesAndPhasesBody(z, count, scale, values, phases);
}

VELMAR_LINE_CLONES
double LargestMagnitude(const double* y, std::size_t count) {
    return LargestMagnitudeBody(y, count);
}

VELMAR_LINE_CLONES
void DivideByFrequency(double* y, std::size_t count, double x0, double dx, double factor,
                       std::size_t zeroed) {
    DivideByFrequencyBody(y, count, 0, x0, dx, factor, zeroed);
}

VELMAR_LINE_CLONES
void MultiplyByFrequency(double* y, std::size_t count, double x0, double dx, double factor) {
    for (std::size_t i = 0; i < count; ++i) {
        y[i] = y[i] * factor * (x0 + static_cast<double>(i) * dx);
    }
}

VELMAR_LINE_CLONES
void TurnPhases(double* p, std::size_t count, double turn) {
    // Stored phases are within a turn almost always; then a select or two brings each one back. The lines
    // go in blocks that stay in cache, so that checking a block and turning it cost one sweep over memory.
    constexpr std::size_t kBlock = 1024;
    for (std::size_t start = 0; start < count; start += kBlock) {
        TurnPhasesBlock(p + start, count - start < kBlock ? count - start : kBlock, turn);
    }
}

VELMAR_LINE_CLONES
void SymmetricWindow(const double* y, std::size_t n, double a, double b, const double* high,
                     const double* low, double* out) {
    // Within a block of the table the high root is one and the same, so the cosines of a block are a
    // plain loop over the low roots, and it vectorises; each is the very product RootTable::Cos forms.
    constexpr std::size_t kBlock = RootTable::kBlock;
    const std::size_t half = n / 2;
    for (std::size_t start = 0; start < half; start += kBlock) {
        const double hr = high[2 * (start / kBlock)];
        const double hi = high[2 * (start / kBlock) + 1];
        const std::size_t size = half - start < kBlock ? half - start : kBlock;
        const double* front = y + start;
        const double* back = y + (n - 1 - start);
        double* frontOut = out + start;
        double* backOut = out + (n - 1 - start);
        for (std::size_t l = 0; l < size; ++l) {
            const double w = a - b * (hr * low[2 * l] - hi * low[2 * l + 1]);
            frontOut[l] = w * front[l];
            *(backOut - l) = w * *(back - l);
        }
    }
}

VELMAR_LINE_CLONES
double SpectrumLines(const double* z, std::size_t count, double scale, const LineIntegration* integration,
                     std::size_t first, double* values, double* phases) {
    if (integration != nullptr && phases != nullptr) {
        MagnitudesAndPhasesBody<true>(z, count, scale, values, phases, integration->turn);
    } else {
        MagnitudesAndPhasesBody(z, count, scale, values, phases);
    }
    if (integration != nullptr) {
        DivideByFrequencyBody(values, count, first, integration->x0, integration->dx, integration->factor,
                              integration->zeroed);
    }
    return LargestMagnitudeBody(values, count);
}

}  // namespace velmar::analysis::detail
