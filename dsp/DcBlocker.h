#pragma once

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"
#include "dsp/lanes/LaneMath.h"

// A first-order DC blocker at 5 Hz on both channels, after the decimation: the FET stage shapes
// the half-waves differently and so adds an offset.
class DcBlocker
{
public:
    void prepare(double sampleRate) noexcept
    {
        pole = FastMath::exp(-2.0 * fetcircuit::pi * 5.0 / sampleRate);
    }
    void reset() noexcept
    {
        in[0] = in[1] = 0.0;
        out[0] = out[1] = 0.0;
    }

    template <class LaneSet> typename LaneSet::D2 process(typename LaneSet::D2 x) noexcept;

private:
    alignas(16) double in[2] = {0.0, 0.0};
    alignas(16) double out[2] = {0.0, 0.0};
    double pole = 0.0;
};

WUMP_KERNEL_BEGIN

template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D2 DcBlocker::process(typename LaneSet::D2 x) noexcept
{
    using D2 = typename LaneSet::D2;
    const D2 y = (x - D2::load(in)) + D2::broadcast(pole) * D2::load(out);
    x.store(in);
    LaneMath<LaneSet>::flushed(y).store(out);
    return y;
}

WUMP_KERNEL_END
