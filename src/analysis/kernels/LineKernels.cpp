#include "analysis/kernels/LineKernels.hpp"

#include <cmath>

#include "analysis/kernels/TrigTables.hpp"

namespace velmar::analysis::detail {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMAR_LINE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMAR_LINE_CLONES
#endif

VELMAR_LINE_CLONES
void MagnitudesAndPhases(const double* z, std::size_t count, double scale, double* values, double* phases) {
    // One sweep over the lines: a spectrum of a million lines does not fit in cache, so reading it twice
    // costs as much as the arithmetic.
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
        phases[i] = LinePhase(re, im);
    }
}

VELMAR_LINE_CLONES
double LargestMagnitude(const double* y, std::size_t count) {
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

VELMAR_LINE_CLONES
void DivideByFrequency(double* y, std::size_t count, double x0, double dx, double factor,
                       std::size_t zeroed) {
    for (std::size_t i = 0; i < count; ++i) {
        const double x = x0 + static_cast<double>(i) * dx;
        const double v = y[i] * factor / (x != 0.0 ? x : 1.0);
        y[i] = (i < zeroed || x == 0.0) ? 0.0 : v;
    }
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
        double* b = p + start;
        const std::size_t size = count - start < kBlock ? count - start : kBlock;
        std::size_t outside = 0;
        for (std::size_t i = 0; i < size; ++i) {
            outside += (b[i] >= 0.0 && b[i] < 360.0) ? 0 : 1;
        }
        if (outside != 0) {
            for (std::size_t i = 0; i < size; ++i) {
                b[i] = WrapDegrees(b[i] + turn);
            }
            continue;
        }
        for (std::size_t i = 0; i < size; ++i) {
            double q = b[i] + turn;
            q = q >= 360.0 ? q - 360.0 : q;
            q = q < 0.0 ? q + 360.0 : q;
            b[i] = q >= 360.0 ? 0.0 : q;  // a tiny negative angle plus 360 rounds to 360 itself
        }
    }
}

}  // namespace velmar::analysis::detail
