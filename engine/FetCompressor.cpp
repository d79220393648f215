/*
 * Runs a feedback compressor at four times the sample rate: each sub-step derives a gain element's
 * resistance ratio from the rectified output of the sub-step before, then bends the sample with
 * it. The knob and a slowly learnt programme level set the thresholds, time constants and gains.
 * Beside the audio path, a bank of simplified models at the plain sample rate follows the same
 * input at fixed knob points. Their loudness corrects the make-up gain, and their sidechain
 * voltages shift the real ones while the knob ramps. prepare must run before audio, since it sets
 * the step sizes and fills the models, and it ends in reset.
 */
#include "engine/FetCompressor.h"

#include "engine/FastMath.h"
#include "engine/FetCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

using namespace fetcircuit;

FetCompressor::FetCompressor()
{
    // Harmless numbers for the lanes, so that gain and knee arithmetic before prepare finds no
    // zero threshold or knee width. With zero input gain the models' output stays at zero.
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
    // An object with static storage can be constructed before the runtime has looked at the
    // processor, so the detection is started by hand before it is queried.
    __builtin_cpu_init();
    vectorKernels = __builtin_cpu_supports("avx2");
    refreshTimingSteps();
}

void FetCompressor::setVectorKernels(bool enabled) noexcept
{
    // A request only: without AVX2 the flag stays false, because runModels would then execute
    // instructions the processor lacks.
    vectorKernels = enabled && __builtin_cpu_supports("avx2");
}

void FetCompressor::refreshTimingSteps() noexcept
{
    // One trapezoidal step of two capacitors joined by a coupling resistor, written as (I - hA)
    // new = (I + hA) old + drive, where h is half the step. f and o are the diagonal entries of
    // hA, both negative or zero; timingA12 and timingA21 are the off-diagonal entries of I - hA.
    // Must be repeated whenever dtOs, attackSiemens or releaseOhms changes.
    const double h = dtOs / 2.0;
    const double g = 1.0 / couplingOhms;
    const double m = g / c1Farads;
    const double o = -(g / c2Farads) * h;
    timingHM = h * m;
    timingHG2 = h * (g / c2Farads);
    timingOnePlusO = 1.0 + o;
    timingOneMinusO = 1.0 - o;
    timingA12 = -h * m;
    timingA21 = -h * (g / c2Farads);
    // The two steps differ only in the attack conductance, which is connected while charging and
    // absent while discharging.
    for (TimingStep* step : {&releaseStep, &chargeStep})
    {
        const double Ga = step == &chargeStep ? attackSiemens : 0.0;
        const double f = -(1.0 / releaseOhms + Ga + g) / c1Farads * h;
        step->ga = Ga;
        step->onePlusF = 1.0 + f;
        step->oneMinusF = 1.0 - f;
        // The divisor of the 2x2 solution. With positive resistances f times o is at least
        // timingA12 times timingA21, so det is never below one and the division cannot fail.
        step->det = (1.0 - f) * (1.0 - o) - timingA12 * timingA21;
    }
}

void FetCompressor::prepare(double fs, int channels)
{
    // Zero, negative and NaN rates all fail the comparison and fall back to 44100.
    sampleRate = fs > 0.0 ? fs : 44100.0;
    numChannels = std::clamp(channels, 1, 2);

    dtOs = 1.0 / (4.0 * sampleRate);
    // The resistance ratio at rest, about 0.585. The stage then passes 1 / (1 + rho0), which is -4
    // dB, and the factor 1 + rho0 applied after the stage brings a small signal back to unity.
    rho0 = std::pow(10.0, 0.2) - 1.0;
    fetCurve = (1.0 + rho0) * 0.002 / (0.1 / (1.0 + rho0));
    // One-pole coefficient for a time constant of 0.25 ms at the sub-step rate. expm1 keeps the
    // digits that 1 - exp would lose for so small an argument.
    peakAttackOs = -std::expm1(-dtOs / 0.00025);
    peakReleaseOs = std::exp(-4.0 * dtOs);
    // Pole of a first-order high-pass at 5 Hz that removes the offset left by the asymmetric gain
    // stage.
    dcPole = std::exp(-2.0 * pi * 5.0 / sampleRate);

    // A ramp of 50 ms, for example 2205 samples at 44100. At least one step, because setKnob
    // divides by it.
    rampSteps = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));

    windowLength = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));
    followCoef = 1.0 - std::exp(-1.0 / (0.5 * sampleRate));
    windowSum = 0.0;
    windowCount = 0;

    dt = 1.0 / sampleRate;
    peakAttack = 1.0 - std::exp(-dt / 0.00025);
    peakRelease = std::exp(-4.0 * dt);
    // Averaging rates of 1/8 and 1/2.5 per second. They equal the warm-up formulas in
    // modelKnobPoints at 8 seconds (0.3125 * 8 = 2.5), so the handover makes no jump.
    slowAlpha = 0.125 * dt;
    slowerAlpha = dt / 2.5;
    kPowerCoef = 1.0 - std::exp(-dt / 0.05);
    gate = 1e-6;

    {
        // First weighting filter: a high shelf with gain 1 at zero frequency and Vh, about +4 dB,
        // at the top. The tangent prewarps the corner so that it stays put at every sample rate.
        // Entries 0 to 2 are the numerator, 3 and 4 the feedback terms, all divided by a0.
        const double K = std::tan(pi * 1681.974450955533 / sampleRate);
        const double Q = 0.7071752369554196;
        const double Vh = std::pow(10.0, 0.19999219269866736);
        const double Vb = std::pow(Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / Q + K * K;
        kStage1[0] = (Vh + Vb * K / Q + K * K) / a0;
        kStage1[1] = 2.0 * (K * K - Vh) / a0;
        kStage1[2] = (Vh - Vb * K / Q + K * K) / a0;
        kStage1[3] = 2.0 * (K * K - 1.0) / a0;
        kStage1[4] = (1.0 - K / Q + K * K) / a0;
    }
    {
        // Second weighting filter: a high-pass with a double zero at zero frequency. Its numerator
        // is not divided by a0, so the passband gain is a0, about 1.0054 at 44100. The same
        // weighted power feeds the input and the model meters, so this factor cancels in their
        // ratio.
        const double K = std::tan(pi * 38.13547087602444 / sampleRate);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        kStage2[0] = 1.0;
        kStage2[1] = -2.0;
        kStage2[2] = 1.0;
        kStage2[3] = 2.0 * (K * K - 1.0) / a0;
        kStage2[4] = (1.0 - K / Q + K * K) / a0;
    }

    for (int p = 0; p < modelLanes; ++p)
    {
        // The idle twelfth lane copies the last point so that it computes nothing unusual.
        const int point = std::min(p, numKnobPoints - 1);
        // The level of -24 is arbitrary here: it affects only the input gain and output trim,
        // which the models do not take from s. The resistances and the drive depend on the knob
        // alone, so the lanes need no rebuilding when the programme level moves.
        const KnobSettings s = settingsFor(10.0 * point, -24.0);
        models.scGain[p] = s.sidechainOhms / 10000.0 + 1.0;
        models.threshold[p] = std::pow(models.scGain[p], 0.416);
        models.threshold2[p] = std::pow(10.0, 0.4) * models.threshold[p];
        models.knee[p] = 0.329 * models.threshold[p];
        models.knee2[p] = 0.329 * models.threshold2[p];
        models.driveGain[p] = std::pow(10.0, s.driveDb / 20.0);
        // Uses the input gain already in force, because setInputGainDb skips refreshing the models
        // when its decibel value has not changed.
        models.inGain[p] = models.driveGain[p] * inputGain;
        models.outScale[p] = (1.0 + rho0) * models.inGain[p];

        // The same trapezoidal step as refreshTimingSteps, but for a whole sample and with the
        // matrix inverse multiplied out in advance. A model step then needs a few products and no
        // division: new C1 = c11 * C1 + c12 * C2, plus the drive term while charging.
        const double h = dt / 2.0;
        const double g = 1.0 / couplingOhms;
        const double o = -(g / c2Farads) * h;
        const double a12 = -h * (g / c1Farads);
        // C2 is connected only to the coupling resistor, so its diagonal and off-diagonal entries
        // are the same number.
        const double a21 = o;
        for (int charging = 0; charging < 2; ++charging)
        {
            const double Ga = charging ? 1.0 / s.attackOhms : 0.0;
            const double f = -(Ga + 1.0 / s.releaseOhms + g) / c1Farads * h;
            const double det = (1.0 - f) * (1.0 - o) - a12 * a21;
            const double c11 = ((1.0 + f) * (1.0 - o) - h * (g / c2Farads) * a12) / det;
            const double c12 = 2.0 * h * (g / c1Farads) / det;
            const double c21 = (h * (g / c2Farads) * (1.0 - f) - (1.0 + f) * a21) / det;
            const double c22 = ((1.0 + o) * (1.0 - f) - h * (g / c1Farads) * a21) / det;
            if (charging)
            {
                models.chargeC1C1[p] = c11;
                models.chargeC1C2[p] = c12;
                models.chargeC2C1[p] = c21;
                models.chargeC2C2[p] = c22;
                // The drive is held constant over the step, so it enters with the full dt, while
                // the capacitor terms use half of it at each end.
                const double F = Ga * dt / c1Farads;
                models.chargeC1Drive[p] = (1.0 - o) * F / det;
                models.chargeC2Drive[p] = -a21 * F / det;
            }
            else
            {
                models.releaseC1C1[p] = c11;
                models.releaseC1C2[p] = c12;
                models.releaseC2C1[p] = c21;
                models.releaseC2C2[p] = c22;
            }
        }
    }

    bypassDelay.fill(0.0f);
    // From here on the bypass methods do their work; before that they return without touching the
    // audio.
    bypassSized = true;

    // Last, because it installs settings that depend on the new step size and on the freshly
    // filled lanes.
    reset();
}

