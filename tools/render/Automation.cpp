/*
 * Loads a knob lane from a file or text and gives the knob's value at a given time. load deals
 * with opening the file and hands its text to parse, which checks each line and appends a point to
 * the caller's lane; valueAt then relies on the points being in time order. Each failure is
 * reported as a bad option. After a failed parse the lane may hold the points from before the bad
 * line.
 */
#include "tools/render/Automation.h"

#include <cmath>
#include <cstdlib>

RenderFailure Automation::load(const juce::File& file, Automation& out)
{
    if (!file.existsAsFile())
        return RenderFailure::of(ExitCode::badOption,
                                 "--automation " + file.getFullPathName() + ": no such file");
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return RenderFailure::of(ExitCode::badOption,
                                 "--automation " + file.getFullPathName() + ": cannot read it");
    return parse(stream.readEntireStreamAsString(), file.getFileName(), out);
}

RenderFailure Automation::parse(const juce::String& text, const juce::String& name, Automation& out)
{
    out.points.clear();
    juce::StringArray lines;
    lines.addLines(text);
    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = lines[i];
        // The comment goes before the trim, so a line holding only a comment ends up empty and is
        // skipped.
        if (line.containsChar('#'))
            line = line.upToFirstOccurrenceOf("#", false, false);
        line = line.trim();
        if (line.isEmpty())
            continue;

        // Lines count from 1 and skipped ones count too, so the number matches a text editor's: a
        // fault at index 2 reads "name:3: ...".
        auto fail = [&](const juce::String& why)
        { return RenderFailure::of(ExitCode::badOption, name + ":" + juce::String(i + 1) + ": " + why); };

        juce::StringArray fields;
        fields.addTokens(line, " \t,", "");
        // Neighbouring separators leave empty tokens: "1.5, 40" splits into "1.5", "" and "40",
        // and dropping the empty one leaves the two fields wanted.
        fields.removeEmptyStrings();
        if (fields.size() != 2)
            return fail("expected \"seconds value\", found \"" + line + "\"");

        double values[2] = {0.0, 0.0};
        for (int f = 0; f < 2; ++f)
        {
            const auto utf8 = fields[f].toStdString();
            char* end = nullptr;
            values[f] = std::strtod(utf8.c_str(), &end);
            // strtod stops at the first character it can't use, so "35x" leaves end on the x. It
            // does accept "nan" and "inf", which isfinite turns away.
            if (end == nullptr || *end != '\0' || !std::isfinite(values[f]))
                return fail("\"" + fields[f] + "\" is not a number");
        }
        if (values[0] < 0.0)
            return fail("the time " + fields[0] + " is before the start");
        if (values[1] < 0.0 || values[1] > 100.0)
            return fail("the value " + fields[1] + " is outside the knob's 0..100");
        // Equal times pass, since they make a jump.
        if (!out.points.empty() && values[0] < out.points.back().seconds)
            return fail("the time " + fields[0] + " goes back before the line above");
        out.points.push_back({values[0], values[1]});
    }
    // A file with nothing but comments and blank lines is an error, not an empty lane.
    if (out.points.empty())
        return RenderFailure::of(ExitCode::badOption, name + ": no \"seconds value\" lines");
    return RenderFailure::none();
}

double Automation::valueAt(double t) const noexcept
{
    if (points.empty())
        return 0.0;
    if (t < points.front().seconds)
        return points.front().value;
    // The last point at or before t; interpolate towards the one after it.
    size_t i = 0;
    // Using <= moves past every point at time t, so the last of several at one time wins.
    while (i + 1 < points.size() && points[i + 1].seconds <= t)
        ++i;
    if (i + 1 >= points.size())
        return points[i].value;
    const auto& a = points[i];
    const auto& b = points[i + 1];
    const double span = b.seconds - a.seconds;
    if (span <= 0.0)
        return b.value;
    // With points (1, 20) and (3, 60), time 1.5 gives 20 + 40 * 0.5 / 2 = 30.
    return a.value + (b.value - a.value) * (t - a.seconds) / span;
}
