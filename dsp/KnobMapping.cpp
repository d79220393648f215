#include "dsp/KnobMapping.h"

#include "dsp/WumpFacts.h"

#include <algorithm>

using namespace fetcircuit;

namespace
{
// The mapping with its powers and logarithm supplied by the caller, so that a caller that remembers
// earlier results gets exactly the same settings.
template <typename Pow, typename Log, typename Level>
KnobSettings mapKnob(double k, double L, Pow&& power, Log&& logarithm, Level&& level)
{
    k = limit(k, WumpFacts::knobMin, WumpFacts::knobMax);
    const double t = 1.5 * k;
    KnobSettings s;
    s.sidechainOhms = t <= 50.0 ? 56000.0 * power(3, 39.285714285714285, t / 50.0)
                                : 2200000.0 * power(3, 4.545454545454546, (t - 50.0) / 50.0);
    s.attackOhms = 1000.0 * power(0, 0.22, std::min(t, 50.0) / 50.0);
    s.releaseOhms = 27000.0 * power(1, 0.5555555555555556, std::max(t - 50.0, 0.0) / 50.0);
    s.driveDb = 20.0 * logarithm(power(2, s.sidechainOhms / 10000.0 + 1.0, 0.416)) +
                std::max(t * 12.0 / 100.0 - 7.0, -3.75);
    s.inputGainDb = limit(-24.0 - L, -12.0, 12.0);
    s.outputTrimDb = level(k, L) - s.inputGainDb;
    return s;
}

// The knob's column c and the fraction fx towards the next, in the table's columns of 5.
void knobColumn(double k, int& c, double& fx) noexcept
{
    k = limit(k, WumpFacts::knobMin, WumpFacts::knobMax);
    const double x = k / 5.0;
    c = std::min(19, (int) x);
    fx = x - c;
}
} // namespace

KnobSettings KnobMapping::settingsFor(double k, double L)
{
    return mapKnob(
        k, L, [](int, double x, double y) { return FastMath::pow(x, y); },
        [](double x) { return FastMath::log10(x); }, KnobMapping::levelTable);
}

double KnobMapping::levelTable(double k, double L)
{
    int c, r;
    double fx, fy;
    knobColumn(k, c, fx);
    levelPosition(L, r, fy);
    const double* lo = levelRows[r];
    const double* hi = levelRows[r + 1];
    return ((1.0 - fx) * lo[c] + fx * lo[c + 1]) * (1.0 - fy) + ((1.0 - fx) * hi[c] + fx * hi[c + 1]) * fy;
}

void KnobMapping::rowsAt(double k, double (&rows)[6]) noexcept
{
    int c;
    double fx;
    knobColumn(k, c, fx);
    for (int r = 0; r < 6; ++r)
        rows[r] = (1.0 - fx) * levelRows[r][c] + fx * levelRows[r][c + 1];
}

double KnobMapping::cachedPow(int slot, double x, double y) noexcept
{
    PowCache& c = powCache[slot];
    if (!(x == c.x && y == c.y))
    {
        // A base's logarithm is kept once the base comes again with another power (the threshold's
        // base moves with every step of a ramp, the others stand still).
        if (x == c.x && !(x == c.base.x))
            c.base = FastMath::powBase(x);
        c.result = x == c.base.x ? FastMath::pow(c.base, y) : FastMath::pow(x, y);
        c.x = x;
        c.y = y;
    }
    return c.result;
}

double KnobMapping::cachedLevelTable(double k, double L) noexcept
{
    if (!(k == levelCache.knob && L == levelCache.levelDb))
    {
        levelCache.knob = k;
        levelCache.levelDb = L;
        levelCache.result = levelTable(k, L);
    }
    return levelCache.result;
}

// During a ramp the attack power stands still above knob 33.3 and the release power below it, the
// threshold's power and the level table are asked for twice per step, and the bases of the sidechain
// resistance's and the moving time constant's powers stay the same.
KnobSettings KnobMapping::settingsForCached(double k, double L) noexcept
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
        },
        [this](double k, double L) { return cachedLevelTable(k, L); });
}
