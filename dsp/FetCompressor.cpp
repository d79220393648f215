/*
 * Sets the compressor up, turns knob and part-level changes into gains and sidechain values, and
 * hands each block to the sample loop of the active instruction set. Setting changes from outside
 * and the loop's own ramp steps meet in installSettings, which raises a flag. The loop takes that
 * flag at its next sample and works out the output gain again from the table and the loudness
 * correction.
 */
#include "dsp/FetCompressor.h"

#include "base/SimdDispatch.h"
#include "dsp/FastMath.h"
#include "dsp/lanes/ScalarLanes.h"

#include <algorithm>

// Outside the per-sample loop the plain lanes serve: every lane set gives the same bits.
using Plain = lanes::Scalar;

void FetCompressor::prepare(double fs, int channels)
{
    // Zero, negative and NaN rates all fail the comparison and become 44100.
    sampleRate = fs > 0.0 ? fs : 44100.0;
    numChannels = std::clamp(channels, 1, 2);

    // The sidechain steps once per oversampled sub-sample: at 48000 Hz, every 1/192000 s.
    sidechain.prepare(1.0 / (4.0 * sampleRate));
    fet.prepare();
    dcBlocker.prepare(sampleRate);
    ramp.prepare(sampleRate);
    loudness.prepare(sampleRate, fet.restingControl(), fet.curvature());
    bypass.prepare();

    reset();
}

void FetCompressor::reset()
{
    oversampler.reset();
    dcBlocker.reset();
    sidechain.reset();
    ramp.reset();
    bypass.reset();
    grDb = 0.0f;
    loudness.reset();

    // Reads the ramp and the followed level, so both must be reset first.
    applySettings(settingsFor(ramp.value(), loudness.followedLevelDb()));
    updateOutputGain<Plain>();
}

void FetCompressor::setKnob(double x)
{
    if (ramp.set(x))
        applySettings(settingsFor(ramp.value(), loudness.followedLevelDb()));
}

void FetCompressor::applySettings(const KnobSettings& s)
{
    installSettings(s, false);
}

void FetCompressor::installSettings(const KnobSettings& s, bool deferOutputGain) noexcept
{
    const double scGain = s.sidechainOhms / 10000.0 + 1.0;
    sidechain.setSettings(scGain, mapping.thresholdFor(scGain), 1.0 / s.attackOhms, s.releaseOhms);
    // Must precede setInputGainDb, which multiplies driveGain into preGain.
    driveGain = FastMath::exp10(s.driveDb / 20.0);
    setInputGainDb<Plain>(s.inputGainDb);
    // While pending, outputGain is stale but outputGainDb already holds the new trim. If
    // updateOutputGain finds the same dB value it converts nothing, and the loop's pending check
    // does it.
    outputGainPending = deferOutputGain;
    if (!deferOutputGain)
        outputGain = FastMath::exp10(s.outputTrimDb / 20.0);
    outputGainDb = s.outputTrimDb;
    settingsChanged = true;
}

void FetCompressor::moveStateToKnob(double from, double to) noexcept
{
    const KnobPointModels::Shift d = loudness.stateShift(from, to);
    sidechain.shift({d.c1, d.c2, d.peak});
}

void FetCompressor::installPartLevel(double levelDb, double seconds)
{
    loudness.installPartLevel(levelDb, seconds);
    applySettings(settingsFor(ramp.value(), levelDb));
}

void FetCompressor::process(float* const* ch, int n, int N)
{
    const int nc = std::min(numChannels, n);
    if (ch == nullptr || nc < 1 || N < 1)
        return;
    // Checked before any sample runs, so a null channel leaves buffers and state untouched.
    for (int j = 0; j < nc; ++j)
        if (ch[j] == nullptr)
            return;

    switch (base::SimdDispatch::active())
    {
#if defined(WUMP_SIMD_X86_64)
    case base::SimdLevel::avx2:
        processAvx2(ch, nc, N);
        return;
    case base::SimdLevel::sse2:
        processSse2(ch, nc, N);
        return;
#endif
#if defined(WUMP_SIMD_ARM64)
    case base::SimdLevel::neon:
        processNeon(ch, nc, N);
        return;
#endif
    default:
        processScalar(ch, nc, N);
        return;
    }
}

void FetCompressor::feedBypassDelay(const float* const* ch, int n, int N)
{
    bypass.feed(ch, n, N);
}

void FetCompressor::processBypassed(float* const* ch, int n, int N)
{
    if (bypass.process(ch, n, N))
        grDb = 0.0f;
}
