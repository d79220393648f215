#pragma once

#include "base/Compiler.h"
#include "dsp/HalfBandStage.h"
#include "dsp/lanes/LaneMath.h"

// Both channels to four times the rate and back, through two half-band stages each way. The two
// stage-2 filters of each direction are separate instances, each advanced once per input sample.
class Oversampler
{
public:
    void reset() noexcept
    {
        up1.reset();
        down1.reset();
        up2a.reset();
        up2b.reset();
        down2a.reset();
        down2b.reset();
    }

    // The four sub-samples of one input sample, in time order.
    template <class LaneSet> void up(typename LaneSet::D2 u, typename LaneSet::D2 (&sub)[4]) noexcept;
    // One output sample from the four sub-samples.
    template <class LaneSet> typename LaneSet::D2 down(const typename LaneSet::D2 (&sub)[4]) noexcept;

private:
    HalfBandStage<4> up1, down1;
    HalfBandStage<2> up2a, up2b, down2a, down2b;
};

WUMP_KERNEL_BEGIN

template <class LaneSet>
WUMP_ALWAYS_INLINE void Oversampler::up(typename LaneSet::D2 u, typename LaneSet::D2 (&sub)[4]) noexcept
{
    const auto bc = up1.interpolate<LaneSet>(u);
    const auto sub01 = up2a.interpolate<LaneSet>(bc.low());
    const auto sub23 = up2b.interpolate<LaneSet>(bc.high());
    sub[0] = sub01.low();
    sub[1] = sub01.high();
    sub[2] = sub23.low();
    sub[3] = sub23.high();
}

template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D2 Oversampler::down(const typename LaneSet::D2 (&sub)[4]) noexcept
{
    const auto h0 = down2a.decimate<LaneSet>(sub[0], sub[1]);
    const auto h1 = down2b.decimate<LaneSet>(sub[2], sub[3]);
    return down1.decimate<LaneSet>(h0, h1);
}

WUMP_KERNEL_END
