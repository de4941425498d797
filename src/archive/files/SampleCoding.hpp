#pragma once
// How the values of a measurement file's channels are stored: signals and spectra as int16 steps of the
// channel's scale, spectra of (amplitude, phase) pairs with the phase in tenths of a degree. Writing rounds
// ties to even and saturates at ±32767 steps; signals of millions of samples are converted with SSE2 or AVX2
// where the processor has them, to exactly the integers a division per value gives.
//
// Conversion works on chunks of kSampleChunk values, so that signals of any length need no memory per point.

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmar::archive {

// The scale chosen by the writer codes the largest value as this many steps.
inline constexpr double kAutoScaleSteps = 15000.0;
// Stored integers saturate here.
inline constexpr int kMaxSampleSteps = 32767;
inline constexpr std::size_t kSampleChunk = 8000;

struct QuantizeResult {
    std::size_t lost = 0;   // values stored as something else: beyond ±32767 steps, or not a number
    bool overflow = false;  // some finite value was beyond ±32767 steps
};

// n values in steps of `scale`: rounded, saturated at ±32767, NaN as 0.
QuantizeResult QuantizeValues(const double* in, std::size_t n, double scale, std::int16_t* out);
// (amplitude, phase) pairs, n values with n even: amplitudes as QuantizeValues, phases in tenths of a degree
// brought into -3600 .. 3600 (a phase that is no finite number is stored as 0 and counted).
QuantizeResult QuantizePairs(const double* in, std::size_t n, double scale, std::int16_t* out);

// Stored integers back to values: times the scale; for pairs the phases from tenths to degrees.
void ExpandValues(const std::int16_t* in, std::size_t n, double scale, double* out);
void ExpandPairs(const std::int16_t* in, std::size_t n, double scale, double* out);

// The largest finite |value| of every `stride`-th value.
double LargestMagnitude(std::span<const double> values, std::size_t stride);
// The largest magnitude coded as kAutoScaleSteps steps; 1.0 when there is nothing to code (or too little to
// divide).
double ScaleFor(double top);

namespace detail {
// For the tests of the conversion itself: the integers that `values` are stored as at `scale`, in chunks as
// the writer takes them, through path 0 (a division per value), 1 (SSE2) or 2 (AVX2). Returns how many values
// did not survive. HasConversionPath says whether this machine can take the path.
bool HasConversionPath(int path);
std::size_t QuantizeWithPath(int path, std::span<const double> values, double scale,
                             std::span<std::int16_t> out);
}  // namespace detail

}  // namespace velmar::archive
