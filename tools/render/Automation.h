#pragma once

#include "tools/render/RenderFailure.h"

#include <juce_core/juce_core.h>

#include <vector>

// A knob automation lane: points "seconds value", joined by straight lines and held flat before the
// first and after the last point, as a host's automation lane. Two points at one time make a jump.
class Automation
{
public:
    struct Point
    {
        double seconds = 0.0;
        double value = 0.0;
    };

    static RenderFailure load(const juce::File& file, Automation& out);
    static RenderFailure parse(const juce::String& text, const juce::String& name, Automation& out);

    bool isEmpty() const noexcept { return points.empty(); }
    // The value in force at a time; with two points at one time, the later one once that time has come.
    double valueAt(double seconds) const noexcept;
    const std::vector<Point>& getPoints() const noexcept { return points; }

private:
    std::vector<Point> points;
};