void FetCompressor::reset()
{
    // Clears the filters, the sidechain and the models' sidechain, but keeps what was learnt: the
    // part level, the long power averages and the corrections. A restart therefore begins with the
    // make-up gain already settled.
    channels = ChannelStates();
    vC1 = vC2 = peakV = 0.0;
    detector = {0.0, 0.0};
    // An unfinished ramp is completed at once, and clearing knobInitialised makes the next setKnob
    // jump instead of ramp.
    knob = knobTarget;
    rampRemaining = 0;
    knobInitialised = false;
    bypassDelay.fill(0.0f);
    bypassWriteIndex = 0;
    grDb = 0.0f;

    for (int p = 0; p < modelLanes; ++p)
        models.vC1[p] = models.vC2[p] = models.peakV[p] = models.outPeak[p] = 0.0;
    for (auto& k : kState)
        k = {0.0, 0.0, 0.0, 0.0};
    kPower = 0.0;

    applySettings(settingsFor(knob, followedLevelDb));
    // Makes the first processed sample recompute the corrections instead of waiting for a
    // 32-sample turn.
    correctionCountdown = 0;
    // applySettings has installed the bare table trim; this adds the correction that survived the
    // reset.
    updateOutputGain();
}

namespace
{
// The knob mapping with its powers and logarithm supplied by the caller, so that a caller that
// remembers earlier results gets exactly the same settings.
template <typename Pow, typename Log> KnobSettings mapKnob(double k, double L, Pow&& power, Log&& logarithm)
{
    // t runs from 0 to 150 in three stretches of 50. The attack resistance falls from 1000 to 220
    // ohms over the first, up to knob 33.3, and then stays. The release resistance holds 27000
    // over the first, then falls to 15000 at t = 100 and about 8333 at t = 150.
    k = limit(k, 0.0, 100.0);
    const double t = 1.5 * k;
    KnobSettings s;
    // Two exponential pieces that meet at t = 50: 56000 * 39.2857 = 2200000. The second reaches
    // ten million at t = 100.
    s.sidechainOhms = t <= 50.0 ? 56000.0 * FastMath::pow(39.285714285714285, t / 50.0)
                                : 2200000.0 * FastMath::pow(4.545454545454546, (t - 50.0) / 50.0);
    s.attackOhms = 1000.0 * power(0, 0.22, std::min(t, 50.0) / 50.0);
    s.releaseOhms = 27000.0 * power(1, 0.5555555555555556, std::max(t - 50.0, 0.0) / 50.0);
    // The first term is the threshold in decibels, so the drive rises exactly as the threshold
    // does. The second term is then the drive relative to it: flat at -3.75 dB up to t of about
    // 27, and rising to +11 dB at t = 150.
    s.driveDb = 20.0 * logarithm(power(2, s.sidechainOhms / 10000.0 + 1.0, 0.416)) +
                std::max(t * 12.0 / 100.0 - 7.0, -3.75);
    // Brings the programme to -24 dB within 12 dB either way: a level of -30 gets +6, a level of
    // -40 gets +12 instead of +16.
    s.inputGainDb = limit(-24.0 - L, -12.0, 12.0);
    // The table is relative to the untouched input, so the normalising gain is taken off again.
    s.outputTrimDb = FetCompressor::levelTable(k, L) - s.inputGainDb;
    return s;
}
} // namespace

KnobSettings FetCompressor::settingsFor(double k, double L)
{
    // Computes each power afresh and touches no cache, so it leaves the remembered results of a
    // running ramp alone.
    return mapKnob(
        k, L, [](int, double x, double y) { return FastMath::pow(x, y); },
        [](double x) { return FastMath::log10(x); });
}

double FetCompressor::cachedPow(int slot, double x, double y) noexcept
{
    // One remembered result per slot, matched on exact equality of both arguments. The slot
    // numbers are fixed by mapKnob: 0 attack, 1 release, 2 threshold; installSettings shares slot
    // 2 and so finds its power already done.
    PowCache& c = powCache[(size_t) slot];
    // Written as a negation so that a NaN counts as a miss and is computed again.
    if (!(x == c.x && y == c.y))
    {
        c.x = x;
        c.y = y;
        c.result = FastMath::pow(x, y);
    }
    return c.result;
}

// During a ramp the attack power stands still above knob 33.3 and the release power below it, and
// the threshold's power is asked for twice per step.
KnobSettings FetCompressor::settingsForCached(double k, double L) noexcept
{
    return mapKnob(
        k, L, [this](int slot, double x, double y) { return cachedPow(slot, x, y); },
        [this](double x)
        {
            if (!(x == logCache.x))
            {
                logCache.x = x;
                logCache.result = FastMath::log10(x);
            }
            return logCache.result;
        });
}

