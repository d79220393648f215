/*
 * Computes the compressor's output one sample at a time in plain scalar code. prepare derives the
 * constants for a sample rate and ends in reset; process then takes each sample through part
 * level, knob ramp, output gain, upsampling by four, the knob-point models, the feedback gain loop
 * and the way back down. The models run at the base rate and measure how loud each knob point
 * would be, from which the output gain is corrected. The caller supplies the part level for each
 * sample. The choice of maths functions is shared by all instances.
 */
#include "tests/dsp/ReferenceCompressor.h"

#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"
#include "dsp/FetCompressor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where the engine uses its own maths, the reference can use the same functions
// (to check the engine bit for bit) or the standard library's (to check how close the whole
// path stays to a plain implementation).
bool standardMath = false;

inline double mathPow(double x, double y)
{
    return standardMath ? std::pow(x, y) : FastMath::pow(x, y);
}

inline double mathPow1062(double x)
{
    return standardMath ? std::pow(x, 1.062) : FastMath::pow1062(x);
}

inline double mathExp10(double x)
{
    return standardMath ? std::pow(10.0, x) : FastMath::exp10(x);
}

inline double mathLog10(double x)
{
    return standardMath ? std::log10(x) : FastMath::log10(x);
}

inline double mathExp(double x)
{
    return standardMath ? std::exp(x) : FastMath::exp(x);
}

inline double mathExpm1(double x)
{
    return standardMath ? std::expm1(x) : FastMath::expm1(x);
}

inline double mathTan(double x)
{
    return standardMath ? std::tan(x) : FastMath::tan(x);
}

} // namespace

using namespace fetcircuit;

// One branch: N first-order allpass sections in series.
template <int N, typename Sections>
static inline double runBranch(Sections& sections, const double* coefficients, int first, double s) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        // The two branches' coefficients are interleaved: first = 0 takes entries 0, 2, 4 and so
        // on, first = 1 takes 1, 3, 5.
        const double c = coefficients[first + 2 * k];
        auto& sec = sections[(size_t) k];
        const double y = c * (s - sec.y) + sec.x;
        sec.x = s;
        // Only the stored output is flushed; the next section gets y as computed.
        sec.y = flushed(y);
        s = y;
    }
    return s;
}

