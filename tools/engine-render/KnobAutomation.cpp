/*
 * Reads knob points from text into a list in time order and works out the knob's value at a given
 * time from it. parse refuses times that go backwards because valueAt searches from the front and
 * relies on that order. A failed parse keeps the points read before the bad line.
 */
#include "tools/engine-render/KnobAutomation.h"

#include <cmath>
#include <sstream>

bool KnobAutomation::parse(const std::string& text, std::string& error)
{
    points.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        Point p{};
        std::string rest;
        if (!(fields >> p.seconds))
        {
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            error = "line " + std::to_string(number) + ": expected \"seconds value\"";
            return false;
        }
        // Reading rest succeeds only when a third field is left on the line, which makes the line
        // malformed.
        if (!(fields >> p.value) || (fields >> rest) || !std::isfinite(p.seconds) || !std::isfinite(p.value))
        {
            error = "line " + std::to_string(number) + ": expected \"seconds value\"";
            return false;
        }
        if (!points.empty() && p.seconds < points.back().seconds)
        {
            error = "line " + std::to_string(number) + ": time goes backwards";
            return false;
        }
        points.push_back(p);
    }
    return true;
}

double KnobAutomation::valueAt(double seconds) const noexcept
{
    if (points.empty())
        return 0.0;
    if (seconds < points.front().seconds)
        return points.front().value;
    // The last point at or before this time, then the line towards the next one.
    size_t i = 0;
    // Stepping past points at equal times leaves the next one strictly later, so the span divided
    // by below is above zero. With (1, 20), (1, 60), (3, 80), time 1 gives 60 and time 2 gives 70.
    while (i + 1 < points.size() && points[i + 1].seconds <= seconds)
        ++i;
    if (i + 1 == points.size())
        return points[i].value;
    const Point& a = points[i];
    const Point& b = points[i + 1];
    return a.value + (b.value - a.value) * ((seconds - a.seconds) / (b.seconds - a.seconds));
}
