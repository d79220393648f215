#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/WumpFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The knob's value in force and its 50 ms linear ramp to a new target, so that the circuit's values
// follow a moving knob sample by sample instead of jumping.
class KnobRamp
{
public:
    void prepare(double sampleRate) noexcept
    {
        rampSteps = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));
    }
    // The next set jumps.
    void reset() noexcept
    {
        knob = knobTarget;
        rampRemaining = 0;
        knobInitialised = false;
    }

    // Takes x, limited to the knob's travel. True when the knob jumped to it (the first value after
    // a reset), whose settings are then due at once. A new target starts a full-length ramp from the
    // value in force; the same target again changes nothing.
    bool set(double x) noexcept
    {
        x = fetcircuit::limit(x, WumpFacts::knobMin, WumpFacts::knobMax);
        if (!knobInitialised)
        {
            knobInitialised = true;
            knob = knobTarget = x;
            rampRemaining = 0;
            return true;
        }
        if (x != knobTarget)
        {
            knobTarget = x;
            rampRemaining = rampSteps;
            knobStep = (x - knob) / rampSteps;
        }
        return false;
    }

    // One sample's step of a ramp under way, landing exactly on the target; false when there is none.
    // from: the value before the step.
    WUMP_ALWAYS_INLINE bool advance(double& from) noexcept
    {
        if (rampRemaining < 1)
            return false;
        rampRemaining -= 1;
        from = knob;
        knob = rampRemaining == 0 ? knobTarget : knob + knobStep;
        return true;
    }

    double value() const noexcept { return knob; }
    double target() const noexcept { return knobTarget; }
    bool ramping() const noexcept { return rampRemaining > 0; }
    int remaining() const noexcept { return rampRemaining; }
    int steps() const noexcept { return rampSteps; }

private:
    double knob = WumpFacts::knobDefault;
    double knobTarget = WumpFacts::knobDefault;
    double knobStep = 0.0;
    int32_t rampRemaining = 0;
    int32_t rampSteps = 1;
    bool knobInitialised = false;
};
