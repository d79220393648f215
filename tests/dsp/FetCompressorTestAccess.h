/*
 * Opens private state of the compressor and its loudness models to the tests through nested
 * structs, which C++ lets reach the private members of the class that encloses them. Each struct
 * reaches only into its own class, so a call for a knob point's model passes from FetCompressor
 * through LoudnessHold to KnobPointModels. The structs are defined in the reverse of that order
 * because the inline bodies of the later ones use the earlier ones.
 */
#pragma once

#include "dsp/FetCompressor.h"

// The state that the tests read and set inside the compressor beyond its public operations.
struct KnobPointModels::TestAccess
{
    static double correctionDb(const KnobPointModels& m, int point) { return m.fields.correctionDb[point]; }
    // Writes one point's element in three parallel arrays and leaves the other points alone; point
    // is used as the index unchecked, so the caller must keep it in range.
    static void setSidechain(KnobPointModels& m, int point, double c1, double c2, double peak)
    {
        m.fields.vC1[point] = c1;
        m.fields.vC2[point] = c2;
        m.fields.peakV[point] = peak;
    }
};

struct LoudnessHold::TestAccess
{
    static const KnobPointModels& models(const LoudnessHold& h) { return h.models; }
    // Returns a reference rather than a copy, so that setModelSidechain changes the compressor's
    // own models.
    static KnobPointModels& models(LoudnessHold& h) { return h.models; }
};

struct FetCompressor::TestAccess
{
    static float grDb(const FetCompressor& c) { return c.grDb; }
    static double outputGainDb(const FetCompressor& c) { return c.outputGainDb; }
    static double outputGain(const FetCompressor& c) { return c.outputGain; }
    static double preGain(const FetCompressor& c) { return c.preGain; }

    static double knob(const FetCompressor& c) { return c.ramp.value(); }
    static double knobTarget(const FetCompressor& c) { return c.ramp.target(); }
    static int rampRemaining(const FetCompressor& c) { return c.ramp.remaining(); }
    static int rampSteps(const FetCompressor& c) { return c.ramp.steps(); }

    static double vC1(const FetCompressor& c) { return c.sidechain.voltages().c1; }
    static double vC2(const FetCompressor& c) { return c.sidechain.voltages().c2; }
    static double peakV(const FetCompressor& c) { return c.sidechain.voltages().peak; }
    static void setSidechain(FetCompressor& c, double c1, double c2, double peak)
    {
        // The braces fill the voltages by position, so the order must stay c1, c2, peak.
        c.sidechain.setVoltages({c1, c2, peak});
    }
    static void moveStateToKnob(FetCompressor& c, double from, double to) { c.moveStateToKnob(from, to); }

    static double followedLevelDb(const FetCompressor& c) { return c.loudness.partLevel().followedLevelDb(); }
    static double deviationSeconds(const FetCompressor& c)
    {
        return c.loudness.partLevel().deviationSeconds();
    }
    static double correctionDb(const FetCompressor& c, int point)
    {
        return KnobPointModels::TestAccess::correctionDb(LoudnessHold::TestAccess::models(c.loudness), point);
    }
    static void setModelSidechain(FetCompressor& c, int point, double c1, double c2, double peak)
    {
        // Sets the model's voltages for this point, not those of the compressor's own sidechain,
        // which setSidechain above handles.
        KnobPointModels::TestAccess::setSidechain(LoudnessHold::TestAccess::models(c.loudness), point, c1, c2,
                                                  peak);
    }
};
