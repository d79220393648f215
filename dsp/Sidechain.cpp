/*
 * Sets up, clears and shifts the timing network's voltages together with the peak path's.
 */
#include "dsp/Sidechain.h"

#include "dsp/FastMath.h"

#include <algorithm>

Sidechain::Sidechain() noexcept : threshold2Ratio(FastMath::pow(10.0, 0.4)) {}

void Sidechain::prepare(double dtOs) noexcept
{
    timing.prepare(dtOs);
    // The fraction of the gap closed per step, whereas peakRelease is the factor kept, with a 0.25
    // s time constant.
    peakAttack = -FastMath::expm1(-dtOs / 0.00025);
    peakRelease = FastMath::exp(-4.0 * dtOs);
}

void Sidechain::reset() noexcept
{
    timing.reset();
    peakV = 0.0;
    detectorLevels[0] = detectorLevels[1] = 0.0;
}

void Sidechain::shift(const Voltages& by) noexcept
{
    timing.setVoltages(std::max(0.0, timing.c1() + by.c1), std::max(0.0, timing.c2() + by.c2));
    peakV = std::max(0.0, peakV + by.peak);
}
