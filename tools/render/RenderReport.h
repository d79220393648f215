#pragma once

#include "tools/render/LoudnessMeter.h"
#include "tools/render/RenderDriver.h"

#include <juce_core/juce_core.h>

#include <vector>

// The text wump-render prints: the report of one render and the table of a sweep.
class RenderReport
{
public:
    struct SweepPoint
    {
        double knob = 0.0;
        double outputLufs = 0.0;
        double changeLu = 0.0; // output minus input loudness
        double meanGrDb = 0.0;
        double maxGrDb = 0.0;
    };

    static juce::String summary(const juce::String& title, const LoudnessMeter::Result& in,
                                const LoudnessMeter::Result& out, const RenderDriver::Result& render);
    static juce::String sweepTable(const juce::String& title, double inputLufs,
                                   const std::vector<SweepPoint>& points);
    static double spread(const std::vector<SweepPoint>& points);

    static juce::String lufs(double value, int width = 6);
};
