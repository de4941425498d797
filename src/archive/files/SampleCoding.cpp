#include "archive/files/SampleCoding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmar::archive {

namespace {

constexpr double kMaxStep = kMaxSampleSteps;

// Ties-to-even rounding (what std::nearbyint does in the default mode) for |x| < 2^51, written so that the
// conversion loops stay free of library calls: after adding 1.5 * 2^52 no fraction bits are left, and the
// addition itself rounds to even. The project never builds with -ffast-math, which could fold it away.
inline double RoundEven(double x) {
    constexpr double kMagic = 6755399441055744.0;
    return (x + kMagic) - kMagic;
}

// q (a value in steps of the scale) as a stored integer: rounded, saturated at ±32767, NaN as 0. Every value
// that does not survive is counted.
inline std::int16_t Quantize(double q, std::size_t& clipped) {
    clipped += !(std::fabs(q) < kMaxStep + 0.5);
    q = (q == q) ? q : 0.0;
    return static_cast<std::int16_t>(RoundEven(std::clamp(q, -kMaxStep, kMaxStep)));
}

inline bool Overflows(double value, double q) {
    return std::fabs(value) <= std::numeric_limits<double>::max() && !(std::fabs(q) < kMaxStep + 0.5);
}

// n values in steps of `scale`, exactly as Quantize(value / scale) for each.
QuantizeResult QuantizeExact(const double* in, std::size_t n, double scale, std::int16_t* out) {
    QuantizeResult result;
    for (std::size_t i = 0; i < n; ++i) {
        const double q = in[i] / scale;
        result.overflow |= Overflows(in[i], q);
        out[i] = Quantize(q, result.lost);
    }
    return result;
}

// The same, fast: signals of millions of samples go through here. Values are multiplied by the reciprocal of
// the scale and rounded by the conversion instruction (to nearest, ties to even, in the default rounding
// mode). For anything that fits the integers the product is within 2^-35 of the quotient, so it can only
// round differently when it lies that close to a half; a chunk holding such a value goes through the exact
// division instead. A group holding a value beyond the integers or NaN goes through it as well.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMAR_ZAMER_SIMD 1

constexpr double kNearHalf = 0.5 - 0x1p-30;

QuantizeResult QuantizeSse2(const double* in, std::size_t n, double scale, double inverse, std::int16_t* out,
                            bool& exact) {
    const __m128d vInverse = _mm_set1_pd(inverse);
    const __m128d vAbs = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d vLimit = _mm_set1_pd(kMaxStep + 0.5);
    const __m128d vNearHalf = _mm_set1_pd(kNearHalf);
    __m128d nearHalf = _mm_setzero_pd();
    QuantizeResult result;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128d q0 = _mm_mul_pd(_mm_loadu_pd(in + i), vInverse);
        const __m128d q1 = _mm_mul_pd(_mm_loadu_pd(in + i + 2), vInverse);
        if ((_mm_movemask_pd(_mm_cmpnlt_pd(_mm_and_pd(q0, vAbs), vLimit)) |
             _mm_movemask_pd(_mm_cmpnlt_pd(_mm_and_pd(q1, vAbs), vLimit))) != 0) {
            const QuantizeResult group = QuantizeExact(in + i, 4, scale, out + i);
            result.lost += group.lost;
            result.overflow |= group.overflow;
            continue;
        }
        const __m128i r0 = _mm_cvtpd_epi32(q0);
        const __m128i r1 = _mm_cvtpd_epi32(q1);
        nearHalf = _mm_or_pd(nearHalf,
                             _mm_cmpge_pd(_mm_and_pd(_mm_sub_pd(q0, _mm_cvtepi32_pd(r0)), vAbs), vNearHalf));
        nearHalf = _mm_or_pd(nearHalf,
                             _mm_cmpge_pd(_mm_and_pd(_mm_sub_pd(q1, _mm_cvtepi32_pd(r1)), vAbs), vNearHalf));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(_mm_unpacklo_epi64(r0, r1), _mm_setzero_si128()));
    }
    exact = _mm_movemask_pd(nearHalf) == 0;
    const QuantizeResult tail = QuantizeExact(in + i, n - i, scale, out + i);
    result.lost += tail.lost;
    result.overflow |= tail.overflow;
    return result;
}

// The same four values at a time, where the processor has AVX2.
__attribute__((target("avx2"))) QuantizeResult QuantizeAvx2(const double* in, std::size_t n, double scale,
                                                            double inverse, std::int16_t* out, bool& exact) {
    const __m256d vInverse = _mm256_set1_pd(inverse);
    const __m256d vAbs = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d vLimit = _mm256_set1_pd(kMaxStep + 0.5);
    const __m256d vNearHalf = _mm256_set1_pd(kNearHalf);
    __m256d nearHalf = _mm256_setzero_pd();
    QuantizeResult result;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256d q0 = _mm256_mul_pd(_mm256_loadu_pd(in + i), vInverse);
        const __m256d q1 = _mm256_mul_pd(_mm256_loadu_pd(in + i + 4), vInverse);
        if ((_mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(q0, vAbs), vLimit, _CMP_NLT_UQ)) |
             _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(q1, vAbs), vLimit, _CMP_NLT_UQ))) != 0) {
            const QuantizeResult group = QuantizeExact(in + i, 8, scale, out + i);
            result.lost += group.lost;
            result.overflow |= group.overflow;
            continue;
        }
        const __m128i r0 = _mm256_cvtpd_epi32(q0);
        const __m128i r1 = _mm256_cvtpd_epi32(q1);
        const __m256d f0 = _mm256_and_pd(_mm256_sub_pd(q0, _mm256_cvtepi32_pd(r0)), vAbs);
        const __m256d f1 = _mm256_and_pd(_mm256_sub_pd(q1, _mm256_cvtepi32_pd(r1)), vAbs);
        nearHalf = _mm256_or_pd(nearHalf, _mm256_cmp_pd(_mm256_max_pd(f0, f1), vNearHalf, _CMP_GE_OQ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(r0, r1));
    }
    exact = _mm256_movemask_pd(nearHalf) == 0;
    const QuantizeResult tail = QuantizeExact(in + i, n - i, scale, out + i);
    result.lost += tail.lost;
    result.overflow |= tail.overflow;
    return result;
}
#endif