double FetCompressor::levelTable(double k, double L)
{
    // Bilinear interpolation in a table with columns every 5 knob units and rows every 6 dB from
    // -36 to -6; values outside are held at the edge. For k = 52 and L = -20: x = 10.4, so column
    // 10 with fx = 0.4; two row levels lie below L, so r = 2 and fy = 4 / 6.
    L = limit(L, -36.0, -6.0);
    k = limit(k, 0.0, 100.0);
    const double x = k / 5.0;
    // Capped at 19 so that knob 100 reads the last column through fx = 1 instead of running past
    // the row.
    const int c = std::min(19, (int) x);
    const double fx = x - c;
    int r = 0;
    for (double level : {-30.0, -24.0, -18.0, -12.0})
        if (level < L)
            ++r;
    const double fy = (L - (-36.0 + 6.0 * r)) / 6.0;
    const double* lo = levelRows[r];
    const double* hi = levelRows[r + 1];
    return ((1.0 - fx) * lo[c] + fx * lo[c + 1]) * (1.0 - fy) + ((1.0 - fx) * hi[c] + fx * hi[c + 1]) * fy;
}

double FetCompressor::fastPow(double x)
{
    // Approximates x^1.062 as 2^(1.062 * log2 x) for the models, trading accuracy for speed. x
    // must be positive: the sign bit is masked off, and callers handle v = 0 themselves. For x =
    // 4: log2x = 2, y = 2.124, n = 2, f = 0.124, and the result is about 1.0898 * 4 = 4.359.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    const uint64_t mantissaBits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // Centres the mantissa around one, between 0.707 and 1.414, so that s stays within 0.172 and
    // the short odd series in s suffices.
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
    // The limits keep n + 1023 between 23 and 2023, a valid exponent field, so the bits assembled
    // below form a normal power of two.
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
    // The order matters: the timing steps need the new resistances, and driveGain must be set
    // before setInputGainDb multiplies it into preGain.
    scGain = s.sidechainOhms / 10000.0 + 1.0;
    threshold = cachedPow(2, scGain, 0.416);
    attackSiemens = 1.0 / s.attackOhms;
    releaseOhms = s.releaseOhms;
    refreshTimingSteps();
    driveGain = FastMath::exp10(s.driveDb / 20.0);
    setInputGainDb(s.inputGainDb);
    // Deferred when the output-gain update that follows at once may replace it anyway.
    outputGainPending = deferOutputGain;
    if (!deferOutputGain)
        outputGain = FastMath::exp10(s.outputTrimDb / 20.0);
    peakGain = 10001.0;
    // Records the gain in decibels even when the linear value is deferred; process later converts
    // this number if updateOutputGain has not replaced it.
    outputGainDb = s.outputTrimDb;
    // Tells the next processed sample to run updateOutputGain, which puts the correction on top of
    // the bare trim.
    settingsChanged = true;
    // The second threshold lies a factor of 2.512, or 8 dB, above the first.
    threshold2 = std::pow(10.0, 0.4) * threshold;
}

void FetCompressor::setInputGainDb(double d)
{
    // The exponential and the refresh of the model lanes run only on a real change. preGain below
    // is formed every time, because driveGain may have changed on its own.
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
    // Only the input gain varies between calls to prepare, so the two products that contain it are
    // rebuilt from the stored drive gains.
    for (int p = 0; p < modelLanes; ++p)
    {
        models.inGain[p] = models.driveGain[p] * inputGain;
        models.outScale[p] = (1.0 + rho0) * models.inGain[p];
    }
}

void FetCompressor::setKnob(double x)
{
    x = limit(x, 0.0, 100.0);
    // The first value after a reset is taken at once, so that playback does not begin with a sweep
    // from an old position.
    if (!knobInitialised)
    {
        knobInitialised = true;
        knob = knobTarget = x;
        rampRemaining = 0;
        applySettings(settingsFor(x, followedLevelDb));
        return;
    }
    // Repeating the current target leaves a running ramp alone. A new target starts a full ramp
    // from wherever the knob is: from 20 to 70 at 44100 is 50 / 2205, about 0.0227 per sample.
    if (x != knobTarget)
    {
        knobTarget = x;
        rampRemaining = rampSteps;
        knobStep = (x - knob) / rampSteps;
    }
}

void FetCompressor::moveStateToKnob(double a, double b)
{
    // The models show which voltages each knob position would have settled at for this same audio.
    // The real voltages are moved by the difference between positions b and a, which keeps their
    // own deviation from the models and spares them a slow recharge after a turn of the knob. The
    // results are held at zero or above.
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
    vC1 = std::max(0.0, vC1 + d1);
    vC2 = std::max(0.0, vC2 + d2);
    peakV = std::max(0.0, peakV + dp);
}

void FetCompressor::installPartLevel(double L, double s)
{
    // Sets the learnt and the followed level together, so that no glide follows. partPower must
    // match L, since learnPartLevel goes on averaging in power: L = -20 gives 0.01. s says how
    // many seconds of evidence the level carries, and so how slowly later windows move it.
    partLevelDb = followedLevelDb = L;
    partPower = std::pow(10.0, L / 10.0);
    partSeconds = std::min(maxPartSeconds, s);
    applySettings(settingsFor(knob, L));
}

void FetCompressor::setModelSidechain(int point, double c1, double c2, double peak) noexcept
{
    // These values are both the start of that model's next step and the reference from which
    // moveStateToKnob takes its differences.
    models.vC1[point] = c1;
    models.vC2[point] = c2;
    models.peakV[point] = peak;
}

void FetCompressor::setSidechain(double c1, double c2, double peak) noexcept
{
    vC1 = c1;
    vC2 = c2;
    peakV = peak;
}

// The sidechain voltages live in registers through a sample's four sub-steps.
__attribute__((always_inline)) inline void FetCompressor::timingStep(double u,
                                                                     SidechainState& sc) const noexcept
{
    // Both old voltages are copied first, because each new voltage depends on both. r1 and r2 are
    // the right-hand sides of the implicit step, solved by Cramer's rule with the constants from
    // refreshTimingSteps.
    const double c1 = sc.c1, c2 = sc.c2;
    const double r2 = timingHG2 * c1 + timingOnePlusO * c2;
    double n1, n2;
    // A branch, not a select: while the drive stays below C1 (the usual case) the discharge step,
    // which needs nothing of the drive, is taken at once without waiting for the drive.
    if (__builtin_expect(u > c1, 0))
    {
        const TimingStep& step = chargeStep;
        const double r1 = step.onePlusF * c1 + timingHM * c2 + step.ga * u * dtOs / c1Farads;
        n1 = (r1 * timingOneMinusO - timingA12 * r2) / step.det;
        n2 = (r2 * step.oneMinusF - timingA21 * r1) / step.det;
    }
    else
    {
        // With no attack conductance the charging term is +0 (the drive is never negative) and
        // adding it changes nothing.
        const TimingStep& step = releaseStep;
        const double r1 = step.onePlusF * c1 + timingHM * c2;
        n1 = (r1 * timingOneMinusO - timingA12 * r2) / step.det;
        n2 = (r2 * step.oneMinusF - timingA21 * r1) / step.det;
    }
    // Tiny remainders are set to zero, so that a long decay in silence does not end in slow
    // subnormal arithmetic.
    sc.c1 = flushed(n1);
    sc.c2 = flushed(n2);
}

