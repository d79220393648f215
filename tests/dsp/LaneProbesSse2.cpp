/*
 * Gives the lane tests their SSE2 probe, or null on builds that are not x86-64.
 */
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Sse2Lanes.h"

#define WUMP_LANE_PROBE_LANES
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::sse2Probe()
{
    return &probe<lanes::Sse2>;
}
#else
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::sse2Probe()
{
    return nullptr;
}
#endif
