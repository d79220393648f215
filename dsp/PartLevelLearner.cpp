/*
 * Averages window powers into a learned level whose weight per window shrinks as the heard time
 * grows, while a second average watches for a lasting change. add() closes the windows, and
 * follow() then eases towards the result.
 */
#include "dsp/PartLevelLearner.h"

#include "dsp/FastMath.h"

#include <algorithm>

void PartLevelLearner::prepare(double sampleRate) noexcept
{
    windowLength = (int32_t) std::max(1L, std::lround(0.05 * sampleRate));
    followCoef = 1.0 - FastMath::exp(-1.0 / (0.5 * sampleRate));
    windowSum = 0.0;
    windowCount = 0;
}

void PartLevelLearner::install(double levelDb, double s) noexcept
{
    partLevel = followed = levelDb;
    partPower = FastMath::pow(10.0, levelDb / 10.0);
    seconds = std::min(maxSeconds, s);
}

void PartLevelLearner::closeWindow() noexcept
{
    const double ms = windowSum / windowCount;
    const double Lw = 10.0 * FastMath::log10(ms + 1e-30);
    windowSum = 0.0;
    windowCount = 0;
    // Negated so that a NaN level is dropped too; a dropped window leaves both averages and the
    // deviation count alone.
    if (!(Lw > -60.0))
        return;
    windowPower = windowPower <= 0.0 ? ms : windowPower + (ms - windowPower) * 0.05;
    const double Ls = 10.0 * FastMath::log10(windowPower + 1e-30);
    if (seconds > 0.0 && std::abs(Ls - partLevel) > 6.0)
        deviationWindows += 1;
    else
        deviationWindows = std::max(0, deviationWindows - 1);
    deviation = 0.05 * deviationWindows;
    if (deviationWindows >= 60)
    {
        // Restarting at 0.05 s lets this same window count again below, with weight 0.05 / 0.1 =
        // 0.5.
        partPower = windowPower;
        seconds = 0.05;
        partLevel = Ls;
        deviationWindows = 0;
        deviation = 0.0;
    }
    // Windows more than 20 dB below the learned level are gaps between hits, once something is learned.
    if (seconds <= 0.0 || Lw > partLevel - 20.0)
    {
        // The first window gets weight 0.05 / 0.05 = 1, replacing the default power; from ten
        // seconds on it stays 0.005.
        const double m = std::min(maxSeconds, seconds + 0.05);
        seconds = m;
        partPower += (ms - partPower) * (0.05 / m);
        partLevel = 10.0 * FastMath::log10(partPower + 1e-30);
    }
}
