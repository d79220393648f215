#pragma once

#include "io/KnobAutomation.h"
#include "io/RenderFailure.h"

#include <juce_core/juce_core.h>

// wump-render's --automation: the knob lane read from a file, its faults as the renderer reports
// them (the file's name and line, exit code for a bad option).
class Automation
{
public:
    static RenderFailure load(const juce::File& file, Automation& out);
    static RenderFailure parse(const juce::String& text, const juce::String& name, Automation& out);

    bool isEmpty() const noexcept { return lane.isEmpty(); }
    double valueAt(double seconds) const noexcept { return lane.valueAt(seconds); }

private:
    KnobAutomation lane;
};