// Fills the constants for one sample rate, then resets. A rate that is zero, negative or NaN
// becomes 44100. The maths functions in force now are baked into the constants, so switching them
// later needs another prepare.
void ReferenceCompressor::prepare(double fs, int channels)
{
    sampleRate = fs > 0.0 ? fs : 44100.0;
    numChannels = std::clamp(channels, 1, 2);

    dtOs = 1.0 / (4.0 * sampleRate);
    // 1 + rho0 is 10^0.2, about 1.585: the divider at rest, with no control voltage. Gain
    // reduction is counted from here.
    rho0 = mathPow(10.0, 0.2) - 1.0;
    fetCurve = (1.0 + rho0) * 0.002 / (0.1 / (1.0 + rho0));
    // The Os constants are for steps at four times the sample rate: 0.25 ms attack and 0.25 s
    // release for the fast peak path. The models get the same times at the base rate below.
    peakAttackOs = -mathExpm1(-dtOs / 0.00025);
    peakReleaseOs = mathExp(-4.0 * dtOs);
    dcPole = mathExp(-2.0 * pi * 5.0 / sampleRate);

    // A knob move takes 50 ms: 2205 samples at 44.1 kHz, and at least one, since setKnob divides
    // by this.
    rampSteps = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));

    dt = 1.0 / sampleRate;
    peakAttack = 1.0 - mathExp(-dt / 0.00025);
    peakRelease = mathExp(-4.0 * dt);
    // Time constants of 8 s and 2.5 s for the two power meters in series, once they have warmed
    // up.
    slowAlpha = 0.125 * dt;
    slowerAlpha = dt / 2.5;
    kPowerCoef = 1.0 - mathExp(-dt / 0.05);
    gate = 1e-6;

    {
        // K weighting, first section: a high shelf worked out from its analogue form, with tan
        // warping the frequency so that it holds at any rate. The order is b0, b1, b2, a1, a2,
        // already divided by a0.
        const double K = mathTan(pi * 1681.974450955533 / sampleRate);
        const double Q = 0.7071752369554196;
        const double Vh = mathPow(10.0, 0.19999219269866736);
        const double Vb = mathPow(Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / Q + K * K;
        kStage1[0] = (Vh + Vb * K / Q + K * K) / a0;
        kStage1[1] = 2.0 * (K * K - Vh) / a0;
        kStage1[2] = (Vh - Vb * K / Q + K * K) / a0;
        kStage1[3] = 2.0 * (K * K - 1.0) / a0;
        kStage1[4] = (1.0 - K / Q + K * K) / a0;
    }
    {
        // Second section, a high-pass in the same order; its numerator stays 1, -2, 1 and is not
        // divided by a0.
        const double K = mathTan(pi * 38.13547087602444 / sampleRate);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        kStage2[0] = 1.0;
        kStage2[1] = -2.0;
        kStage2[2] = 1.0;
        kStage2[3] = 2.0 * (K * K - 1.0) / a0;
        kStage2[4] = (1.0 - K / Q + K * K) / a0;
    }

    for (int p = 0; p < numKnobPoints; ++p)
    {
        auto& m = models[(size_t) p];
        // Each model stands for a fixed knob position, 0, 10, 20 and so on, with settings for a
        // part at -24 dB; the actual input trim enters only through inGain.
        const KnobSettings s = FetCompressor::settingsFor(10.0 * p, -24.0);
        m.scGain = s.sidechainOhms / 10000.0 + 1.0;
        m.threshold = mathPow(m.scGain, 0.416);
        m.threshold2 = mathPow(10.0, 0.4) * m.threshold;
        m.knee = 0.329 * m.threshold;
        m.knee2 = 0.329 * m.threshold2;
        m.driveGain = mathPow(10.0, s.driveDb / 20.0);
        // Needed here as well as in setInputGainDb, which leaves the models alone when the trim
        // has not changed.
        m.inGain = m.driveGain * inputGain;
        m.outScale = (1.0 + rho0) * m.inGain;

        // The trapezoidal step of timingStep solved in advance, here over a whole base-rate
        // sample. Resistors are fixed per model, so only two cases exist: attack resistor
        // conducting or not. Each new capacitor voltage is then a weighted sum of the two old
        // ones, plus the drive when charging.
        const double h = dt / 2.0;
        const double g = 1.0 / couplingOhms;
        const double o = -(g / c2Farads) * h;
        const double a12 = -h * (g / c1Farads);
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
                m.chargeC1C1 = c11;
                m.chargeC1C2 = c12;
                m.chargeC2C1 = c21;
                m.chargeC2C2 = c22;
                const double F = Ga * dt / c1Farads;
                m.chargeC1Drive = (1.0 - o) * F / det;
                m.chargeC2Drive = -a21 * F / det;
            }
            else
            {
                m.releaseC1C1 = c11;
                m.releaseC1C2 = c12;
                m.releaseC2C1 = c21;
                m.releaseC2C2 = c22;
            }
        }
    }

    reset();
}

// Clears signal state and ends a knob ramp at its target. The slow power meters, their warm-up
// time, the corrections and the followed level are kept, so the output gain carries on from what
// was already measured.
void ReferenceCompressor::reset()
{
    for (auto& c : channelStates)
        c = ChannelState();
    vC1 = vC2 = peakV = 0.0;
    detector = {0.0, 0.0};
    knob = knobTarget;
    rampRemaining = 0;
    // Makes the next setKnob jump to its value instead of gliding there.
    knobInitialised = false;
    grDb = 0.0f;

    for (auto& m : models)
        m.vC1 = m.vC2 = m.peakV = m.outPeak = 0.0;
    for (auto& k : kState)
        k = {0.0, 0.0, 0.0, 0.0};
    kPower = 0.0;

    applySettings(FetCompressor::settingsFor(knob, followedLevelDb));
    // The first correctionTick then refreshes the corrections at once instead of waiting 32
    // samples.
    correctionCountdown = 0;
    // Must follow applySettings, which has just put the plain output trim in place of the
    // corrected gain.
    updateOutputGain();
}

