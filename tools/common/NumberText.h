#pragma once

// The JUCE tools' face of CommandLine: their arguments in, the option and its value out as JUCE
// strings, and numbers read with white space around them allowed.

#include "tools/common/CommandLine.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tools
{
inline CommandLine commandLineOf(const juce::StringArray& args)
{
    std::vector<std::string> words;
    for (const auto& a : args)
        words.push_back(a.toStdString());
    return CommandLine(std::move(words));
}

inline juce::String argumentOf(const CommandLine& line)
{
    return juce::String::fromUTF8(line.argument().c_str());
}

// The argument after the option, whatever it looks like; false, with value untouched, when none is left.
inline bool takeValue(CommandLine& line, juce::String& value)
{
    std::string taken;
    if (!line.takeValue(taken))
        return false;
    value = juce::String::fromUTF8(taken.c_str());
    return true;
}

// "1e3", "35.5" and " 7 " pass; "35x", "nan", "inf" and "" do not.
inline bool parseNumber(const juce::String& text, double& value)
{
    return readNumber(trimmed(text.toStdString()), value);
}

inline bool parseInteger(const juce::String& text, int& value)
{
    return readWholeNumber(trimmed(text.toStdString()), value);
}
} // namespace tools
