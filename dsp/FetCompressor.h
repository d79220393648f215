#pragma once

#include "dsp/BypassDelay.h"
#include "dsp/DcBlocker.h"
#include "dsp/FetStage.h"
#include "dsp/KnobMapping.h"
#include "dsp/KnobPointModels.h"
#include "dsp/KnobRamp.h"
#include "dsp/KnobSettings.h"
#include "dsp/LoudnessHold.h"
#include "dsp/Oversampler.h"
#include "dsp/PartLevelLearner.h"
#include "dsp/Sidechain.h"
#include "dsp/lanes/LaneMath.h"

#include <cstdint>

// A component-level FET compressor with one knob and loudness compensation: 4x oversampled FET
// stage, shared (stereo-linked) sidechain with soft knee, diode-fed two-capacitor timing network,
// fast peak path, DC blocker; a part-level learner, eleven knob-point models and K-weighted meters
// that hold the output loudness steady over the knob's travel. Double precision on float buffers.
class FetCompressor
{
public:
    static constexpr int numKnobPoints = KnobPointModels::count;
    static constexpr double maxPartSeconds = PartLevelLearner::maxSeconds;

    void prepare(double sampleRate, int channels);
    void reset();
    void setKnob(double value);

    void process(float* const* channels, int numChannels, int numSamples);
    void processBypassed(float* const* channels, int numChannels, int numSamples);
    void feedBypassDelay(const float* const* channels, int numChannels, int numSamples);

    void applySettings(const KnobSettings& s);

    // Installs a part level that was saved with a project: the follower starts there at once.
    void installPartLevel(double levelDb, double seconds);

    static KnobSettings settingsFor(double knob, double levelDb)
    {
        return KnobMapping::settingsFor(knob, levelDb);
    }
    static double levelTable(double knob, double levelDb) { return KnobMapping::levelTable(knob, levelDb); }

    double getPartLevelDb() const noexcept { return loudness.partLevel().partLevelDb(); }
    double getPartSeconds() const noexcept { return loudness.partLevel().partSeconds(); }
    double getInputGainDb() const noexcept { return loudness.inputGainDb(); }
    // The largest gain reduction in dB of the last block that had samples.
    float getBlockMaxGrDb() const noexcept { return blockMaxGrDb; }

    // What the tests read and set inside, defined with them.
    struct TestAccess;

private:
    // The per-sample loop on one instruction set's vector lanes (FetCompressorKernel.h); every set
    // gives the same bits, and process() runs the one base::SimdDispatch makes active.
    template <class LaneSet> struct Kernel;
    void processScalar(float* const* channels, int numChannels, int numSamples) noexcept;
    void processSse2(float* const* channels, int numChannels, int numSamples) noexcept;
    void processAvx2(float* const* channels, int numChannels, int numSamples) noexcept;
    void processNeon(float* const* channels, int numChannels, int numSamples) noexcept;

    // deferOutputGain: the output-gain update that follows at once may replace the settings' own.
    void installSettings(const KnobSettings& s, bool deferOutputGain) noexcept;
    template <class LaneSet> void setInputGainDb(double dB) noexcept;
    // Moves the sidechain's voltages as far as the models' differ between the two knob positions, so
    // that the gain reduction follows the knob without creeping.
    void moveStateToKnob(double fromKnob, double toKnob) noexcept;
    // The table's level change at the knob and level, less the input trim, plus the correction.
    template <class LaneSet> void updateOutputGain() noexcept;

    double sampleRate = 44100.0;
    int32_t numChannels = 2;
    Oversampler oversampler;
    DcBlocker dcBlocker;
    Sidechain sidechain;
    FetStage fet;
    // The input trim times the drive, applied to every input sample.
    double preGain = 1.0;
    double outputGain = 1.0;
    double driveGain = 1.0;
    KnobRamp ramp;
    KnobMapping mapping;
    LoudnessHold loudness;
    BypassDelay bypass;
    double outputGainDb = 0.0;
    // outputGain waits for outputGainDb.
    bool outputGainPending = false;
    // Set when the settings or the input trim changed; taken once per sample.
    bool settingsChanged = false;
    float grDb = 0.0f;
    float blockMaxGrDb = 0.0f;
};

WUMP_KERNEL_BEGIN

template <class LaneSet> WUMP_ALWAYS_INLINE void FetCompressor::setInputGainDb(double dB) noexcept
{
    loudness.setInputGainDb<LaneSet>(dB);
    preGain = loudness.inputGain() * driveGain;
}

template <class LaneSet> WUMP_ALWAYS_INLINE void FetCompressor::updateOutputGain() noexcept
{
    const double knob = ramp.value();
    const double level = mapping.outputTable(knob, loudness.followedLevelDb(), ramp.ramping());
    const double g = level - loudness.inputGainDb() + loudness.correctionAt(knob);
    if (g != outputGainDb)
    {
        outputGainDb = g;
        outputGain = LaneMath<LaneSet>::exp10(g / 20.0);
        outputGainPending = false;
    }
}

WUMP_KERNEL_END
