#include "dsp/FetCompressor.h"

#include "base/SimdDispatch.h"
#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace fetcircuit;

FetCompressor::FetCompressor()
{
    for (int p = 0; p < modelLanes; ++p)
    {
        models.scGain[p] = models.threshold[p] = models.threshold2[p] = 1.0;
        models.knee[p] = models.knee2[p] = 0.329;
        models.inGain[p] = models.outScale[p] = models.driveGain[p] = 0.0;
        models.chargeC1C1[p] = models.releaseC1C1[p] = models.chargeC1C2[p] = models.releaseC1C2[p] = 0.0;
        models.chargeC2C1[p] = models.releaseC2C1[p] = models.chargeC2C2[p] = models.releaseC2C2[p] = 0.0;
        models.chargeC1Drive[p] = models.chargeC2Drive[p] = 0.0;
        models.vC1[p] = models.vC2[p] = models.peakV[p] = models.outPeak[p] = 0.0;
        models.outPower[p] = models.outPowerSlow[p] = models.correctionDb[p] = 0.0;
    }
}

void FetCompressor::prepare(double fs, int channels)
{
    sampleRate = fs > 0.0 ? fs : 44100.0;
    numChannels = std::clamp(channels, 1, 2);

    sidechain.prepare(1.0 / (4.0 * sampleRate));
    fet.prepare();
    dcBlocker.prepare(sampleRate);

    ramp.prepare(sampleRate);

    windowLength = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));
    followCoef = 1.0 - FastMath::exp(-1.0 / (0.5 * sampleRate));
    windowSum = 0.0;
    windowCount = 0;

    dt = 1.0 / sampleRate;
    peakAttack = 1.0 - FastMath::exp(-dt / 0.00025);
    peakRelease = FastMath::exp(-4.0 * dt);
    slowAlpha = 0.125 * dt;
    slowerAlpha = dt / 2.5;
    kPowerCoef = 1.0 - FastMath::exp(-dt / 0.05);
    gate = 1e-6;

    {
        const double K = FastMath::tan(pi * 1681.974450955533 / sampleRate);
        const double Q = 0.7071752369554196;
        const double Vh = FastMath::pow(10.0, 0.19999219269866736);
        const double Vb = FastMath::pow(Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / Q + K * K;
        kStage1[0] = (Vh + Vb * K / Q + K * K) / a0;
        kStage1[1] = 2.0 * (K * K - Vh) / a0;
        kStage1[2] = (Vh - Vb * K / Q + K * K) / a0;
        kStage1[3] = 2.0 * (K * K - 1.0) / a0;
        kStage1[4] = (1.0 - K / Q + K * K) / a0;
    }
    {
        const double K = FastMath::tan(pi * 38.13547087602444 / sampleRate);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        kStage2[0] = 1.0;
        kStage2[1] = -2.0;
        kStage2[2] = 1.0;
        kStage2[3] = 2.0 * (K * K - 1.0) / a0;
        kStage2[4] = (1.0 - K / Q + K * K) / a0;
    }
    for (size_t i = 0; i < kStage1.size(); ++i)
    {
        kStage1Lanes[i] = {{kStage1[i], kStage1[i]}};
        kStage2Lanes[i] = {{kStage2[i], kStage2[i]}};
    }

    const double threshold2Ratio = FastMath::pow(10.0, 0.4);
    const double rho0 = fet.restingControl();
    const TimingNetwork::Span span = TimingNetwork::spanOf(dt);
    for (int p = 0; p < modelLanes; ++p)
    {
        // The idle twelfth lane copies the last point so that it computes nothing unusual.
        const int point = std::min(p, numKnobPoints - 1);
        const KnobSettings s = settingsFor(10.0 * point, -24.0);
        models.scGain[p] = s.sidechainOhms / 10000.0 + 1.0;
        models.threshold[p] = FastMath::pow(models.scGain[p], 0.416);
        models.threshold2[p] = threshold2Ratio * models.threshold[p];
        models.knee[p] = 0.329 * models.threshold[p];
        models.knee2[p] = 0.329 * models.threshold2[p];
        models.driveGain[p] = FastMath::pow(10.0, s.driveDb / 20.0);
        models.inGain[p] = models.driveGain[p] * inputGain;
        models.outScale[p] = (1.0 + rho0) * models.inGain[p];

        const TimingNetwork::Map charge = TimingNetwork::mapOf(span, 1.0 / s.attackOhms, s.releaseOhms);
        const TimingNetwork::Map release = TimingNetwork::mapOf(span, 0.0, s.releaseOhms);
        models.chargeC1C1[p] = charge.c1FromC1;
        models.chargeC1C2[p] = charge.c1FromC2;
        models.chargeC2C1[p] = charge.c2FromC1;
        models.chargeC2C2[p] = charge.c2FromC2;
        models.chargeC1Drive[p] = charge.c1FromDrive;
        models.chargeC2Drive[p] = charge.c2FromDrive;
        models.releaseC1C1[p] = release.c1FromC1;
        models.releaseC1C2[p] = release.c1FromC2;
        models.releaseC2C1[p] = release.c2FromC1;
        models.releaseC2C2[p] = release.c2FromC2;
    }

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

    for (int p = 0; p < modelLanes; ++p)
        models.vC1[p] = models.vC2[p] = models.peakV[p] = models.outPeak[p] = 0.0;
    kState = {};
    kPower = 0.0;

    applySettings(settingsFor(ramp.value(), followedLevelDb));
    correctionCountdown = 0;
    updateOutputGain();
}