void ReferenceCompressor::applySettings(const KnobSettings& s)
{
    scGain = s.sidechainOhms / 10000.0 + 1.0;
    threshold = mathPow(scGain, 0.416);
    attackSiemens = 1.0 / s.attackOhms;
    releaseOhms = s.releaseOhms;
    driveGain = mathExp10(s.driveDb / 20.0);
    setInputGainDb(s.inputGainDb);
    // Holds only until the next sample: settingsChanged makes correctionTick replace it with the
    // table gain plus correction.
    outputGain = mathExp10(s.outputTrimDb / 20.0);
    peakGain = 10001.0;
    outputGainDb = s.outputTrimDb;
    settingsChanged = true;
    threshold2 = mathPow(10.0, 0.4) * threshold;
}

void ReferenceCompressor::setInputGainDb(double d)
{
    if (!(d == inputGainDb))
    {
        inputGainDb = d;
        inputGain = mathExp10(d / 20.0);
        for (auto& m : models)
        {
            m.inGain = m.driveGain * inputGain;
            m.outScale = (1.0 + rho0) * m.inGain;
        }
    }
    // Outside the test because the drive can change while the trim stays the same.
    preGain = inputGain * driveGain;
}

// The first call after a reset jumps; later ones glide. A new target during a glide starts a full
// 50 ms from wherever the knob is, and repeating the same target changes nothing, so it can be
// called for every block.
void ReferenceCompressor::setKnob(double x)
{
    x = limit(x, 0.0, 100.0);
    if (!knobInitialised)
    {
        knobInitialised = true;
        knob = knobTarget = x;
        rampRemaining = 0;
        applySettings(FetCompressor::settingsFor(x, followedLevelDb));
        return;
    }
    if (x != knobTarget)
    {
        knobTarget = x;
        rampRemaining = rampSteps;
        knobStep = (x - knob) / rampSteps;
    }
}

// Shifts the capacitor and peak voltages by the difference the models show between the two knob
// positions, so the compressor need not settle anew at each ramp step. If neighbouring points hold
// 2.0 and 3.0 V on C1, moving from 0.5 to 0.6 of the way adds 0.1 V. Voltages stop at zero.
void ReferenceCompressor::moveStateToKnob(double a, double b)
{
    a = limit(a, 0.0, 100.0);
    b = limit(b, 0.0, 100.0);
    int ia, ib;
    double fa, fb;
    knobSegment(a, ia, fa);
    knobSegment(b, ib, fb);
    auto at = [this](int i, double f, double KnobPointModel::*q)
    {
        const double lo = models[(size_t) i].*q;
        const double hi = models[(size_t) i + 1].*q;
        return lo + (hi - lo) * f;
    };
    const double d1 = at(ib, fb, &KnobPointModel::vC1) - at(ia, fa, &KnobPointModel::vC1);
    const double d2 = at(ib, fb, &KnobPointModel::vC2) - at(ia, fa, &KnobPointModel::vC2);
    const double dp = at(ib, fb, &KnobPointModel::peakV) - at(ia, fa, &KnobPointModel::peakV);
    vC1 = std::max(0.0, vC1 + d1);
    vC2 = std::max(0.0, vC2 + d2);
    peakV = std::max(0.0, peakV + dp);
}

// Advances the two coupled capacitors by a quarter sample with the trapezoidal rule, solving the 2
// by 2 system by determinants. The attack resistor conducts only if u exceeds C1's voltage before
// the step, so C1 is never discharged through it.
void ReferenceCompressor::timingStep(double u) noexcept
{
    const double Ga = u > vC1 ? attackSiemens : 0.0;
    const double delta = dtOs;
    const double h = delta / 2.0;
    const double g = 1.0 / couplingOhms;
    const double f = -(1.0 / releaseOhms + Ga + g) / c1Farads * h;
    const double m = g / c1Farads;
    const double o = -(g / c2Farads) * h;
    const double r1 = (1.0 + f) * vC1 + h * m * vC2 + Ga * u * delta / c1Farads;
    const double r2 = h * (g / c2Farads) * vC1 + (1.0 + o) * vC2;
    const double a12 = -h * m;
    const double a21 = -h * (g / c2Farads);
    const double det = (1.0 - f) * (1.0 - o) - a12 * a21;
    const double n1 = (r1 * (1.0 - o) - a12 * r2) / det;
    const double n2 = (r2 * (1.0 - f) - a21 * r1) / det;
    vC1 = flushed(n1);
    vC2 = flushed(n2);
}

