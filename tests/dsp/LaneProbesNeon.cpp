/*
 * Gives the lane tests their NEON probe, or null on builds that are not ARM64.
 */
#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_ARM64)
#include "dsp/lanes/NeonLanes.h"

#define WUMP_LANE_PROBE_LANES
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::neonProbe()
{
    return &probe<lanes::Neon>;
}
#else
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::neonProbe()
{
    return nullptr;
}
#endif
