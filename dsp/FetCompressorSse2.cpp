// The per-sample loop on SSE2, the baseline of x86-64.
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Sse2Lanes.h"
// After the lanes: the kernel names their operations.
#include "dsp/FetCompressorKernel.h"

void FetCompressor::processSse2(float* const* ch, int nc, int N) noexcept
{
    Kernel<lanes::Sse2>::process(*this, ch, nc, N);
}
#endif
