/*
 * Draws render progress on stderr in one of three styles chosen up front. Each show() call either
 * redraws a terminal bar, adds a log line when a new tenth is reached, or does nothing. Time left
 * is extrapolated from the ticks taken at construction, so the object should be created just
 * before the work starts. finish() wipes the bar and resets the drawing state, and the destructor
 * calls it too, which covers early returns.
 */
#include "tools/render/ProgressLine.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
// Early estimates swing too widely to be worth showing.
constexpr double firstEstimateAt = 0.05;

void put(const juce::String& text)
{
    std::fputs(text.toRawUTF8(), stderr);
    std::fflush(stderr);
}
} // namespace

ProgressLine::Style ProgressLine::choose(bool quiet, bool asked)
{
    // Quiet wins only when progress was not asked for. A request on a terminal still gives the
    // bar, not lines.
    if (quiet && !asked)
        return Style::none;
    if (::isatty(STDERR_FILENO) != 0)
        return Style::bar;
    return asked ? Style::lines : Style::none;
}

juce::String ProgressLine::timeLeft(double elapsedSeconds, double overall)
{
    if (overall < firstEstimateAt || overall >= 1.0 || !(elapsedSeconds >= 0.0))
        return {};
    // Assumes the rest goes at the pace so far: 30 s spent at 0.25 gives 30 * 0.75 / 0.25 = 90,
    // shown as "about 1 min 30 s left". The guard above keeps the divisor away from zero, and its
    // negated comparison also turns away a NaN time.
    const int left = std::max(1, (int) std::ceil(elapsedSeconds * (1.0 - overall) / overall));
    if (left < 60)
        return "about " + juce::String(left) + " s left";
    return "about " + juce::String(left / 60) + " min " + juce::String(left % 60).paddedLeft('0', 2) +
           " s left";
}

ProgressLine::ProgressLine(Style s) : style(s), startTicks(juce::Time::getHighResolutionTicks()) {}

ProgressLine::~ProgressLine()
{
    finish();
}

double ProgressLine::elapsed() const
{
    return juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
}

void ProgressLine::show(const juce::String& phase, double phaseFraction, double overall)
{
    overall = juce::jlimit(0.0, 1.0, overall);
    if (style == Style::lines)
    {
        // The small addend keeps a fraction a rounding error below a tenth from counting as the
        // one before. As lastTenth starts at 0, no 0% line is printed.
        const int tenth = (int) std::floor(overall * 10.0 + 1e-9);
        if (tenth <= lastTenth)
            return;
        lastTenth = tenth;
        const auto left = timeLeft(elapsed(), overall);
        put("wump-render: " + juce::String(tenth * 10) + "% (" + phase + ")" +
            (left.isEmpty() ? juce::String() : ", " + left) + "\n");
        return;
    }
    if (style != Style::bar)
        return;

    constexpr int cells = 32;
    const int permille = juce::jlimit(0, 1000, (int) (phaseFraction * 1000.0));
    // Integer steps: a phase at 0.5 is 500 permille, which fills 16 of the 32 cells.
    const int filled = permille * cells / 1000;
    juce::String bar;
    bar << "wump-render " << phase.paddedRight(' ', 9) << " [" << juce::String::repeatedString("#", filled)
        << juce::String::repeatedString(".", cells - filled) << "] "
        << juce::String(permille / 10).paddedLeft(' ', 3) << "%  " << timeLeft(elapsed(), overall);
    // Frequent calls often give the same text, and skipping those saves terminal writes.
    if (bar == lastBar)
        return;
    lastBar = bar;
    // The rest of the line is cleared: the time left can grow shorter.
    put("\r" + bar + "\033[K");
    drawn = true;
}

void ProgressLine::finish()
{
    // Only a bar that was drawn is wiped. Clearing the flag below makes a second call, such as the
    // destructor's, write nothing.
    if (style == Style::bar && drawn)
    {
        // Clear the line so that the report starts on a clean one.
        put("\r\033[K");
    }
    drawn = false;
    lastBar.clear();
    lastTenth = 0;
}
