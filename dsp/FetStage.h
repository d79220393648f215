#pragma once

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/lanes/LaneMath.h"

// The FET gain element, run at the oversampled rate on both channels with one control value: its
// control value rho from the sidechain's voltage, and its transfer curve, the root of
// S X^2 - (1 + rho) X + x = 0 that is 0 at x = 0 up to the point W where its slope reaches 1, then
// a straight line. Small signals see the gain (1 + rho0) / (1 + rho), unity at rest; the two
// half-waves are shaped differently.
class FetStage
{
public:
    void prepare() noexcept
    {
        rho0 = FastMath::pow(10.0, 0.2) - 1.0;
        curve = (1.0 + rho0) * 0.002 / (0.1 / (1.0 + rho0));
    }

    // The control value at rest, and S.
    double restingControl() const noexcept { return rho0; }
    double curvature() const noexcept { return curve; }

    // What the stage keeps in registers through a block.
    template <class LaneSet> class Block;

private:
    double rho0 = 0.0;
    double curve = 1.0;
};

WUMP_KERNEL_BEGIN

template <class LaneSet> class FetStage::Block
{
public:
    using D2 = typename LaneSet::D2;

    explicit WUMP_ALWAYS_INLINE Block(const FetStage& stage) noexcept
        : fet(stage), twoS(2.0 * stage.curve), fourS(4.0 * stage.curve), invTwoS(1.0 / twoS),
          invFourS(1.0 / fourS), onePlusRho0(1.0 + stage.rho0)
    {
    }

    WUMP_ALWAYS_INLINE double rest() const noexcept { return fet.rho0; }

    // rho from the sidechain's voltage v (that of C1 plus the peak path's).
    WUMP_ALWAYS_INLINE double control(double v) const noexcept
    {
        if (v > 0.0)
            return fet.rho0 * (1.0 + LaneMath<LaneSet>::pow1062(v / 0.958));
        return fet.rho0;
    }

    // The gain reduction as a ratio, 1 at rest.
    WUMP_ALWAYS_INLINE double reduction(double rho) const noexcept { return (1.0 + rho) / onePlusRho0; }

    // Both channels' sub-samples through the curve at one control value.
    WUMP_ALWAYS_INLINE D2 shape(D2 xs, double rho) const noexcept
    {
        const double onePlusRho = 1.0 + rho;
        const D2 root = sqrt(D2::broadcast(onePlusRho * onePlusRho) - D2::broadcast(fourS) * xs);
        D2 X = D2::broadcast(2.0) * xs / (D2::broadcast(onePlusRho) + root);
        // W only picks the branch, and a bound without division settles it for all but close calls
        // and samples above it.
        const double approxW = rho * invTwoS + rho * rho * invFourS;
        if (WUMP_UNLIKELY(!all(lt(xs, D2::broadcast(approxW * (1.0 - 1e-12))))))
        {
            const double W = rho / twoS + rho * rho / fourS;
            const D2 above = xs - D2::broadcast(rho * rho / fourS);
            X = select(le(xs, D2::broadcast(W)), X, above);
        }
        return D2::broadcast(onePlusRho0) * X;
    }

private:
    const FetStage& fet;
    const double twoS, fourS, invTwoS, invFourS, onePlusRho0;
};

WUMP_KERNEL_END
