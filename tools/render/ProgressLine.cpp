#include "tools/render/ProgressLine.h"

#include <cstdio>
#include <unistd.h>

ProgressLine::ProgressLine(bool wanted) : active(wanted && ::isatty(STDERR_FILENO) != 0) {}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(const juce::String& label, double fraction)
{
    if (!active)
        return;
    const int permille = juce::jlimit(0, 1000, (int) (fraction * 1000.0));
    if (permille == lastPermille)
        return;
    lastPermille = permille;
    constexpr int cells = 32;
    const int filled = permille * cells / 1000;
    juce::String bar;
    bar << "\r" << label << " [" << juce::String::repeatedString("#", filled)
        << juce::String::repeatedString(".", cells - filled) << "] "
        << juce::String(permille / 10).paddedLeft(' ', 3) << "%";
    std::fputs(bar.toRawUTF8(), stderr);
    std::fflush(stderr);
    drawn = true;
}

void ProgressLine::finish()
{
    if (active && drawn)
    {
        // Clear the line so that the report starts on a clean one.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    drawn = false;
    lastPermille = -1;
}
