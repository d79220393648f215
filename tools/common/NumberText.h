#pragma once

// Numbers on the tools' command lines, read strictly: the whole text, in the C locale, finite.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>

namespace tools
{
// "1e3" and "35.5" pass; "35x", "nan", "inf" and "" do not.
inline bool parseNumber(const juce::String& text, double& value)
{
    const auto s = text.trim();
    if (s.isEmpty())
        return false;
    const auto utf8 = s.toStdString();
    char* end = nullptr;
    value = std::strtod(utf8.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

inline bool parseInteger(const juce::String& text, int& value)
{
    double d = 0.0;
    if (!parseNumber(text, d) || d != std::floor(d) || std::abs(d) > 1.0e9)
        return false;
    value = (int) d;
    return true;
}
} // namespace tools
