#pragma once

#include <cstddef>

namespace kw
{

// Whether the bytes are a complete, well-formed PNG. The framework's PNG and JPEG
// decoders, as built against the system libraries, crash on data their libraries
// reject, so art bytes are checked here before they are decoded.
bool isWellFormedPng(const void* data, size_t size) noexcept;

} // namespace kw
