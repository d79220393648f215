#pragma once

#include <cstddef>

namespace base
{
// True when the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF. The framework's own check lets some of those through,
// and its strings then read and write past their ends, so text from outside is checked here
// before it becomes a juce::String.
bool isWellFormedUtf8(const char* text, std::size_t numBytes) noexcept;
} // namespace base
