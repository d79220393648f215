#pragma once

namespace kw
{
// The framework's own connection to the X server, which it opens inside the plug-in beside the
// host's.
class FrameworkDisplay
{
public:
    // The Xlib Display, untyped; nullptr before the framework has opened it, without X, and on
    // other platforms. Never opens one.
    static void* x11() noexcept;
};
} // namespace kw
