#pragma once

#include <string>
#include <vector>

// A knob automation lane as both renderers read it, without JUCE (the engine-only renderer has
// none): one "seconds value" pair per line, '#' starting a comment, joined by straight lines and
// held flat before the first and after the last point, as a host's automation lane. Two points at
// one time make a jump.
class KnobAutomation
{
public:
    // False when the text is malformed, with the line it stopped at (0: the text as a whole) and why.
    bool parse(const std::string& text, int& line, std::string& why);

    bool isEmpty() const noexcept { return points.empty(); }
    // The value in force at a time; with two points at one time, the later one once that time has come.
    double valueAt(double seconds) const noexcept;

private:
    struct Point
    {
        double seconds, value;
    };
    std::vector<Point> points;
};
