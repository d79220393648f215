/*
 * Gives the lane tests their AVX2 probe, or null on builds that are not x86-64, which the test
 * then skips.
 */
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Avx2Lanes.h"

#define WUMP_LANE_PROBE_LANES
#define WUMP_LANE_PROBE_BEGIN WUMP_AVX2_BEGIN
#define WUMP_LANE_PROBE_END WUMP_AVX2_END
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::avx2Probe()
{
    return &probe<lanes::Avx2>;
}
#else
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::avx2Probe()
{
    return nullptr;
}
#endif
