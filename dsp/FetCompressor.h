#pragma once

#include "dsp/BypassDelay.h"
#include "dsp/DcBlocker.h"
#include "dsp/FetStage.h"
#include "dsp/FastMath.h"
#include "dsp/KnobMapping.h"
#include "dsp/KnobRamp.h"
#include "dsp/KnobSettings.h"
#include "dsp/Oversampler.h"
#include "dsp/Sidechain.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// A component-level FET compressor with one knob and loudness compensation: 4x oversampled FET
// stage, shared (stereo-linked) sidechain with soft knee, diode-fed two-capacitor timing network,
// fast peak path, DC blocker; a part-level learner, eleven knob-point models and K-weighted meters
// that hold the output loudness steady over the knob's travel. Double precision on float buffers.
class FetCompressor
{
public:
    static constexpr int numKnobPoints = 11;
    // The learner's memory: its level is the mean of this much programme, weighted to the latest.
    static constexpr double maxPartSeconds = 10.0;

    FetCompressor();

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
    // x^1.062 for x > 0, from the bits of x and two short polynomials.
    static double fastPow(double x);

    double getPartLevelDb() const noexcept { return partLevelDb; }
    double getPartSeconds() const noexcept { return partSeconds; }
    double getInputGainDb() const noexcept { return inputGainDb; }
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

    // Both channels side by side (lane 0, lane 1; lane 1 idles in mono), so that their identical
    // filter chains run as one.
    struct alignas(16) Lanes
    {
        double v[2] = {0.0, 0.0};
    };

    // The eleven knob-point models, one lane each (plus one idle lane), field by field.
    static constexpr int modelLanes = 12;
    struct alignas(32) KnobPointModels
    {
        double scGain[modelLanes], threshold[modelLanes], threshold2[modelLanes];
        double inGain[modelLanes], outScale[modelLanes], driveGain[modelLanes];
        double knee[modelLanes], knee2[modelLanes];
        double chargeC1C1[modelLanes], releaseC1C1[modelLanes], chargeC1C2[modelLanes],
            releaseC1C2[modelLanes];
        double chargeC2C1[modelLanes], releaseC2C1[modelLanes], chargeC2C2[modelLanes],
            releaseC2C2[modelLanes];
        double chargeC1Drive[modelLanes], chargeC2Drive[modelLanes];
        double vC1[modelLanes], vC2[modelLanes], peakV[modelLanes];
        double outPeak[modelLanes];
        double outPower[modelLanes], outPowerSlow[modelLanes];
        double correctionDb[modelLanes];
    };

    void installSettings(const KnobSettings& s, bool deferOutputGain) noexcept;
    void setInputGainDb(double dB);
    // Moves the sidechain's voltages by the difference of the models' between the two knob positions.
    void moveStateToKnob(double oldKnob, double newKnob);
    struct ModelInputs
    {
        double a, sum;
        bool active;
        double alpha, beta;
    };
    // The learner's work at the end of each 50 ms window.
    void closeWindow() noexcept;
    void updateOutputGain();
    void refreshModelGains() noexcept;

    double sampleRate = 44100.0;
    int32_t numChannels = 2;
    Oversampler oversampler;
    DcBlocker dcBlocker;
    Sidechain sidechain;
    FetStage fet;
    double preGain = 1.0;
    double outputGain = 1.0;
    double driveGain = 1.0;
    double inputGain = 1.0;
    double inputGainDb = 0.0;

    KnobRamp ramp;
    KnobMapping mapping;

    double partLevelDb = -24.0;
    double followedLevelDb = -24.0;
    double followCoef = 0.0;
    double partPower = 0.003981071705534972; // 10^-2.4
    double partSeconds = 0.0;
    double windowSum = 0.0;
    double windowPower = 0.0;
    double deviationSeconds = 0.0;
    // Deviating windows counted whole, so that the sixtieth triggers the relearn exactly.
    int32_t deviationWindows = 0;
    int32_t windowLength = 2205;
    int32_t windowCount = 0;
    bool learning = true;

    BypassDelay bypass;

    KnobPointModels models{};
    // Values handed from one model phase to the next within a sample.
    struct alignas(32) ModelScratch
    {
        double v[modelLanes], n[modelLanes], f[modelLanes], rho[modelLanes];
    } modelScratch{};
    std::array<double, 5> kStage1{{1.0, 0.0, 0.0, 0.0, 0.0}};
    std::array<double, 5> kStage2{{1.0, 0.0, 0.0, 0.0, 0.0}};
    // The same coefficients twice each, one per channel's lane.
    std::array<Lanes, 5> kStage1Lanes{{{{1.0, 1.0}}, {}, {}, {}, {}}};
    std::array<Lanes, 5> kStage2Lanes{{{{1.0, 1.0}}, {}, {}, {}, {}}};
    // The K-weighting's four state values, both channels of each side by side.
    std::array<Lanes, 4> kState{};
    double dt = 1.0 / 44100.0;
    double peakAttack = 0.0;
    double peakRelease = 0.0;
    double slowAlpha = 0.0;
    double slowerAlpha = 0.0;
    double kPowerCoef = 0.0;
    double gate = 1e-6;
    double kPower = 0.0;
    double inPower = 0.0, inPowerSlow = 0.0;
    double warmUpSeconds = 0.4;

    bool outputGainPending = false;
    // The correction interpolated at the knob, and the knob it was formed for (NaN: none).
    struct
    {
        double correctionKnob = std::numeric_limits<double>::quiet_NaN();
        double correction = 0.0;
    } knobTerms;

    double outputGainDb = 0.0;
    int32_t correctionCountdown = 0;
    bool settingsChanged = false;
    float grDb = 0.0f;
    float blockMaxGrDb = 0.0f;
};