__attribute__((always_inline)) inline double FetCompressor::gainElement(double d,
                                                                        SidechainState& sc) const noexcept
{
    // Two detectors see the same level. The first charges the capacitor pair through the attack
    // resistance; the second, with the higher threshold, drives a fast peak follower. Their
    // voltages add up to the control voltage.
    const double L = 10.0 * d;
    const double e = softKnee(L - threshold, 0.329 * threshold);
    const double u = std::min(rail, e * scGain);
    timingStep(u, sc);
    const double e2 = softKnee(L - threshold2, 0.329 * threshold2);
    // With a gain of 10001 an excess of about 0.0024 already reaches the rail, so this detector
    // acts almost as a switch.
    const double u2 = std::min(rail, e2 * peakGain);
    if (u2 > sc.peak)
        sc.peak += (u2 - sc.peak) * peakAttackOs;
    else
        sc.peak = flushed(sc.peak * peakReleaseOs);
    const double v = sc.c1 + sc.peak;
    if (v > 0.0)
        return rho0 * (1.0 + FastMath::pow1062(v / 0.958));
    return rho0;
}

void FetCompressor::learnPartLevel(const float* const* ch, int n, int i)
{
    // Collects the mean power of 50 ms windows and judges the level once per window; the samples
    // between only add to the sum.
    if (learning)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double x = sanitised(ch[j][i]);
            sum += x * x;
        }
        windowCount += 1;
        windowSum += sum / n;
        if (windowCount >= windowLength)
        {
            const double ms = windowSum / windowCount;
            const double Lw = 10.0 * std::log10(ms + 1e-30);
            windowSum = 0.0;
            windowCount = 0;
            // Windows below -60 dB count neither as evidence for a level nor as a deviation from
            // it, so silence leaves the learnt level alone.
            if (Lw > -60.0)
            {
                windowPower = windowPower <= 0.0 ? ms : windowPower + (ms - windowPower) * 0.05;
                const double Ls = 10.0 * std::log10(windowPower + 1e-30);
                // Counts windows whose smoothed level is more than 6 dB away from the learnt one,
                // and counts down again when they agree. Isolated loud or quiet passages therefore
                // cancel out, while 60 net windows, 3 seconds, mean that the programme has
                // changed.
                if (partSeconds > 0.0 && std::abs(Ls - partLevelDb) > 6.0)
                    deviationWindows += 1;
                else
                    deviationWindows = std::max(0, deviationWindows - 1);
                deviationSeconds = 0.05 * deviationWindows;
                if (deviationWindows >= 60)
                {
                    // The old average is dropped and restarted from the recent level with the
                    // weight of a single window, so it adapts quickly again.
                    partPower = windowPower;
                    partSeconds = 0.05;
                    partLevelDb = Ls;
                    deviationWindows = 0;
                    deviationSeconds = 0.0;
                }
                // Once a level is known, windows more than 20 dB below it are left out, so that
                // pauses do not drag it down.
                if (partSeconds <= 0.0 || Lw > partLevelDb - 20.0)
                {
                    // A running mean: the first window has weight 0.05 / 0.05 = 1 and replaces
                    // partPower entirely, and after one second each has weight 1/20. Once
                    // maxPartSeconds is reached the weight stops shrinking and old material fades
                    // out.
                    const double m = std::min(maxPartSeconds, partSeconds + 0.05);
                    partSeconds = m;
                    partPower += (ms - partPower) * (0.05 / m);
                    partLevelDb = 10.0 * std::log10(partPower + 1e-30);
                }
            }
        }
    }

    if (followedLevelDb != partLevelDb)
    {
        // An exponential approach would never quite arrive, so the last 0.0001 dB are jumped; the
        // equality test above then ends the updates.
        if (std::abs(partLevelDb - followedLevelDb) < 1e-4)
            followedLevelDb = partLevelDb;
        else
            followedLevelDb = followedLevelDb + (partLevelDb - followedLevelDb) * followCoef;
        // The input gain moves here and the output gain must answer in the same sample. process
        // reads this flag only after the call to learnPartLevel for that reason.
        settingsChanged = true;
        setInputGainDb(limit(-24.0 - followedLevelDb, -12.0, 12.0));
    }
}

FetCompressor::ModelInputs FetCompressor::modelKnobPoints(const float* const* ch, int n, int i, double a)
{
    // Runs both weighting filters in transposed form, two state values each. sum becomes the
    // weighted power added over the channels.
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const double x = sanitised(ch[j][i]);
        auto& st = kState[(size_t) j];
        const double y1 = kStage1[0] * x + st[0];
        const double s1 = kStage1[1] * x - kStage1[3] * y1 + st[1];
        const double s2 = kStage1[2] * x - kStage1[4] * y1;
        const double y2 = kStage2[0] * y1 + st[2];
        const double t1 = kStage2[1] * y1 - kStage2[3] * y2 + st[3];
        const double t2 = kStage2[2] * y1 - kStage2[4] * y2;
        st[0] = flushed(s1);
        st[1] = flushed(s2);
        st[2] = flushed(t1);
        st[3] = flushed(t2);
        sum += y2 * y2;
    }
    // a is the oversampled peak divided by preGain, which is not finite when that gain is zero;
    // one such value would stay in the models' feedback for good.
    if (!std::isfinite(a))
        a = 0.0;

    // Channel mean smoothed over 50 ms. Below the gate, -60 dB, the long averages stand still, so
    // pauses do not change the loudness comparison.
    kPower += (sum / n - kPower) * kPowerCoef;
    const bool active = kPower > gate;

    double alpha, beta;
    if (warmUpSeconds < 8.0)
    {
        // While little has been heard the averaging time equals warmUpSeconds, which grows by half
        // the elapsed active time, so early estimates settle fast. The value has to start above
        // zero, because it is a divisor.
        alpha = dt / warmUpSeconds;
        beta = dt / (0.3125 * warmUpSeconds);
    }
    else
    {
        alpha = slowAlpha;
        beta = slowerAlpha;
    }

    // The models run after the meters' own update: neither reads what the other writes.
    const ModelInputs in{a, sum, active, alpha, beta};
    if (active)
    {
        // The same two cascaded averages, with the same coefficients, as for each model's output
        // power. Only so can updateCorrections compare the two as a plain ratio.
        inPower += (sum - inPower) * alpha;
        inPowerSlow += (inPower - inPowerSlow) * beta;
        if (warmUpSeconds < 8.0)
            warmUpSeconds = std::min(8.0, warmUpSeconds + 0.5 * dt);
    }
    // With vector kernels the models are not run here: process passes the returned inputs to
    // runModels, one phase per sub-step.
    if (!vectorKernels)
        runModelsScalar(in);
    return in;
}