double FetCompressor::fastPow(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    const uint64_t mantissaBits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m = m * 0.5; // exact, as m / 2
        e = e + 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double log2x =
        e + s * (2.8853900817779268 +
                 z * (0.9617966939259756 +
                      z * (0.5770780163555854 + z * (0.4121985831111324 + z * 0.3205988979753252))));
    const double y = limit(1.062 * log2x, -1000.0, 1000.0);
    const double n = std::floor(y);
    const double f = y - n;
    const double q =
        1.0 +
        f * (0.6931471805599453 +
             f * (0.2402265069591007 +
                  f * (0.0555041086648216 +
                       f * (0.0096181291076285 +
                            f * (0.0013333558146428 +
                                 f * (0.0001540353039338 + f * (1.5252733804e-05 + f * 1.321548679e-06)))))));
    const uint64_t scaleBits = (uint64_t) ((int64_t) n + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return q * scale;
}

void FetCompressor::applySettings(const KnobSettings& s)
{
    installSettings(s, false);
}

void FetCompressor::installSettings(const KnobSettings& s, bool deferOutputGain) noexcept
{
    const double scGain = s.sidechainOhms / 10000.0 + 1.0;
    sidechain.setSettings(scGain, mapping.thresholdFor(scGain), 1.0 / s.attackOhms, s.releaseOhms);
    driveGain = FastMath::exp10(s.driveDb / 20.0);
    setInputGainDb(s.inputGainDb);
    // Deferred when the output-gain update that follows at once may replace it anyway.
    outputGainPending = deferOutputGain;
    if (!deferOutputGain)
        outputGain = FastMath::exp10(s.outputTrimDb / 20.0);
    outputGainDb = s.outputTrimDb;
    settingsChanged = true;
}

void FetCompressor::setInputGainDb(double d)
{
    if (!(d == inputGainDb))
    {
        inputGainDb = d;
        inputGain = FastMath::exp10(d / 20.0);
        refreshModelGains();
    }
    preGain = inputGain * driveGain;
}

void FetCompressor::refreshModelGains() noexcept
{
    for (int p = 0; p < modelLanes; ++p)
    {
        models.inGain[p] = models.driveGain[p] * inputGain;
        models.outScale[p] = (1.0 + fet.restingControl()) * models.inGain[p];
    }
}

void FetCompressor::setKnob(double x)
{
    if (ramp.set(x))
        applySettings(settingsFor(ramp.value(), followedLevelDb));
}

void FetCompressor::moveStateToKnob(double a, double b)
{
    a = limit(a, 0.0, 100.0);
    b = limit(b, 0.0, 100.0);
    int ia, ib;
    double fa, fb;
    knobSegment(a, ia, fa);
    knobSegment(b, ib, fb);
    auto at = [](const double* q, int i, double f) { return q[i] + (q[i + 1] - q[i]) * f; };
    const double d1 = at(models.vC1, ib, fb) - at(models.vC1, ia, fa);
    const double d2 = at(models.vC2, ib, fb) - at(models.vC2, ia, fa);
    const double dp = at(models.peakV, ib, fb) - at(models.peakV, ia, fa);
    sidechain.shift({d1, d2, dp});
}

void FetCompressor::installPartLevel(double L, double s)
{
    partLevelDb = followedLevelDb = L;
    partPower = FastMath::pow(10.0, L / 10.0);
    partSeconds = std::min(maxPartSeconds, s);
    applySettings(settingsFor(ramp.value(), L));
}

void FetCompressor::closeWindow() noexcept
{
    const double ms = windowSum / windowCount;
    const double Lw = 10.0 * FastMath::log10(ms + 1e-30);
    windowSum = 0.0;
    windowCount = 0;
    if (!(Lw > -60.0))
        return;
    windowPower = windowPower <= 0.0 ? ms : windowPower + (ms - windowPower) * 0.05;
    const double Ls = 10.0 * FastMath::log10(windowPower + 1e-30);
    if (partSeconds > 0.0 && std::abs(Ls - partLevelDb) > 6.0)
        deviationWindows += 1;
    else
        deviationWindows = std::max(0, deviationWindows - 1);
    deviationSeconds = 0.05 * deviationWindows;
    if (deviationWindows >= 60)
    {
        partPower = windowPower;
        partSeconds = 0.05;
        partLevelDb = Ls;
        deviationWindows = 0;
        deviationSeconds = 0.0;
    }
    if (partSeconds <= 0.0 || Lw > partLevelDb - 20.0)
    {
        const double m = std::min(maxPartSeconds, partSeconds + 0.05);
        partSeconds = m;
        partPower += (ms - partPower) * (0.05 / m);
        partLevelDb = 10.0 * FastMath::log10(partPower + 1e-30);
    }
}

void FetCompressor::updateOutputGain()
{
    const double knob = ramp.value();
    const double k = limit(knob, 0.0, 100.0);
    int i;
    double f;
    knobSegment(k, i, f);
    const double lo = models.correctionDb[i];
    const double hi = models.correctionDb[i + 1];
    const double c = limit(lo + (hi - lo) * f, -12.0, 12.0);
    const double g = levelTable(knob, followedLevelDb) - inputGainDb + c;
    if (g != outputGainDb)
    {
        outputGainDb = g;
        outputGain = FastMath::exp10(g / 20.0);
        outputGainPending = false;
    }
}

void FetCompressor::process(float* const* ch, int n, int N)
{
    const int nc = std::min(numChannels, n);
    if (ch == nullptr || nc < 1 || N < 1)
        return;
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
