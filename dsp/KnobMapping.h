#pragma once

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"
#include "dsp/KnobSettings.h"

#include <initializer_list>
#include <limits>

// The one knob's mapping to every circuit value at a part level, and the table of the chain's
// expected level change per knob position and part level that the output gain starts from.
// While the knob ramps, the settings are worked out at every sample: the cached forms keep powers,
// a logarithm and the table with the exact arguments they were computed for, so that they give the
// same bits as the plain ones.
class KnobMapping
{
public:
    static KnobSettings settingsFor(double knob, double levelDb);
    static double levelTable(double knob, double levelDb);

    // The table's two steps: the six rows (part levels -36, -30, ... -6 dB) interpolated at the knob,
    // then the level's place r, fy between two of them.
    static void rowsAt(double knob, double (&rows)[6]) noexcept;
    static WUMP_ALWAYS_INLINE void levelPosition(double levelDb, int& r, double& fy) noexcept
    {
        levelDb = fetcircuit::limit(levelDb, -36.0, -6.0);
        r = 0;
        for (double level : {-30.0, -24.0, -18.0, -12.0})
            if (level < levelDb)
                ++r;
        fy = (levelDb - (-36.0 + 6.0 * r)) / 6.0;
    }

    KnobSettings settingsForCached(double knob, double levelDb) noexcept;
    // The threshold, gain^0.416, for the sidechain gain of settings just worked out: their drive
    // took the same power.
    double thresholdFor(double sidechainGain) noexcept { return cachedPow(2, sidechainGain, 0.416); }

    // The table for the output gain. The rows at the knob are kept while the knob stands still;
    // while it ramps, with a new knob every sample, nothing is worth keeping but what the step's
    // settings found.
    WUMP_ALWAYS_INLINE double outputTable(double knob, double levelDb, bool ramping) noexcept
    {
        if (!(knob == rowsKnob))
        {
            if (ramping)
                return cachedLevelTable(knob, levelDb);
            rowsAt(knob, rows);
            rowsKnob = knob;
        }
        int r;
        double fy;
        levelPosition(levelDb, r, fy);
        return rows[r] * (1.0 - fy) + rows[r + 1] * fy;
    }

private:
    double cachedPow(int slot, double x, double y) noexcept;
    double cachedLevelTable(double knob, double levelDb) noexcept;

    // A power also keeps its base's logarithm, since some bases never change.
    struct PowCache
    {
        double x = std::numeric_limits<double>::quiet_NaN(), y = 0.0, result = 0.0;
        FastMath::PowBase base; // that of 0 until another is asked for
    };
    PowCache powCache[4];
    struct
    {
        double x = std::numeric_limits<double>::quiet_NaN(), result = 0.0;
    } logCache;
    struct
    {
        double knob = std::numeric_limits<double>::quiet_NaN(), levelDb = 0.0, result = 0.0;
    } levelCache;
    double rowsKnob = std::numeric_limits<double>::quiet_NaN();
    double rows[6] = {};
};