// Turns the last output magnitude into the divider ratio rho. The main path charges the
// capacitors; a second path with a threshold 8 dB higher feeds a fast peak voltage, and the two
// add up. At v = 0.958 rho is twice rho0, which is 20 log10(2.170 / 1.585), about 2.7 dB of
// reduction.
double ReferenceCompressor::gainElement(double d) noexcept
{
    const double L = 10.0 * d;
    const double e = softKnee(L - threshold, 0.329 * threshold);
    const double u = std::min(rail, e * scGain);
    timingStep(u);
    const double e2 = softKnee(L - threshold2, 0.329 * threshold2);
    const double u2 = std::min(rail, e2 * peakGain);
    if (u2 > peakV)
        peakV += (u2 - peakV) * peakAttackOs;
    else
        peakV = flushed(peakV * peakReleaseOs);
    const double v = vC1 + peakV;
    if (v > 0.0)
        return rho0 * (1.0 + mathPow1062(v / 0.958));
    return rho0;
}

// Up to W the output solves S X^2 - (1 + rho) X + x = 0, written so that small x loses no digits;
// above W it is a line of slope 1. Both give rho / (2S) at W with the same slope, so the join is
// smooth. At rest, small signals pass at unity gain. Negative x always takes the curved part, so
// the two half-waves differ.
double ReferenceCompressor::fetStage(double x, double rho) const noexcept
{
    const double S = fetCurve;
    const double W = rho / (2.0 * S) + rho * rho / (4.0 * S);
    double X;
    if (x <= W)
        X = 2.0 * x / ((1.0 + rho) + std::sqrt((1.0 + rho) * (1.0 + rho) - 4.0 * S * x));
    else
        X = x - rho * rho / (4.0 * S);
    return (1.0 + rho0) * X;
}

void ReferenceCompressor::followPartLevel(double levelDb)
{
    // The engine's follower changes its value at every sample it runs, so a change is what marks one.
    if (levelDb != followedLevelDb)
    {
        followedLevelDb = levelDb;
        settingsChanged = true;
        // A part at -30 dB gets +6 dB; one at -40 dB would need 16 and gets 12.
        setInputGainDb(limit(-24.0 - followedLevelDb, -12.0, 12.0));
    }
}

