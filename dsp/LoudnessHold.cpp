/*
 * Turns the sample rate into per-sample meter coefficients and clears the short-term state.
 */
#include "dsp/LoudnessHold.h"

#include "dsp/FastMath.h"

void LoudnessHold::prepare(double sampleRate, double rho0, double curve) noexcept
{
    learner.prepare(sampleRate);
    dt = 1.0 / sampleRate;
    slowAlpha = 0.125 * dt;
    slowerAlpha = dt / 2.5;
    kPowerCoef = 1.0 - FastMath::exp(-dt / 0.05);
    gate = 1e-6;
    kWeighting.prepare(sampleRate);
    models.prepare(dt, rho0, curve, trim);
}

void LoudnessHold::reset() noexcept
{
    models.reset();
    kWeighting.reset();
    kPower = 0.0;
    // Zero makes the next correctionsDue() call return true, then every 32nd after it.
    correctionCountdown = 0;
}
