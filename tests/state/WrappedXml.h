#pragma once

// State bytes as hosts hand them over: text in the framework's XML-to-binary wrapping, with a header
// that may lie about the text's length.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace statetest
{
constexpr uint32_t xmlMagic = 0x21324356; // the framework's XML-to-binary header

// The text's bytes as they stand (they need not be UTF-8), then a terminating zero; the declared
// length counts the zero unless one is given.
inline juce::MemoryBlock wrapBytes(const std::string& text, int64_t declaredLength = -1)
{
    juce::MemoryOutputStream out;
    out.writeInt((int) xmlMagic);
    out.writeInt((int) (declaredLength >= 0 ? declaredLength : (int64_t) text.size() + 1));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock wrap(const juce::String& xmlText, int64_t declaredLength = -1)
{
    return wrapBytes(xmlText.toStdString(), declaredLength);
}
} // namespace statetest