// Runs all knob points on one input sample. The value a is the upsampled peak over the channels
// with trim and drive divided out, since each model applies its own. It must run before process
// writes the output, which replaces the input in ch.
void ReferenceCompressor::modelKnobPoints(const float* const* ch, int n, int i, double a)
{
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
    if (!std::isfinite(a))
        a = 0.0;

    kPower += (sum / n - kPower) * kPowerCoef;
    // Below -60 dB of weighted power the slow meters hold, so pauses do not pull the measured
    // loudness down.
    const bool active = kPower > gate;

    double alpha, beta;
    if (warmUpSeconds < 8.0)
    {
        // The time constants grow with the signal heard, so early estimates come quickly. The
        // second is 0.3125 of the first and reaches 2.5 s just as the first reaches 8 s, so
        // nothing jumps at the changeover.
        alpha = dt / warmUpSeconds;
        beta = dt / (0.3125 * warmUpSeconds);
    }
    else
    {
        alpha = slowAlpha;
        beta = slowerAlpha;
    }

    const double S = fetCurve;
    for (auto& m : models)
    {
        // Feedback as in gainElement, but from the model's output peak one whole sample ago.
        const double L = 10.0 * m.outPeak;
        const double e = softKnee(L - m.threshold, m.knee);
        const double u = std::min(rail, e * m.scGain);
        double n1, n2;
        if (u > m.vC1)
        {
            n1 = m.chargeC1C1 * m.vC1 + m.chargeC1C2 * m.vC2 + m.chargeC1Drive * u;
            n2 = m.chargeC2C1 * m.vC1 + m.chargeC2C2 * m.vC2 + m.chargeC2Drive * u;
        }
        else
        {
            n1 = m.releaseC1C1 * m.vC1 + m.releaseC1C2 * m.vC2;
            n2 = m.releaseC2C1 * m.vC1 + m.releaseC2C2 * m.vC2;
        }
        m.vC1 = flushed(n1);
        m.vC2 = flushed(n2);

        const double e2 = softKnee(L - m.threshold2, m.knee2);
        const double u2 = std::min(rail, e2 * 10001.0);
        if (u2 > m.peakV)
            m.peakV += (u2 - m.peakV) * peakAttack;
        else
            m.peakV = flushed(m.peakV * peakRelease);

        const double v = m.vC1 + m.peakV;
        const double rho = v > 0.0 ? rho0 * (1.0 + KnobPointModels::fastPow(1.0438413361169103 * v)) : rho0;

        // D is fetStage divided by its input, times all gains: the factor from a to the output
        // peak. In this form a = 0 needs no special case, as the division by B happens only above
        // the knee, where B is positive.
        const double B = a * m.inGain;
        double D;
        if (B > rho / (2.0 * S) + rho * rho / (4.0 * S))
            D = (1.0 - rho * rho / (4.0 * S) / B) * m.outScale;
        else
            D = 2.0 * m.outScale / (std::sqrt((1.0 + rho) * (1.0 + rho) - 4.0 * S * B) + (1.0 + rho));
        m.outPeak = D * a;
        if (active)
        {
            // The model's gain is applied to the weighted input power, so no audio has to be
            // rendered per knob point. Input and output meters share coefficients and the sum over
            // channels, which cancels in their ratio.
            m.outPower += (D * D * sum - m.outPower) * alpha;
            m.outPowerSlow += (m.outPower - m.outPowerSlow) * beta;
        }
    }

    if (active)
    {
        inPower += (sum - inPower) * alpha;
        inPowerSlow += (inPower - inPowerSlow) * beta;
        if (warmUpSeconds < 8.0)
            warmUpSeconds = std::min(8.0, warmUpSeconds + 0.5 * dt);
    }
}

