#include "kw/editor/FrameworkDisplay.h"

#if defined(__linux__) || defined(__FreeBSD__)

// The framework's window system class, declared in the same module header as its windows; its
// X headers come only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

void* kw::FrameworkDisplay::x11() noexcept
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

#else

void* kw::FrameworkDisplay::x11() noexcept
{
    return nullptr;
}

#endif
