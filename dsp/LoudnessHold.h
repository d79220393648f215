#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/KWeighting.h"
#include "dsp/KnobPointModels.h"
#include "dsp/PartLevelLearner.h"
#include "dsp/lanes/LaneMath.h"

#include <cmath>
#include <cstdint>

// What keeps the output as loud as the input wherever the knob stands: the part-level learner sets
// the input trim that brings the part to the compressor's working level, and the knob-point models,
// measured against the K-weighted input with slow meters, correct the level table's prediction of
// the output gain every 32 samples. In silence nothing is learned or measured.
class LoudnessHold
{
public:
    // rho0, curve: the FET stage's.
    void prepare(double sampleRate, double rho0, double curve) noexcept;
    // Clears the models' sidechains and the fast meter; the learned level, the slow meters and the
    // corrections stay.
    void reset() noexcept;

    void installPartLevel(double levelDb, double seconds) noexcept { learner.install(levelDb, seconds); }
    const PartLevelLearner& partLevel() const noexcept { return learner; }
    double followedLevelDb() const noexcept { return learner.followedLevelDb(); }

    // The input trim in dB and as a gain.
    double inputGainDb() const noexcept { return trimDb; }
    double inputGain() const noexcept { return trim; }
    // Installs the input trim; any change, NaN counting as one, refreshes the models' gains.
    template <class LaneSet> void setInputGainDb(double dB) noexcept;

    // The learner's step for one input sample (x: both channels, lane 1 +0 in mono). True when the
    // followed level moved and with it the input trim.
    template <class LaneSet> bool learn(typename LaneSet::D2 x, int channels) noexcept;
    // The K-weighting and the meters for one input sample; inputPeak: the largest interpolated
    // sub-sample without the pre-gain. What the models take from it.
    template <class LaneSet>
    KnobPointModels::Inputs measure(typename LaneSet::D2 x, int channels, double inputPeak) noexcept;
    template <class LaneSet> void runModels(const KnobPointModels::Inputs& in, int phase) noexcept;
    // Counts the samples to the next update of the corrections; true when it is due.
    WUMP_ALWAYS_INLINE bool correctionsDue() noexcept
    {
        correctionCountdown -= 1;
        if (correctionCountdown >= 1)
            return false;
        correctionCountdown = 32;
        return true;
    }
    template <class LaneSet> void updateCorrections() noexcept;
    WUMP_ALWAYS_INLINE double correctionAt(double knob) noexcept { return models.correctionAt(knob); }

    // How the models' sidechain voltages differ between two knob positions.
    KnobPointModels::Shift stateShift(double fromKnob, double toKnob) const noexcept
    {
        return models.shift(fromKnob, toKnob);
    }

    struct TestAccess;

private:
    PartLevelLearner learner;
    KWeighting kWeighting;
    KnobPointModels models;
    double trimDb = 0.0;
    double trim = 1.0;
    double dt = 1.0 / 44100.0;
    double slowAlpha = 0.0;
    double slowerAlpha = 0.0;
    double kPowerCoef = 0.0;
    double gate = 1e-6;
    // The K-weighted channel mean power over 50 ms, which gates the slow meters.
    double kPower = 0.0;
    // The K-weighted input power (channel sum), first and second smoothing stage.
    double inPower = 0.0, inPowerSlow = 0.0;
    // Grows to 8 while signal is present; sets the slow time constants while it does.
    double warmUpSeconds = 0.4;
    int32_t correctionCountdown = 0;
};

WUMP_KERNEL_BEGIN

template <class LaneSet>
WUMP_ALWAYS_INLINE void LoudnessHold::runModels(const KnobPointModels::Inputs& in, int phase) noexcept
{
    models.run<LaneSet>(in, phase);
}

template <class LaneSet> void LoudnessHold::updateCorrections() noexcept
{
    models.updateCorrections<LaneSet>(inPowerSlow, learner.followedLevelDb(), trimDb);
}

template <class LaneSet> WUMP_ALWAYS_INLINE void LoudnessHold::setInputGainDb(double d) noexcept
{
    if (d == trimDb)
        return;
    trimDb = d;
    trim = LaneMath<LaneSet>::exp10(d / 20.0);
    models.setInputGain<LaneSet>(trim);
}

template <class LaneSet>
WUMP_ALWAYS_INLINE bool LoudnessHold::learn(typename LaneSet::D2 x, int channels) noexcept
{
    const auto squares = x * x;
    double sum = 0.0;
    sum += squares.lane0();
    sum += squares.lane1();
    learner.add(sum, channels);
    if (!learner.follow())
        return false;
    setInputGainDb<LaneSet>(fetcircuit::limit(-24.0 - learner.followedLevelDb(), -12.0, 12.0));
    return true;
}

template <class LaneSet>
WUMP_ALWAYS_INLINE KnobPointModels::Inputs LoudnessHold::measure(typename LaneSet::D2 x, int channels,
                                                                 double a) noexcept
{
    const double sum = kWeighting.process<LaneSet>(x, channels);
    if (!std::isfinite(a))
        a = 0.0;

    kPower += (sum / channels - kPower) * kPowerCoef;
    const bool active = kPower > gate;

    double alpha, beta;
    if (warmUpSeconds < 8.0)
    {
        alpha = dt / warmUpSeconds;
        beta = dt / (0.3125 * warmUpSeconds);
    }
    else
    {
        alpha = slowAlpha;
        beta = slowerAlpha;
    }

    // The models run after the meters' own update: neither reads what the other writes.
    const KnobPointModels::Inputs in{a, sum, active, alpha, beta};
    if (active)
    {
        inPower += (sum - inPower) * alpha;
        inPowerSlow += (inPower - inPowerSlow) * beta;
        if (warmUpSeconds < 8.0)
            warmUpSeconds = LaneMath<LaneSet>::smaller(8.0, warmUpSeconds + 0.5 * dt);
    }
    return in;
}

WUMP_KERNEL_END
