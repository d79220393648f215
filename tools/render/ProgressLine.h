#pragma once

#include <juce_core/juce_core.h>

// A progress bar on stderr, drawn only when stderr is a terminal (never into logs or pipes).
class ProgressLine
{
public:
    explicit ProgressLine(bool wanted);
    ~ProgressLine();

    void show(const juce::String& label, double fraction);
    void finish();

private:
    bool active = false;
    bool drawn = false;
    int lastPermille = -1;
};
