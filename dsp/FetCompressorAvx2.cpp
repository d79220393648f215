// The per-sample loop on AVX2: the models four lanes at a time, all of it encoded for AVX.
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Avx2Lanes.h"

#define WUMP_KERNEL_BEGIN WUMP_AVX2_BEGIN
#define WUMP_KERNEL_END WUMP_AVX2_END
#include "dsp/FetCompressorKernel.h"

void FetCompressor::processAvx2(float* const* ch, int nc, int N) noexcept
{
    Kernel<lanes::Avx2>::process(*this, ch, nc, N);
}
#endif
