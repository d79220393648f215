/*
 * Supplies the scalar probe, whose bits the other paths must reproduce.
 */
#include "dsp/lanes/ScalarLanes.h"

#define WUMP_LANE_PROBE_LANES
#include "tests/dsp/LaneProbes.h"

laneprobe::Probe laneprobe::scalarProbe()
{
    return &probe<lanes::Scalar>;
}
