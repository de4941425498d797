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
    // Independent running maxima, so that the loop does not wait on one chain of comparisons. A NaN never
    // wins a comparison, so it is passed over in each of them alike, and all are +0 or more: the order of
    // the comparisons cannot change the result.
    constexpr std::size_t kWays = 8;
    double m[kWays] = {};
    std::size_t i = 0;
    for (; i + kWays <= count; i += kWays) {
        for (std::size_t k = 0; k < kWays; ++k) {
            const double a = std::fabs(y[i + k]);
            m[k] = m[k] < a ? a : m[k];
        }
    }
    for (; i < count; ++i) {
        const double a = std::fabs(y[i]);
        m[0] = m[0] < a ? a : m[0];
    }
    double largest = 0.0;
    for (const double v : m) {
        largest = largest < v ? v : largest;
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
