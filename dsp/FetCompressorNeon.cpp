// The per-sample loop on NEON, which every arm64 processor has.
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_ARM64)
#include "dsp/lanes/NeonLanes.h"
// After the lanes: the kernel names their operations.
#include "dsp/FetCompressorKernel.h"

void FetCompressor::processNeon(float* const* ch, int nc, int N) noexcept
{
    Kernel<lanes::Neon>::process(*this, ch, nc, N);
}
#endif
