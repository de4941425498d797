/*
 * Builds the shared kernel loops from FftKernelsBody.inc without any wider instruction set, as the
 * table returned below.
 */
#include <cstddef>
#include <cstdint>

#include "analysis/kernels/Fft.hpp"
#include "analysis/kernels/FftKernels.hpp"

#define VELMAR_FFT_NATIVE_256 0
#include "analysis/kernels/FftKernelsBody.inc"

namespace velmar::analysis::detail {

// Returns kKernels, which the included body defines.
const FftKernels& GenericFftKernels() {
    return kKernels;
}

}  // namespace velmar::analysis::detail
