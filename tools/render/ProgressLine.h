#pragma once

#include <juce_core/juce_core.h>

// Progress on stderr. On a terminal: a bar redrawn in place that names the phase and the time left.
// Elsewhere (logs, pipes): nothing, or when asked for one line per tenth of the work.
class ProgressLine
{
public:
    enum class Style
    {
        none,
        bar,
        lines
    };

    // quiet turns progress off unless it is asked for.
    static Style choose(bool quiet, bool asked);
    // "about 12 s left", from the time spent on the fraction done; empty until there is an estimate.
    static juce::String timeLeft(double elapsedSeconds, double overall);

    explicit ProgressLine(Style style);
    ~ProgressLine();

    // overall is the fraction of the whole job, phaseFraction that of the phase under way.
    void show(const juce::String& phase, double phaseFraction, double overall);
    void finish();

private:
    double elapsed() const;

    Style style;
    juce::int64 startTicks;
    bool drawn = false;
    juce::String lastBar;
    int lastTenth = 0;
};
