#pragma once

#include "tools/render/RenderReport.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Pictures of a render: the sweep (loudness and gain reduction against the knob) and a single render
// over time (momentary loudness in and out, and the gain reduction).
class RenderPlot
{
public:
    static constexpr int width = 1200;
    static constexpr int height = 800;

    static juce::Image sweep(const juce::String& title, double inputLufs,
                             const std::vector<RenderReport::SweepPoint>& points);
    static juce::Image timeline(const juce::String& title, const LoudnessMeter::Result& in,
                                const LoudnessMeter::Result& out, const RenderDriver::Result& render);

    static bool writePng(const juce::Image& image, const juce::File& file);

private:
    // One chart: a value range on each axis mapped into a rectangle, with a grid and labels.
    struct Panel
    {
        juce::Rectangle<float> area;
        double x0 = 0.0, x1 = 1.0, y0 = 0.0, y1 = 1.0;

        float px(double x) const;
        float py(double y) const;
        void drawFrame(juce::Graphics& g, const juce::String& xLabel, const juce::String& yLabel,
                       double xStep, double yStep, int xDecimals, int yDecimals) const;
    };

    static void drawTitle(juce::Graphics& g, const juce::String& title, const juce::String& subtitle);
    static void drawLegend(juce::Graphics& g, juce::Point<float> at, const juce::StringArray& names,
                           const juce::Array<juce::Colour>& colours);
    static double niceStep(double span, int targetTicks);
};