void FetCompressor::runModelsScalar(const ModelInputs& in) noexcept
{
    const double a = in.a, sum = in.sum, alpha = in.alpha, beta = in.beta;
    const bool active = in.active;
    const double S = fetCurve;
    auto& m = models;
    for (int p = 0; p < numKnobPoints; ++p)
    {
        // The feedback path of a model: it is driven by its own output peak from the sample
        // before.
        const double L = 10.0 * m.outPeak[p];
        const double e = softKnee(L - m.threshold[p], m.knee[p]);
        const double u = std::min(rail, e * m.scGain[p]);
        double n1, n2;
        // The discharge coefficients contain no attack conductance, so the drive matters only
        // while it lies above the C1 voltage.
        if (u > m.vC1[p])
        {
            n1 = m.chargeC1C1[p] * m.vC1[p] + m.chargeC1C2[p] * m.vC2[p] + m.chargeC1Drive[p] * u;
            n2 = m.chargeC2C1[p] * m.vC1[p] + m.chargeC2C2[p] * m.vC2[p] + m.chargeC2Drive[p] * u;
        }
        else
        {
            n1 = m.releaseC1C1[p] * m.vC1[p] + m.releaseC1C2[p] * m.vC2[p];
            n2 = m.releaseC2C1[p] * m.vC1[p] + m.releaseC2C2[p] * m.vC2[p];
        }
        m.vC1[p] = flushed(n1);
        m.vC2[p] = flushed(n2);

        const double e2 = softKnee(L - m.threshold2[p], m.knee2[p]);
        const double u2 = std::min(rail, e2 * 10001.0);
        if (u2 > m.peakV[p])
            m.peakV[p] += (u2 - m.peakV[p]) * peakAttack;
        else
            m.peakV[p] = flushed(m.peakV[p] * peakRelease);

        const double v = m.vC1[p] + m.peakV[p];
        // The factor is 1 / 0.958, the same control law as gainElement with the approximate power.
        const double rho = v > 0.0 ? rho0 * (1.0 + fastPow(1.0438413361169103 * v)) : rho0;

        // D is the gain from raw input to model output, taken at the sample's peak. At B = W both
        // branches give an output of rho / (2S) before scaling, so the curve has no step; at rest
        // W is about 7.52 and that output about 5.82. Up to W the root's argument is at least 1,
        // so it stays real.
        const double B = a * m.inGain[p];
        double D;
        if (B > rho / (2.0 * S) + rho * rho / (4.0 * S))
            D = (1.0 - rho * rho / (4.0 * S) / B) * m.outScale[p];
        else
            D = 2.0 * m.outScale[p] / (std::sqrt((1.0 + rho) * (1.0 + rho) - 4.0 * S * B) + (1.0 + rho));
        m.outPeak[p] = D * a;
        if (active)
        {
            // Applies the peak's gain to the weighted input power, so the model's loudness is
            // estimated without filtering a separate output signal.
            m.outPower[p] += (D * D * sum - m.outPower[p]) * alpha;
            m.outPowerSlow[p] += (m.outPower[p] - m.outPowerSlow[p]) * beta;
        }
    }
}

namespace
{
// Four lanes of the same arithmetic as the scalar path: every operation is the same IEEE
// operation in the same order, so the results are identical bit for bit.
struct Avx
{
    __attribute__((target("avx2"))) static inline __m256d abs(__m256d v)
    {
        return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    }

    __attribute__((target("avx2"))) static inline __m256d flushed(__m256d v)
    {
        // Lanes smaller than 1e-30 become an all-ones mask, which andnot turns into zero.
        const __m256d small = _mm256_cmp_pd(abs(v), _mm256_set1_pd(1e-30), _CMP_LT_OQ);
        return _mm256_andnot_pd(small, v);
    }

    // e <= -w ? 0 : (e < w ? (e + w)^2 / (4w) : e). The division only when a lane is inside the
    // knee, which is rare: the divider is the scarcest unit of the whole sample step.
    __attribute__((target("avx2"))) static inline __m256d softKnee(__m256d e, __m256d w)
    {
        const __m256d below = _mm256_cmp_pd(e, w, _CMP_LT_OQ);
        const __m256d off = _mm256_cmp_pd(e, _mm256_sub_pd(_mm256_setzero_pd(), w), _CMP_LE_OQ);
        __m256d r = e;
        if (__builtin_expect(_mm256_movemask_pd(_mm256_andnot_pd(off, below)) != 0, 0))
        {
            const __m256d ew = _mm256_add_pd(e, w);
            const __m256d knee = _mm256_div_pd(_mm256_mul_pd(ew, ew), _mm256_mul_pd(_mm256_set1_pd(4.0), w));
            r = _mm256_blendv_pd(e, knee, below);
        }
        // Lanes at or below -w are zeroed last, so whatever the knee formula gave them does not
        // matter.
        return _mm256_andnot_pd(off, r);
    }

    // std::min(24.0, x): x when x < 24, else 24.
    __attribute__((target("avx2"))) static inline __m256d railed(__m256d x)
    {
        // The operand order counts: the instruction returns its second operand when a lane is NaN,
        // and std::min(rail, x) likewise returns the rail.
        return _mm256_min_pd(x, _mm256_set1_pd(rail));
    }

    __attribute__((target("avx2"))) static inline void fastPowLog(__m256d x, __m256d& n, __m256d& f)
    {
        const __m256i bits = _mm256_castpd_si256(x);
        const __m256i biased = _mm256_and_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x7ff));
        // AVX2 has no conversion from 64-bit integers to doubles. Placing the small integer in the
        // low mantissa bits of 2^52 and subtracting 2^52 gives it exactly.
        const __m256d twoTo52 = _mm256_castsi256_pd(_mm256_set1_epi64x(0x4330000000000000LL));
        __m256d e = _mm256_sub_pd(
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(biased, _mm256_castpd_si256(twoTo52))),
                          twoTo52),
            _mm256_set1_pd(1023.0));
        __m256d m = _mm256_castsi256_pd(
            _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffLL)),
                            _mm256_set1_epi64x(0x3ff0000000000000LL)));
        const __m256d big = _mm256_cmp_pd(m, _mm256_set1_pd(1.4142135623730951), _CMP_GT_OQ);
        m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), big); // exact, as m / 2
        e = _mm256_blendv_pd(e, _mm256_add_pd(e, _mm256_set1_pd(1.0)), big);
        const __m256d one = _mm256_set1_pd(1.0);
        const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
        const __m256d z = _mm256_mul_pd(s, s);
        // The nested polynomial of fastPow from the inside out, in separate multiplications and
        // additions; fusing them would change the last bits.
        __m256d poly = _mm256_mul_pd(z, _mm256_set1_pd(0.3205988979753252));
        poly = _mm256_mul_pd(z, _mm256_add_pd(_mm256_set1_pd(0.4121985831111324), poly));
        poly = _mm256_mul_pd(z, _mm256_add_pd(_mm256_set1_pd(0.5770780163555854), poly));
        poly = _mm256_mul_pd(z, _mm256_add_pd(_mm256_set1_pd(0.9617966939259756), poly));
        poly = _mm256_add_pd(_mm256_set1_pd(2.8853900817779268), poly);
        const __m256d log2x = _mm256_add_pd(e, _mm256_mul_pd(s, poly));
        __m256d y = _mm256_mul_pd(_mm256_set1_pd(1.062), log2x);
        // limit(): v < lo ? lo : (v > hi ? hi : v)
        y = _mm256_blendv_pd(y, _mm256_set1_pd(1000.0), _mm256_cmp_pd(y, _mm256_set1_pd(1000.0), _CMP_GT_OQ));
        y = _mm256_blendv_pd(y, _mm256_set1_pd(-1000.0),
                             _mm256_cmp_pd(y, _mm256_set1_pd(-1000.0), _CMP_LT_OQ));
        n = _mm256_floor_pd(y);
        f = _mm256_sub_pd(y, n);
    }

    __attribute__((target("avx2"))) static inline __m256d fastPowExp(__m256d n, __m256d f)
    {
        const __m256d one = _mm256_set1_pd(1.0);
        __m256d q = _mm256_mul_pd(f, _mm256_set1_pd(1.321548679e-06));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(1.5252733804e-05), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.0001540353039338), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.0013333558146428), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.0096181291076285), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.0555041086648216), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.2402265069591007), q));
        q = _mm256_mul_pd(f, _mm256_add_pd(_mm256_set1_pd(0.6931471805599453), q));
        q = _mm256_add_pd(one, q);
        // Adding 2^52 leaves n + 1023 as an integer in the lowest mantissa bits, and the shift
        // moves it into the exponent field while the rest falls off the top. For n = 2 the field
        // is 1025, which is 2^2.
        const __m256i nBits =
            _mm256_castpd_si256(_mm256_add_pd(n, _mm256_set1_pd(1023.0 + 4503599627370496.0)));
        const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(nBits, 52));
        return _mm256_mul_pd(q, scale);
    }
};
} // namespace

