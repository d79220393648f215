#pragma once

#include "tools/render/LoudnessMeter.h"
#include "tools/render/RenderDriver.h"

#include <juce_core/juce_core.h>

#include <vector>

// The text wump-render prints: the report of one render and the table of a sweep. Every figure derived
// from others (a change, the spread) is computed from the values as printed, so that the report agrees
// with itself.
class RenderReport
{
public:
    struct SweepPoint
    {
        double knob = 0.0;
        double outputLufs = 0.0;
        double meanGrDb = 0.0;
        double maxGrDb = 0.0;
    };

    static juce::String summary(const juce::String& title, const LoudnessMeter::Result& in,
                                const LoudnessMeter::Result& out, const RenderDriver::Result& render);
    static juce::String sweepTable(const juce::String& title, const LoudnessMeter::Result& in,
                                   const std::vector<SweepPoint>& points);

    // The largest minus the smallest printed output loudness; 0 when none could be measured.
    static double spread(const std::vector<SweepPoint>& points);
    // "0.1 LU, within 1 LU", for the table and the picture alike.
    static juce::String spreadVerdict(const std::vector<SweepPoint>& points);

    // "-19.3 LUFS", or the word for a reading that could not be taken.
    static juce::String level(double value, const juce::String& unit, const juce::String& none);
    // What a loudness that cannot be measured is called: the meter gates on 400 ms blocks, so a shorter
    // file is too short rather than silent.
    static juce::String unmeasured(const LoudnessMeter::Result& measured);
    // The value with the one decimal the report prints it with.
    static double asPrinted(double value);
};