enum class QuantizePath { Best, Exact, Sse2, Avx2 };

QuantizeResult QuantizeValuesOn(QuantizePath path, const double* in, std::size_t n, double scale,
                                std::int16_t* out) {
#ifdef VELMAR_ZAMER_SIMD
    const double inverse = 1.0 / scale;
    if (path != QuantizePath::Exact && std::isfinite(inverse) && inverse != 0.0) {
        static const bool hasAvx2 = __builtin_cpu_supports("avx2");
        const bool avx2 = path == QuantizePath::Avx2 || (path == QuantizePath::Best && hasAvx2);
        bool exact = false;
        const QuantizeResult result = avx2 ? QuantizeAvx2(in, n, scale, inverse, out, exact)
                                           : QuantizeSse2(in, n, scale, inverse, out, exact);
        if (exact) {
            return result;
        }
    }
#endif
    return QuantizeExact(in, n, scale, out);
}

// A phase in degrees as tenths of a degree, brought into the open range -3600 .. 3600 first. A phase that is
// not a finite number is stored as 0 and counted.
inline std::int16_t PhaseTenths(double degrees, std::size_t& clipped) {
    const double tenths = degrees * 10.0;
    if (!std::isfinite(tenths)) {
        ++clipped;
        return 0;
    }
    return static_cast<std::int16_t>(RoundEven(std::fmod(tenths, 3600.0)));
}

}  // namespace

QuantizeResult QuantizePairs(const double* in, std::size_t n, double scale, std::int16_t* out) {
    QuantizeResult result;
    for (std::size_t i = 0; i < n; i += 2) {
        const double q = in[i] / scale;
        result.overflow |= Overflows(in[i], q);
        out[i] = Quantize(q, result.lost);
        out[i + 1] = PhaseTenths(in[i + 1], result.lost);
    }
    return result;
}

double LargestMagnitude(std::span<const double> values, std::size_t stride) {
    double top = 0.0;
    if (stride == 1) {
        // Two independent maxima keep the loop free of a dependency chain; NaN and infinities drop out in the
        // comparison with the largest double.
        double top2 = 0.0;
        std::size_t i = 0;
        for (; i + 2 <= values.size(); i += 2) {
            const double a = std::fabs(values[i]);
            const double b = std::fabs(values[i + 1]);
            top = (a > top && a <= std::numeric_limits<double>::max()) ? a : top;
            top2 = (b > top2 && b <= std::numeric_limits<double>::max()) ? b : top2;
        }
        if (i < values.size()) {
            const double a = std::fabs(values[i]);
            top = (a > top && a <= std::numeric_limits<double>::max()) ? a : top;
        }
        return std::max(top, top2);
    }
    for (std::size_t i = 0; i < values.size(); i += stride) {
        const double a = std::fabs(values[i]);
        top = (a > top && a <= std::numeric_limits<double>::max()) ? a : top;
    }
    return top;
}

double ScaleFor(double top) {
    const double scale = top / kAutoScaleSteps;
    return (scale > 0.0 && std::isfinite(scale)) ? scale : 1.0;
}

QuantizeResult QuantizeValues(const double* in, std::size_t n, double scale, std::int16_t* out) {
    return QuantizeValuesOn(QuantizePath::Best, in, n, scale, out);
}

void ExpandValues(const std::int16_t* in, std::size_t n, double scale, double* out) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = in[i] * scale;
    }
}

void ExpandPairs(const std::int16_t* in, std::size_t n, double scale, double* out) {
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        out[i] = in[i] * scale;
        out[i + 1] = in[i + 1] / 10.0;
    }
}

namespace detail {

bool HasConversionPath(int path) {
#ifdef VELMAR_ZAMER_SIMD
    return path == 0 || path == 1 || (path == 2 && __builtin_cpu_supports("avx2"));
#else
    return path == 0;
#endif
}

std::size_t QuantizeWithPath(int path, std::span<const double> values, double scale,
                             std::span<std::int16_t> out) {
    const QuantizePath chosen = path == 1   ? QuantizePath::Sse2
                                : path == 2 ? QuantizePath::Avx2
                                            : QuantizePath::Exact;
    std::size_t lost = 0;
    for (std::size_t done = 0; done < values.size() && done < out.size();) {
        const std::size_t m = std::min({kSampleChunk, values.size() - done, out.size() - done});
        lost += QuantizeValuesOn(chosen, values.data() + done, m, scale, out.data() + done).lost;
        done += m;
    }
    return lost;
}

}  // namespace detail

}  // namespace velmar::archive