// The models in four phases over all three groups, so that each phase is a short piece of work
// that the processor can run beside one sidechain sub-step.
__attribute__((target("avx2"))) void FetCompressor::runModels(const ModelInputs& in, int phase) noexcept
{
    // All four phases must run once per sample in the order 0 to 3. Phase 0 steps the voltages
    // from the previous outPeak and leaves v, phase 1 turns v into n and f, phase 2 these into
    // rho, and phase 3 writes the new outPeak and the power averages. The loads and stores are the
    // aligned kind, so the arrays need 32-byte alignment.
    auto& m = models;
    auto& t = modelScratch;
    const __m256d one = _mm256_set1_pd(1.0);
    if (phase == 0)
    {
        for (int p = 0; p < modelLanes; p += 4)
        {
            const __m256d L = _mm256_mul_pd(_mm256_set1_pd(10.0), _mm256_load_pd(m.outPeak + p));
            const __m256d e =
                Avx::softKnee(_mm256_sub_pd(L, _mm256_load_pd(m.threshold + p)), _mm256_load_pd(m.knee + p));
            const __m256d u = Avx::railed(_mm256_mul_pd(e, _mm256_load_pd(m.scGain + p)));
            const __m256d c1 = _mm256_load_pd(m.vC1 + p);
            const __m256d c2 = _mm256_load_pd(m.vC2 + p);
            // Charge and release results are both computed and the mask picks one per lane, in
            // place of the scalar branch.
            const __m256d charging = _mm256_cmp_pd(u, c1, _CMP_GT_OQ);
            const __m256d ch1 =
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(m.chargeC1C1 + p), c1),
                                            _mm256_mul_pd(_mm256_load_pd(m.chargeC1C2 + p), c2)),
                              _mm256_mul_pd(_mm256_load_pd(m.chargeC1Drive + p), u));
            const __m256d ch2 =
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(m.chargeC2C1 + p), c1),
                                            _mm256_mul_pd(_mm256_load_pd(m.chargeC2C2 + p), c2)),
                              _mm256_mul_pd(_mm256_load_pd(m.chargeC2Drive + p), u));
            const __m256d re1 = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(m.releaseC1C1 + p), c1),
                                              _mm256_mul_pd(_mm256_load_pd(m.releaseC1C2 + p), c2));
            const __m256d re2 = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(m.releaseC2C1 + p), c1),
                                              _mm256_mul_pd(_mm256_load_pd(m.releaseC2C2 + p), c2));
            const __m256d n1 = Avx::flushed(_mm256_blendv_pd(re1, ch1, charging));
            const __m256d n2 = Avx::flushed(_mm256_blendv_pd(re2, ch2, charging));
            _mm256_store_pd(m.vC1 + p, n1);
            _mm256_store_pd(m.vC2 + p, n2);

            const __m256d e2 = Avx::softKnee(_mm256_sub_pd(L, _mm256_load_pd(m.threshold2 + p)),
                                             _mm256_load_pd(m.knee2 + p));
            const __m256d u2 = Avx::railed(_mm256_mul_pd(e2, _mm256_set1_pd(10001.0)));
            const __m256d pv = _mm256_load_pd(m.peakV + p);
            const __m256d attack =
                _mm256_add_pd(pv, _mm256_mul_pd(_mm256_sub_pd(u2, pv), _mm256_set1_pd(peakAttack)));
            const __m256d release = Avx::flushed(_mm256_mul_pd(pv, _mm256_set1_pd(peakRelease)));
            const __m256d newPeak = _mm256_blendv_pd(release, attack, _mm256_cmp_pd(u2, pv, _CMP_GT_OQ));
            _mm256_store_pd(m.peakV + p, newPeak);
            _mm256_store_pd(t.v + p, _mm256_add_pd(n1, newPeak));
        }
    }
    else if (phase == 1)
    {
        for (int p = 0; p < modelLanes; p += 4)
        {
            __m256d n, f;
            Avx::fastPowLog(_mm256_mul_pd(_mm256_set1_pd(1.0438413361169103), _mm256_load_pd(t.v + p)), n, f);
            _mm256_store_pd(t.n + p, n);
            _mm256_store_pd(t.f + p, f);
        }
    }
    else if (phase == 2)
    {
        const __m256d vRho0 = _mm256_set1_pd(rho0);
        for (int p = 0; p < modelLanes; p += 4)
        {
            const __m256d powered = Avx::fastPowExp(_mm256_load_pd(t.n + p), _mm256_load_pd(t.f + p));
            // A lane with v = 0 has gone through the logarithm as well; its meaningless power is
            // replaced by rho0 here.
            const __m256d rho =
                _mm256_blendv_pd(vRho0, _mm256_mul_pd(vRho0, _mm256_add_pd(one, powered)),
                                 _mm256_cmp_pd(_mm256_load_pd(t.v + p), _mm256_setzero_pd(), _CMP_GT_OQ));
            _mm256_store_pd(t.rho + p, rho);
        }
    }
    else
    {
        const double S = fetCurve;
        const __m256d vA = _mm256_set1_pd(in.a);
        const __m256d vSum = _mm256_set1_pd(in.sum);
        const __m256d twoS = _mm256_set1_pd(2.0 * S);
        const __m256d fourS = _mm256_set1_pd(4.0 * S);
        const __m256d invTwoS = _mm256_set1_pd(1.0 / (2.0 * S));
        const __m256d invFourS = _mm256_set1_pd(1.0 / (4.0 * S));
        for (int p = 0; p < modelLanes; p += 4)
        {
            const __m256d rho = _mm256_load_pd(t.rho + p);
            const __m256d B = _mm256_mul_pd(vA, _mm256_load_pd(m.inGain + p));
            const __m256d outScale = _mm256_load_pd(m.outScale + p);
            const __m256d onePlusRho = _mm256_add_pd(one, rho);
            // The argument can be negative in a lane far above W. Such a lane is never surely
            // below, so the exact path underneath replaces its NaN.
            const __m256d root =
                _mm256_sqrt_pd(_mm256_sub_pd(_mm256_mul_pd(onePlusRho, onePlusRho), _mm256_mul_pd(fourS, B)));
            const __m256d dBelow =
                _mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), outScale), _mm256_add_pd(root, onePlusRho));
            __m256d D = dBelow;
            // The knee point W only decides between the two branches, and peaks are nearly always
            // well below it: a bound from reciprocals (within 1e-15 of W) settles that without
            // dividing; close calls and peaks above it take the exact quotients.
            const __m256d approxW =
                _mm256_add_pd(_mm256_mul_pd(rho, invTwoS), _mm256_mul_pd(_mm256_mul_pd(rho, rho), invFourS));
            const __m256d surelyBelow =
                _mm256_cmp_pd(B, _mm256_mul_pd(approxW, _mm256_set1_pd(1.0 - 1e-12)), _CMP_LT_OQ);
            if (__builtin_expect(_mm256_movemask_pd(surelyBelow) != 15, 0))
            {
                const __m256d rr4 = _mm256_div_pd(_mm256_mul_pd(rho, rho), fourS);
                const __m256d W = _mm256_add_pd(_mm256_div_pd(rho, twoS), rr4);
                const __m256d dAbove = _mm256_mul_pd(_mm256_sub_pd(one, _mm256_div_pd(rr4, B)), outScale);
                D = _mm256_blendv_pd(dBelow, dAbove, _mm256_cmp_pd(B, W, _CMP_GT_OQ));
            }
            _mm256_store_pd(m.outPeak + p, _mm256_mul_pd(D, vA));
            if (in.active)
            {
                const __m256d op = _mm256_load_pd(m.outPower + p);
                const __m256d newOp = _mm256_add_pd(
                    op, _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(D, D), vSum), op),
                                      _mm256_set1_pd(in.alpha)));
                _mm256_store_pd(m.outPower + p, newOp);
                const __m256d ops = _mm256_load_pd(m.outPowerSlow + p);
                _mm256_store_pd(
                    m.outPowerSlow + p,
                    _mm256_add_pd(ops, _mm256_mul_pd(_mm256_sub_pd(newOp, ops), _mm256_set1_pd(in.beta))));
            }
        }
    }
}

