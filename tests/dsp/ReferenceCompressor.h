#pragma once

#include "dsp/KnobSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The compressor's per-sample loop written out plainly, one sample and one equation at a time:
// the knob ramp, the oversampled FET stage and its sidechain, the knob-point models with their
// meters and corrections, the output gain. The optimised engine must match it bit for bit.
//
// What the loop takes from elsewhere is taken from the engine itself: the knob mapping and the
// level table (FetCompressor's own, tested against their closed forms), and the part level the
// learner follows, sample by sample, as a track recorded from an engine fed the same input (the
// learner, like the bypass delay, is tested against its definition instead).
class ReferenceCompressor
{
public:
    static constexpr int numKnobPoints = 11;

    void prepare(double sampleRate, int channels);
    void setKnob(double value);

    // followedLevelDb[i]: the learner's followed part level after input sample i.
    void process(float* const* channels, int numChannels, int numSamples, const double* followedLevelDb);

    // Process-wide: every reference instance then uses std::pow, std::exp and std::log10 throughout.
    static void useStandardMath(bool enabled);

    double getInputGainDb() const noexcept { return inputGainDb; }
    double getOutputGainDb() const noexcept { return outputGainDb; }
    float getBlockMaxGrDb() const noexcept { return blockMaxGrDb; }
    double getCorrectionDb(int point) const noexcept { return models[(std::size_t) point].correctionDb; }

private:
    struct AllpassSection
    {
        double x = 0.0, y = 0.0;
    };

    // Polyphase half-band pair: two allpass branches of N first-order sections each.
    template <std::size_t N> struct HalfBandStage
    {
        std::array<AllpassSection, N> branch0{}, branch1{};
        double held = 0.0;
    };

    struct ChannelState
    {
        HalfBandStage<4> up1, down1;
        HalfBandStage<2> up2a, up2b, down2a, down2b;
        double dcIn = 0.0, dcOut = 0.0;
    };

    struct KnobPointModel
    {
        double scGain = 0.0, threshold = 0.0, threshold2 = 0.0;
        double inGain = 0.0, outScale = 0.0, driveGain = 0.0;
        double knee = 0.0, knee2 = 0.0;
        // Interleaved charge/release pairs, then the two drive weights of the charging map.
        double chargeC1C1 = 0.0, releaseC1C1 = 0.0, chargeC1C2 = 0.0, releaseC1C2 = 0.0;
        double chargeC2C1 = 0.0, releaseC2C1 = 0.0, chargeC2C2 = 0.0, releaseC2C2 = 0.0;
        double chargeC1Drive = 0.0, chargeC2Drive = 0.0;
        double vC1 = 0.0, vC2 = 0.0, peakV = 0.0;
        double outPeak = 0.0;
        double outPower = 0.0, outPowerSlow = 0.0;
        double correctionDb = 0.0;
    };

    void reset();
    void applySettings(const KnobSettings& s);
    void setInputGainDb(double dB);
    void moveStateToKnob(double oldKnob, double newKnob);
    double gainElement(double d) noexcept;
    void timingStep(double u) noexcept;
    double fetStage(double x, double rho) const noexcept;
    void followPartLevel(double levelDb);
    void modelKnobPoints(const float* const* channels, int numChannels, int i, double inputPeak);
    void correctionTick(bool changed);
    void updateCorrections();
    void updateOutputGain();

    double sampleRate = 44100.0;
    double dtOs = 1.0 / (4.0 * 44100.0);
    int32_t numChannels = 2;
    double rho0 = 0.0;
    double fetCurve = 1.0;
    double releaseOhms = 27000.0;
    double peakAttackOs = 0.0;
    double peakReleaseOs = 0.0;
    double dcPole = 0.0;
    std::array<ChannelState, 2> channelStates{};
    double vC1 = 0.0, vC2 = 0.0, peakV = 0.0;
    std::array<double, 2> detector{};
    double scGain = 1.0;
    double threshold = 1.0;
    double attackSiemens = 0.001;
    double preGain = 1.0;
    double outputGain = 1.0;
    double peakGain = 1.0;
    double threshold2 = 1.0;
    double driveGain = 1.0;
    double inputGain = 1.0;
    double inputGainDb = 0.0;

    double knob = 35.0;
    double knobTarget = 35.0;
    double knobStep = 0.0;
    int32_t rampRemaining = 0;
    int32_t rampSteps = 1;
    bool knobInitialised = false;

    double followedLevelDb = -24.0;

    std::array<KnobPointModel, numKnobPoints> models{};
    std::array<double, 5> kStage1{{1.0, 0.0, 0.0, 0.0, 0.0}};
    std::array<double, 5> kStage2{{1.0, 0.0, 0.0, 0.0, 0.0}};
    std::array<std::array<double, 4>, 2> kState{};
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

    double outputGainDb = 0.0;
    int32_t correctionCountdown = 0;
    bool settingsChanged = false;
    float grDb = 0.0f;
    float blockMaxGrDb = 0.0f;
};
