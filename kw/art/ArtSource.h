#pragma once

namespace kw
{

// An embedded resource table, shaped like the one JUCE's binary-data tool
// generates (namedResourceList, namedResourceListSize, getNamedResource).
struct ArtSource
{
    const char* const* names = nullptr;
    int count = 0;
    const char* (*getResource)(const char* name, int& numBytes) = nullptr;
};

} // namespace kw
