#pragma once

// Internal to the FFT: the hot loops, built for the x86-64 baseline, for AVX2 with FMA and for AVX-512 (the
// same four-double vectors with twice the registers), and the plain views of the plan tables they read.
// Nothing here is part of the library's interface.

#include <cstddef>

namespace velmar::analysis {
struct SampleWindow;
}

namespace velmar::analysis::detail {

// The batched loops transform this many independent sequences at once, one per lane of a four-double
// vector, so every butterfly is a plain vertical vector operation whatever the stage.
inline constexpr std::size_t kLanes = 4;

// Transforms up to this length use radix-8 stages: their four buffers stay in the level-1 cache, where the
// thirty-two streams of a radix-8 stage cost little. Longer ones stream through the level-2 cache, and
// there radix 8, with twice the streams of radix 4 and register spills on top, measured slower, so those
// keep to radix 4.
inline constexpr std::size_t kRadix8MaxSize = 256;

// The radix of the self-sorting stage that starts at the current length len (a power of two ≥ 2) of a
// transform of length size. Up to kRadix8MaxSize: 8 when log2(len) is a multiple of three, 2 for len = 2,
// else 4, so that the one or two radix-4 stages an exponent needs come first and a radix-8 stage does the
// work of one and a half radix-4 ones in a single sweep through the buffers. Beyond: 4, and 2 for the last
// stage of an odd exponent.
inline std::size_t StockhamStageRadix(std::size_t size, std::size_t len) {
    const int log2len = __builtin_ctzll(len);
    if (log2len == 1) {
        return 2;
    }
    return size <= kRadix8MaxSize && log2len % 3 == 0 ? 8 : 4;
}

// Tables of a self-sorting transform of one power-of-two length, stages as StockhamStageRadix gives them.
// Stage after stage, for a current length len, radix r and p < len/r, 2(r − 1) doubles hold w^p, w^2p, …,
// w^(r−1)p as (re, im) pairs, w = exp(+2πi/len): the rotations of one butterfly are read together. A
// radix-2 stage (len = 2) has no rotations.
struct StockhamView {
    std::size_t size = 0;
    const double* tw = nullptr;
};

// exp(+2πi·e/order) for 0 ≤ e < order as hi[e >> shift] · lo[e & mask]: two short tables instead of one the
// size of the data.
struct RootsView {
    const double* hiRe = nullptr;
    const double* hiIm = nullptr;
    const double* loRe = nullptr;
    const double* loIm = nullptr;
    unsigned shift = 0;
    std::size_t mask = 0;
    // exp(+2πi·e/order) for e = 0 … fullCount − 1 as one table, when the plan keeps one: the post-pass of
    // the real transform reads it instead of joining two entries of the short tables.
    const double* fullRe = nullptr;
    const double* fullIm = nullptr;
    std::size_t fullCount = 0;
};

// n = n1·n2. Pass 1 transforms the n2 columns (length n1, stride n2) four at a time and applies the
// rotations exp(+2πi·k1·j2/n); pass 2 transforms the n1 rows (length n2) four at a time and writes them
// transposed, which puts the output in natural order. Each short transform fits in the level-2 cache.
struct FourStepView {
    std::size_t n = 0;
    std::size_t n1 = 0;
    std::size_t n2 = 0;
    StockhamView columns;
    StockhamView rows;
    const double* laneRe = nullptr;  // [k1·kLanes + c] = exp(+2πi·k1·c/n)
    const double* laneIm = nullptr;
    RootsView roots;  // of order n
    // For short transforms, every rotation of pass 1 ready in the order it is used: column block j2b/4, then
    // k1, then the lane, as exp(+2πi·k1·(j2b + c)/n). Null when the tables above are to be used instead.
    const double* rotRe = nullptr;
    const double* rotIm = nullptr;
    // For the other transforms that stay in cache, exp(+2πi·k1·j2b/n) for each block of four columns j2b/4,
    // then k1, as (re, im) pairs: the lanes' own rotations (laneRe, laneIm) turn it into the rotation of
    // each column. Null when it is to be formed from the roots instead.
    const double* blockRoots = nullptr;
};

// Largest transform that stays in cache whole: its passes read and write the data directly (see FourStep).
inline constexpr std::size_t kFusedMaxSize = std::size_t{1} << 16;

// Pass 1 reads this many blocks of four columns per row, pass 2 writes this many blocks of four rows per
// output row: runs of complex values instead of 64-byte pieces at a power-of-two stride. While the whole
// transform stays in cache, runs of up to 16 values (256 bytes) and buffers of 256 kB do. Beyond, every row
// of a run lies on a page of its own, so each run costs a miss in the address translation and a memory
// access: there the runs grow to 32 values and the buffers to 512 kB (a quarter of a 2 MB level-2 cache).
// Together with the streaming stores of the matrix that took the transform of 2^21 values from about 1.5 to
// about 1.05 times FFTW's time on a processor with such a cache.
inline constexpr std::size_t kMaxFourStepGroup = 8;

inline std::size_t FourStepColumnGroup(std::size_t n1, std::size_t n2) {
    const bool inCache = n1 * n2 <= kFusedMaxSize;
    const std::size_t most = inCache ? 4 : kMaxFourStepGroup;
    const std::size_t limit = inCache ? 4096 : 8192;
    std::size_t g = n2 / kLanes < most ? n2 / kLanes : most;
    while (g > 1 && g * n1 > limit) {
        g /= 2;
    }
    return g;
}

inline std::size_t FourStepRowGroup(std::size_t n1, std::size_t n2) {
    return FourStepColumnGroup(n2, n1);
}

// Distance in lane vectors between the rows of four in the scratch: one cache line more than a row, so that
// walking down a column of the scratch does not hit the same cache set every time.
inline std::size_t FourStepScratchStride(std::size_t n2) {
    return n2 + 2;
}

inline std::size_t FourStepScratchDoubles(std::size_t n1, std::size_t n2) {
    const std::size_t matrix = 2 * (n1 / kLanes) * FourStepScratchStride(n2) + 2;
    // Each pass's four arrays with a cache line (two lane vectors) after each of the first three.
    const std::size_t pass1 = 2 * (FourStepColumnGroup(n1, n2) + 1) * n1 + 6;
    const std::size_t pass2 = 2 * (FourStepRowGroup(n1, n2) + 1) * n2 + 6;
    return kLanes * (matrix + (pass1 > pass2 ? pass1 : pass2));
}

inline std::size_t SingleScratchDoubles(std::size_t n) {
    return 4 * n;
}

struct FftKernels {
    // Transforms the n interleaved complex values at src into data; src may be data itself or overlap it
    // in any way, since every value of src is read before the first one is written. backward selects
    // exp(−...). scratch: FourStepScratchDoubles, 64-byte aligned. window: null, or (only for plan.n >
    // kFusedMaxSize, src not overlapping data) the window that weighs the 2n doubles at src as they are read.
    void (*fourStep)(const FourStepView& plan, const double* src, double* data, bool backward,
                     double* scratch, const SampleWindow* window);
    // One transform of plan.size values, one sequence, no lanes, src and data as above; scratch:
    // SingleScratchDoubles.
    void (*single)(const StockhamView& plan, const double* src, double* data, bool backward, double* scratch);
    // Turns Z, the transform of the m complex values z(j) = x(2j) + i·x(2j+1), into the lines 0 … m of the
    // transform of the 2m real samples x, in place; data holds m + 1 complex values. roots: order 2m.
    void (*realSpectrum)(double* data, std::size_t m, const RootsView& roots);
};

const FftKernels& GenericFftKernels();
#if defined(__x86_64__) && defined(__GNUC__)
const FftKernels& Avx2FftKernels();
const FftKernels& Avx512FftKernels();
#endif

// The build the transforms on this thread use: the widest the processor runs, unless a ScopedFftKernels
// picked another. Tests use that to run the baseline build on machines that would never choose it.
const FftKernels& ActiveFftKernels();

class ScopedFftKernels {
  public:
    explicit ScopedFftKernels(const FftKernels& kernels);
    ~ScopedFftKernels();
    ScopedFftKernels(const ScopedFftKernels&) = delete;
    ScopedFftKernels& operator=(const ScopedFftKernels&) = delete;

  private:
    const FftKernels* previous_;
};

}  // namespace velmar::analysis::detail
