#pragma once

#include "dsp/KnobSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The compressor written out plainly, one sample and one equation at a time, with std::pow,
// std::exp and std::log10 throughout. The optimised engine must match it bit for bit.
class ReferenceCompressor
{
public:
    static constexpr int numKnobPoints = 11;
    static constexpr int bypassLength = 7;

    ReferenceCompressor();

    void prepare(double sampleRate, int channels);
    void reset();
    void setKnob(double value);

    void process(float* const* channels, int numChannels, int numSamples);
    void processBypassed(float* const* channels, int numChannels, int numSamples);
    void feedBypassDelay(const float* const* channels, int numChannels, int numSamples);

    void applySettings(const KnobSettings& s);
    void setInputGainDb(double dB);
    void moveStateToKnob(double oldKnob, double newKnob);

    // Installs a part level that was saved with a project: the follower starts there at once.
    void installPartLevel(double levelDb, double seconds);

    static KnobSettings settingsFor(double knob, double levelDb);
    // Process-wide: every reference instance then uses std::pow and std::log10 throughout.
    static void useStandardMath(bool enabled);
    static double levelTable(double knob, double levelDb);
    // x^1.062 for x > 0, from the bits of x and two short polynomials.
    static double fastPow(double x);

    double getPartLevelDb() const noexcept { return partLevelDb; }
    double getPartSeconds() const noexcept { return partSeconds; }
    double getFollowedLevelDb() const noexcept { return followedLevelDb; }
    double getInputGainDb() const noexcept { return inputGainDb; }
    double getOutputGainDb() const noexcept { return outputGainDb; }
    double getOutputGain() const noexcept { return outputGain; }
    double getPreGain() const noexcept { return preGain; }
    float getBlockMaxGrDb() const noexcept { return blockMaxGrDb; }
    float getGrDb() const noexcept { return grDb; }
    double getKnob() const noexcept { return knob; }
    double getKnobTarget() const noexcept { return knobTarget; }
    int getRampRemaining() const noexcept { return rampRemaining; }
    int getRampSteps() const noexcept { return rampSteps; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    double getRho0() const noexcept { return rho0; }
    double getVC1() const noexcept { return vC1; }
    double getVC2() const noexcept { return vC2; }
    double getPeakV() const noexcept { return peakV; }
    double getDeviationSeconds() const noexcept { return deviationSeconds; }
    double getCorrectionDb(int point) const noexcept { return models[(std::size_t) point].correctionDb; }
    double getModelVC1(int point) const noexcept { return models[(std::size_t) point].vC1; }
    double getModelVC2(int point) const noexcept { return models[(std::size_t) point].vC2; }
    double getModelPeakV(int point) const noexcept { return models[(std::size_t) point].peakV; }

    // Test access to the model sidechain voltages that moveStateToKnob interpolates.
    void setModelSidechain(int point, double c1, double c2, double peak) noexcept;
    void setSidechain(double c1, double c2, double peak) noexcept;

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
        void clear() noexcept { *this = HalfBandStage(); }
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

    double gainElement(double d) noexcept;
    void timingStep(double u) noexcept;
    double fetStage(double x, double rho) const noexcept;
    void learnPartLevel(const float* const* channels, int numChannels, int i);
    void modelKnobPoints(const float* const* channels, int numChannels, int i, double inputPeak);
    void correctionTick(bool changed);
    void updateCorrections();
    void updateOutputGain();
    void refreshModelGains() noexcept;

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

    std::array<float, 2 * bypassLength> bypassDelay{};
    bool bypassSized = false;
    int32_t bypassWriteIndex = 0;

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
