#pragma once

#include <string>
#include <vector>

// Knob automation from text: one "seconds value" pair per line ('#' starts a comment), joined by
// straight lines and held flat before the first and after the last point. Read at every block
// start, as a host's automation lane is.
class KnobAutomation
{
public:
    // False with a message naming the line when the text is malformed or times go backwards.
    bool parse(const std::string& text, std::string& error);

    bool isEmpty() const noexcept { return points.empty(); }
    double valueAt(double seconds) const noexcept;

private:
    struct Point
    {
        double seconds, value;
    };
    std::vector<Point> points;
};
