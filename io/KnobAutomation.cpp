/*
 * Parses "seconds value" lines into a list of points and interpolates between them. parse keeps
 * the times from going backwards and the values within the knob's range, and valueAt relies on
 * that order. A failed parse keeps the points read before the fault, so its result must be checked
 * before the lane is used.
 */
#include "io/KnobAutomation.h"

#include "dsp/WumpFacts.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
// A run of separators counts as one and leaves no empty fields: "0, 50" gives "0" and "50".
// Carriage returns are separators too, so Windows line ends do no harm.
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line)
    {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r')
        {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        }
        else
            field += c;
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}
} // namespace

bool KnobAutomation::parse(const std::string& text, int& line, std::string& why)
{
    points.clear();
    std::istringstream lines(text);
    std::string content;
    // Counts blank and comment lines too, so on a fault the caller's line is the one an editor
    // shows.
    for (line = 1; std::getline(lines, content); ++line)
    {
        const auto hash = content.find('#');
        if (hash != std::string::npos)
            content.erase(hash);
        const auto fields = fieldsOf(content);
        if (fields.empty())
            continue;
        if (fields.size() != 2)
        {
            why = "expected \"seconds value\", found \"" + content.substr(content.find_first_not_of(" \t")) +
                  "\"";
            return false;
        }
        double values[2] = {0.0, 0.0};
        for (int f = 0; f < 2; ++f)
        {
            char* end = nullptr;
            values[f] = std::strtod(fields[(size_t) f].c_str(), &end);
            // The number must fill the whole field: "12x" stops at the x and is refused, as are
            // "nan" and "inf", which strtod accepts.
            if (end == nullptr || *end != '\0' || !std::isfinite(values[f]))
            {
                why = "\"" + fields[(size_t) f] + "\" is not a number";
                return false;
            }
        }
        if (values[0] < 0.0)
        {
            why = "the time " + fields[0] + " is before the start";
            return false;
        }
        if (values[1] < WumpFacts::knobMin || values[1] > WumpFacts::knobMax)
        {
            why = "the value " + fields[1] + " is outside the knob's 0..100";
            return false;
        }
        // Equal times pass, which makes a jump: after "2 100" and "2 20", valueAt(2) gives 20.
        if (!points.empty() && values[0] < points.back().seconds)
        {
            why = "the time " + fields[0] + " goes back before the line above";
            return false;
        }
        points.push_back({values[0], values[1]});
    }
    if (points.empty())
    {
        line = 0;
        why = "no \"seconds value\" lines";
        return false;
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
    // Passing points at the very time asked selects the last of several with equal times.
    while (i + 1 < points.size() && points[i + 1].seconds <= seconds)
        ++i;
    // After the last point its value is held.
    if (i + 1 == points.size())
        return points[i].value;
    // Between (1, 20) and (3, 60), time 1.5 is a quarter of the way: 20 + 40 * 0.25 = 30.
    const Point& a = points[i];
    const Point& b = points[i + 1];
    // b is later than the time asked, so the span is never zero.
    return a.value + (b.value - a.value) * ((seconds - a.seconds) / (b.seconds - a.seconds));
}
