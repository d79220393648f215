#pragma once

// Numbers on the JUCE tools' command lines: read as CommandLine reads them, with white space around
// them allowed.

#include "tools/common/CommandLine.h"

#include <juce_core/juce_core.h>

namespace tools
{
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