// Recomputes the corrections every 32 samples; in between, a changed knob, level or setting only
// updates the output gain from the corrections at hand.
void ReferenceCompressor::correctionTick(bool changed)
{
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

// The correction is what the meters say is needed beyond the table's prediction. If they ask for 5
// dB and the table less the input trim gives 3.5, it is 1.5. Without measured power it is 0 and
// the table stands alone.
void ReferenceCompressor::updateCorrections()
{
    const bool present = inPowerSlow > 1e-30;
    for (int p = 0; p < numKnobPoints; ++p)
    {
        auto& m = models[(size_t) p];
        if (present && m.outPowerSlow > 1e-30)
            m.correctionDb = 10.0 * mathLog10(inPowerSlow / m.outPowerSlow) -
                             (FetCompressor::levelTable(10.0 * p, followedLevelDb) - inputGainDb);
        else
            m.correctionDb = 0.0;
    }
}

void ReferenceCompressor::updateOutputGain()
{
    const double k = limit(knob, 0.0, 100.0);
    int i;
    double f;
    knobSegment(k, i, f);
    const double lo = models[(size_t) i].correctionDb;
    const double hi = models[(size_t) i + 1].correctionDb;
    // Interpolated between the neighbouring knob points first, then held within 12 dB either way.
    const double c = limit(lo + (hi - lo) * f, -12.0, 12.0);
    const double g = FetCompressor::levelTable(knob, followedLevelDb) - inputGainDb + c;
    if (g != outputGainDb)
    {
        outputGainDb = g;
        outputGain = mathExp10(g / 20.0);
    }
}

// Processes ch in place; followed must hold N levels. Empty blocks and null channels return early
// and leave blockMaxGrDb as it was.
void ReferenceCompressor::process(float* const* ch, int n, int N, const double* followed)
{
    const int nc = std::min(numChannels, n);
    if (ch == nullptr || nc < 1 || N < 1)
        return;
    for (int j = 0; j < nc; ++j)
        if (ch[j] == nullptr)
            return;

    float M = 0.0f;
    for (int i = 0; i < N; ++i)
    {
        followPartLevel(followed[i]);

        bool changed = settingsChanged;
        // Cleared before the ramp, whose applySettings sets it again, so the sample after a ramp
        // step also refreshes the output gain.
        settingsChanged = false;

        if (rampRemaining >= 1)
        {
            rampRemaining -= 1;
            const double old = knob;
            // The last step takes the target itself, so rounding in the added steps leaves no
            // remainder.
            knob = rampRemaining == 0 ? knobTarget : knob + knobStep;
            changed = true;
            moveStateToKnob(old, knob);
            applySettings(FetCompressor::settingsFor(knob, followedLevelDb));
        }

        correctionTick(changed);

        double sub[2][4] = {};
        double P = 0.0;
        for (int j = 0; j < nc; ++j)
        {
            auto& cs = channelStates[(size_t) j];
            const double u = preGain * sanitised(ch[j][i]);
            const double B = runBranch<4>(cs.up1.branch0, halfBand8, 0, u);
            const double C = runBranch<4>(cs.up1.branch1, halfBand8, 1, u);
            sub[j][0] = runBranch<2>(cs.up2a.branch0, halfBand4, 0, B);
            sub[j][1] = runBranch<2>(cs.up2a.branch1, halfBand4, 1, B);
            sub[j][2] = runBranch<2>(cs.up2b.branch0, halfBand4, 0, C);
            sub[j][3] = runBranch<2>(cs.up2b.branch1, halfBand4, 1, C);
            for (int k = 0; k < 4; ++k)
                P = std::max(P, std::abs(sub[j][k]));
        }

        modelKnobPoints(ch, nc, i, P / preGain);

        double rho = rho0;
        for (int k = 0; k < 4; ++k)
        {
            // Both channels get one rho, from the louder of them. The detector holds the previous
            // quarter sample's output, taken before the output gain, so that gain does not affect
            // the compression.
            const double d = nc >= 2 ? std::max(detector[0], detector[1]) : detector[0];
            rho = gainElement(d);
            for (int j = 0; j < nc; ++j)
            {
                sub[j][k] = fetStage(sub[j][k], rho);
                detector[(size_t) j] = std::abs(sub[j][k]);
            }
        }

        grDb = (float) (20.0 * mathLog10((1.0 + rho) / (1.0 + rho0)));
        M = std::max(M, grDb);

        for (int j = 0; j < nc; ++j)
        {
            auto& cs = channelStates[(size_t) j];
            const double h0 = 0.5 * (runBranch<2>(cs.down2a.branch0, halfBand4, 0, sub[j][0]) +
                                     runBranch<2>(cs.down2a.branch1, halfBand4, 1, cs.down2a.held));
            // Stored only after use: the second branch takes the value held from the previous
            // input sample.
            cs.down2a.held = sub[j][1];
            const double h1 = 0.5 * (runBranch<2>(cs.down2b.branch0, halfBand4, 0, sub[j][2]) +
                                     runBranch<2>(cs.down2b.branch1, halfBand4, 1, cs.down2b.held));
            cs.down2b.held = sub[j][3];
            const double e = 0.5 * (runBranch<4>(cs.down1.branch0, halfBand8, 0, h0) +
                                    runBranch<4>(cs.down1.branch1, halfBand8, 1, cs.down1.held));
            cs.down1.held = h1;

            // A 5 Hz high-pass removes the offset left by fetStage's unequal half-waves.
            const double y = (e - cs.dcIn) + dcPole * cs.dcOut;
            cs.dcIn = e;
            cs.dcOut = flushed(y);
            ch[j][i] = (float) (y * outputGain);
        }
    }
    blockMaxGrDb = M;
}

// Call it before prepare, so that constants and per-sample maths agree. It acts on every instance
// at once, and the models' fastPow stays in use either way.
void ReferenceCompressor::useStandardMath(bool enabled)
{
    standardMath = enabled;
}
