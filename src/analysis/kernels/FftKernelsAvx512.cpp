// The same loops as FftKernelsGeneric.cpp, compiled for AVX-512. The vectors stay four doubles wide (the
// loops are laid out for four lanes); what the wider instruction set adds is twice the registers, so a
// butterfly keeps all of its inputs and rotations in them instead of spilling to the stack. The plan picks
// this build at run time only on a processor that has the instructions.

#include <cstddef>
#include <cstdint>

#include "analysis/kernels/Fft.hpp"
#include "analysis/kernels/FftKernels.hpp"

#if defined(__x86_64__) && defined(__GNUC__)

// GCC is told to keep to 256-bit vectors where it vectorises on its own; clang knows no such target option
// and is left to its defaults there (the loops' own vectors are four doubles either way).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma,avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma,avx512f,avx512vl,prefer-vector-width=256")
#endif

#define VELMAR_FFT_NATIVE_256 1
#include "analysis/kernels/FftKernelsBody.inc"

namespace velmar::analysis::detail {

const FftKernels& Avx512FftKernels() {
    return kKernels;
}

}  // namespace velmar::analysis::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
