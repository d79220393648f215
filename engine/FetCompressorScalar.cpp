// The per-sample loop in plain C++: what every build can run, and what the vector paths must match.
#include "engine/lanes/ScalarLanes.h"
// After the lanes: the kernel names their operations.
#include "engine/FetCompressorKernel.h"

void FetCompressor::processScalar(float* const* ch, int nc, int N) noexcept
{
    Kernel<lanes::Scalar>::process(*this, ch, nc, N);
}
