// The per-sample loop in plain C++: what every build can run, and what the vector paths must match.
#include "dsp/lanes/ScalarLanes.h"
// After the lanes: the kernel names their operations.
#include "dsp/FetCompressorKernel.h"

void FetCompressor::processScalar(float* const* ch, int nc, int N) noexcept
{
    Kernel<lanes::Scalar>::process(*this, ch, nc, N);
}