void FetCompressor::correctionTick(bool changed)
{
    // Corrections are costly and move slowly, so they are renewed every 32 samples. In between,
    // the gain is recomputed only when the knob, the level or the settings moved.
    correctionCountdown -= 1;
    if (correctionCountdown < 1)
    {
        correctionCountdown = 32;
        updateCorrections();
        updateOutputGain();
    }
    else if (changed)
    {
        updateOutputGain();
    }
}

void FetCompressor::updateCorrections()
{
    // The correction is the measured input-to-output ratio of a model minus what the table
    // predicts net of input gain. If a model calls for -9 dB and the table says -7 with no input
    // gain, the correction is -2. Without enough power on either side it is zero and the table
    // stands alone.
    const bool present = inPowerSlow > 1e-30;
    for (int p = 0; p < numKnobPoints; ++p)
    {
        if (present && models.outPowerSlow[p] > 1e-30)
            models.correctionDb[p] = 10.0 * std::log10(inPowerSlow / models.outPowerSlow[p]) -
                                     (levelTable(10.0 * p, followedLevelDb) - inputGainDb);
        else
            models.correctionDb[p] = 0.0;
    }
}

void FetCompressor::updateOutputGain()
{
    const double k = limit(knob, 0.0, 100.0);
    int i;
    double f;
    knobSegment(k, i, f);
    const double lo = models.correctionDb[i];
    const double hi = models.correctionDb[i + 1];
    // Interpolated between the two neighbouring models and held within 12 dB. At a model's own
    // knob point an unlimited correction cancels the table, so g is the measured ratio itself.
    const double c = limit(lo + (hi - lo) * f, -12.0, 12.0);
    const double g = levelTable(knob, followedLevelDb) - inputGainDb + c;
    // An unchanged value skips the exponential. outputGainPending then stays as it was, and
    // process converts outputGainDb if a ramp step had left it waiting.
    if (g != outputGainDb)
    {
        outputGainDb = g;
        outputGain = FastMath::exp10(g / 20.0);
        outputGainPending = false;
    }
}

namespace
{
// The two channels as the two lanes of one SSE2 register.
inline __m128d load(const double* v) noexcept
{
    return _mm_load_pd(v);
}

inline void store(double* v, __m128d x) noexcept
{
    _mm_store_pd(v, x);
}

inline __m128d flushedPair(__m128d v) noexcept
{
    const __m128d small = _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), v), _mm_set1_pd(1e-30));
    return _mm_andnot_pd(small, v);
}

// N allpass sections in series, the state flushed, the unflushed output passed on.
template <int N, typename Sections>
inline __m128d branch(Sections& sections, const double* coefficients, int first, __m128d s) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        auto& sec = sections[(size_t) k];
        // A first-order allpass: y = c * (input - previous output) + previous input. The
        // coefficients of the two branches are interleaved, hence the stride of two and the start
        // at first.
        const __m128d y =
            _mm_add_pd(_mm_mul_pd(_mm_set1_pd(coefficients[first + 2 * k]), _mm_sub_pd(s, load(sec.y.v))),
                       load(sec.x.v));
        store(sec.x.v, s);
        store(sec.y.v, flushedPair(y));
        s = y;
    }
    return s;
}

template <int N, typename Stage>
inline __m128d decimate(Stage& stage, const double* coefficients, __m128d even, __m128d odd) noexcept
{
    const __m128d a = branch<N>(stage.branch0, coefficients, 0, even);
    // The odd branch receives the odd sample of the previous call, which is the one-sample delay
    // between the two paths of the half-band filter. It must be read before the new one is stored.
    const __m128d b = branch<N>(stage.branch1, coefficients, 1, load(stage.held.v));
    store(stage.held.v, odd);
    // The branches agree in the lower half band and oppose each other in the upper, so their mean
    // passes the first and cancels the second.
    return _mm_mul_pd(_mm_set1_pd(0.5), _mm_add_pd(a, b));
}
} // namespace

