#pragma once

#include <juce_core/juce_core.h>

namespace kw
{

// Splits an embedded resource name such as "room01x_png" or "art_json" into its
// stem, density (1 to 3; 1 when unmarked) and lower-case extension.
bool parseResourceName(const juce::String& resourceName, juce::String& stem, int& density,
                       juce::String& extension);

} // namespace kw