void FetCompressor::process(float* const* ch, int n, int N)
{
    // One missing channel pointer leaves the whole block untouched, with no state advanced.
    const int nc = std::min(numChannels, n);
    if (ch == nullptr || nc < 1 || N < 1)
        return;
    for (int j = 0; j < nc; ++j)
        if (ch[j] == nullptr)
            return;

    const double S = fetCurve;
    const double twoS = 2.0 * S;
    const double fourS = 4.0 * S;
    const double invTwoS = 1.0 / twoS;
    const double invFourS = 1.0 / fourS;
    const __m128d absMask = _mm_set1_pd(-0.0);
    auto& cs = channels;

    // Lane 0 is the first channel. The rectified output of the previous block's last sub-step
    // carries the feedback across the block boundary.
    __m128d det = _mm_set_pd(detector[1], detector[0]);
    float M = 0.0f;
    double ratio = 1.0, peakRatio = 0.0, candidateFloor = 0.0;
    for (int i = 0; i < N; ++i)
    {
        learnPartLevel(ch, nc, i);

        bool changed = settingsChanged;
        settingsChanged = false;

        if (rampRemaining >= 1)
        {
            rampRemaining -= 1;
            const double old = knob;
            // The last step takes the target itself, so that rounding summed over the ramp leaves
            // no remainder.
            knob = rampRemaining == 0 ? knobTarget : knob + knobStep;
            changed = true;
            // The voltages move before the new settings are installed, and both happen before this
            // sample's sub-steps use them.
            moveStateToKnob(old, knob);
            installSettings(settingsForCached(knob, followedLevelDb), true);
        }

        correctionTick(changed);
        // Reached with the flag still set only when correctionTick kept the installed decibel
        // value; otherwise updateOutputGain has already made the conversion.
        if (outputGainPending)
        {
            outputGain = FastMath::exp10(outputGainDb / 20.0);
            outputGainPending = false;
        }

        // With one channel the second lane carries silence through the same arithmetic and is left
        // out of the peak, the detector and the output.
        const __m128d x = _mm_set_pd(nc >= 2 ? sanitised(ch[1][i]) : 0.0, sanitised(ch[0][i]));
        const __m128d u = _mm_mul_pd(_mm_set1_pd(preGain), x);
        // Doubles the rate: the two allpass branches fed with the same sample give the earlier and
        // the later output. The next four lines do it again, so sub[0] to sub[3] are in time
        // order.
        const __m128d B = branch<4>(cs.up1.branch0, halfBand8, 0, u);
        const __m128d C = branch<4>(cs.up1.branch1, halfBand8, 1, u);
        __m128d sub[4];
        sub[0] = branch<2>(cs.up2a.branch0, halfBand4, 0, B);
        sub[1] = branch<2>(cs.up2a.branch1, halfBand4, 1, B);
        sub[2] = branch<2>(cs.up2b.branch0, halfBand4, 0, C);
        sub[3] = branch<2>(cs.up2b.branch1, halfBand4, 1, C);

        __m128d peak = _mm_max_pd(_mm_max_pd(_mm_andnot_pd(absMask, sub[0]), _mm_andnot_pd(absMask, sub[1])),
                                  _mm_max_pd(_mm_andnot_pd(absMask, sub[2]), _mm_andnot_pd(absMask, sub[3])));
        double peaks[2];
        _mm_storeu_pd(peaks, peak);
        const double P = nc >= 2 ? std::max(peaks[0], peaks[1]) : peaks[0];

        // Dividing by preGain refers the peak to the raw input, because each model applies its own
        // drive.
        const ModelInputs modelInputs = modelKnobPoints(ch, nc, i, P / preGain);

        double rho = rho0;
        SidechainState sc{vC1, vC2, peakV};
        for (int k = 0; k < 4; ++k)
        {
            // The model groups are independent of the sidechain: spread between the sub-steps, the
            // processor overlaps the two long dependency chains.
            if (vectorKernels)
                runModels(modelInputs, k);
            // max(detector 0, detector 1), kept in a register from sub-step to sub-step.
            const double d = _mm_cvtsd_f64(nc >= 2 ? _mm_max_sd(det, _mm_unpackhi_pd(det, det)) : det);
            // The detector holds the output of the sub-step before, so the loop has a delay of one
            // sub-step. The channels share one detector value and one rho, which keeps the stereo
            // image still under gain reduction.
            rho = gainElement(d, sc);
            // The FET stage, both channels at once with this sub-step's rho.
            const double onePlusRho = 1.0 + rho;
            const __m128d xs = sub[k];
            const __m128d root = _mm_sqrt_pd(
                _mm_sub_pd(_mm_set1_pd(onePlusRho * onePlusRho), _mm_mul_pd(_mm_set1_pd(fourS), xs)));
            // Written with the root in the denominator, so small samples lose no digits to
            // cancellation. Only positive samples can reach W; negative ones always follow this
            // curve, which makes the stage asymmetric.
            const __m128d below =
                _mm_div_pd(_mm_mul_pd(_mm_set1_pd(2.0), xs), _mm_add_pd(_mm_set1_pd(onePlusRho), root));
            __m128d X = below;
            // As in the models: W only picks the branch, and a bound without division settles it
            // for all but close calls and samples above it.
            const double approxW = rho * invTwoS + rho * rho * invFourS;
            if (__builtin_expect(
                    _mm_movemask_pd(_mm_cmplt_pd(xs, _mm_set1_pd(approxW * (1.0 - 1e-12)))) != 3, 0))
            {
                const double W = rho / twoS + rho * rho / fourS;
                // Past W the curve goes on as a straight line of slope one that meets the lower
                // curve at rho / (2S).
                const __m128d above = _mm_sub_pd(xs, _mm_set1_pd(rho * rho / fourS));
                const __m128d isBelow = _mm_cmple_pd(xs, _mm_set1_pd(W));
                X = _mm_or_pd(_mm_and_pd(isBelow, below), _mm_andnot_pd(isBelow, above));
            }
            // Undoes the resting loss of the stage; the result is both the audio and, rectified,
            // the next detector input.
            sub[k] = _mm_mul_pd(_mm_set1_pd(1.0 + rho0), X);
            det = _mm_andnot_pd(absMask, sub[k]);
        }

        vC1 = sc.c1;
        vC2 = sc.c2;
        peakV = sc.peak;

        // The logarithm only where it can raise the block's maximum: a ratio more than 1e-12 below
        // the largest so far gives the smaller value whatever the last bits (log10 is within an ulp).
        ratio = (1.0 + rho) / (1.0 + rho0);
        if (ratio >= candidateFloor)
        {
            M = std::max(M, (float) (20.0 * FastMath::log10(ratio)));
            if (ratio > peakRatio)
            {
                peakRatio = ratio;
                candidateFloor = ratio * (1.0 - 1e-12);
            }
        }

        // The sub-samples go back in the time order in which they were made: pairs to twice the
        // rate, then to the original.
        const __m128d h0 = decimate<2>(cs.down2a, halfBand4, sub[0], sub[1]);
        const __m128d h1 = decimate<2>(cs.down2b, halfBand4, sub[2], sub[3]);
        const __m128d e = decimate<4>(cs.down1, halfBand8, h0, h1);

        // The DC blocker runs before the output gain, so changes of that gain do not enter its
        // memory.
        const __m128d y =
            _mm_add_pd(_mm_sub_pd(e, load(cs.dcIn.v)), _mm_mul_pd(_mm_set1_pd(dcPole), load(cs.dcOut.v)));
        store(cs.dcIn.v, e);
        store(cs.dcOut.v, flushedPair(y));
        double outs[2];
        _mm_storeu_pd(outs, _mm_mul_pd(y, _mm_set1_pd(outputGain)));
        ch[0][i] = (float) outs[0];
        if (nc >= 2)
            ch[1][i] = (float) outs[1];
    }
    double detectors[2];
    _mm_storeu_pd(detectors, det);
    detector[0] = detectors[0];
    // With one channel the stored second detector keeps its value instead of taking the silent
    // lane's.
    if (nc >= 2)
        detector[1] = detectors[1];
    // The current meter shows the block's last sample, while blockMaxGrDb keeps its largest
    // reduction and starts each block at zero.
    grDb = (float) (20.0 * FastMath::log10(ratio));
    blockMaxGrDb = M;
}

void FetCompressor::feedBypassDelay(const float* const* ch, int n, int N)
{
    if (ch == nullptr || N < 1 || !bypassSized)
        return;
    // Records the input without producing output, so that processBypassed finds real history when
    // it takes over. Both advance the same write index; each channel owns one stretch of
    // bypassLength samples.
    const int nc = std::min(n, 2);
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < nc; ++j)
            bypassDelay[(size_t) (j * bypassLength + bypassWriteIndex)] = ch[j][i];
        bypassWriteIndex = (bypassWriteIndex + 1) % bypassLength;
    }
}

void FetCompressor::processBypassed(float* const* ch, int n, int N)
{
    if (ch == nullptr || N < 1 || !bypassSized)
        return;
    const int nc = std::min(n, 2);
    for (int i = 0; i < N; ++i)
    {
        // The slot after the write position is the oldest, so the delay is bypassLength - 1
        // samples: with a length of 8, writing slot 0 reads slot 1, filled 7 samples earlier.
        const int r = (bypassWriteIndex + 1) % bypassLength;
        for (int j = 0; j < nc; ++j)
        {
            // The input is stored before the output overwrites it, since the buffer is processed
            // in place.
            bypassDelay[(size_t) (j * bypassLength + bypassWriteIndex)] = ch[j][i];
            ch[j][i] = bypassDelay[(size_t) (j * bypassLength + r)];
        }
        bypassWriteIndex = r;
    }
    grDb = 0.0f;
}
