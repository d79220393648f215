#include "kw/editor/XErrorFilter.h"

#if defined(__linux__) || defined(__FreeBSD__)

#include <array>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace
{
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
using SetWireToError = WireToError (*)(Display*, int, WireToError);

// What a vanished window, or an atom that only a window manager creates, gives.
constexpr std::array<int, 5> droppedCodes{BadWindow, BadPixmap, BadAtom, BadMatch, BadDrawable};

// The framework opens Xlib at run time rather than linking it; so do we, and the plug-in still
// loads where there is no X at all.
SetWireToError setWireToError()
{
    static const auto function = []() -> SetWireToError
    {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return library != nullptr ? reinterpret_cast<SetWireToError>(dlsym(library, "XESetWireToError"))
                                  : nullptr;
    }();
    return function;
}

// Installed on our connection alone, so everything that reaches it is ours to drop.
Bool drop(Display*, XErrorEvent*, xError*)
{
    return False;
}
} // namespace

namespace kw
{
bool XErrorFilter::install(void* untyped)
{
    auto* display = static_cast<Display*>(untyped);
    auto* set = display != nullptr ? setWireToError() : nullptr;
    if (set == nullptr)
        return false;
    // Per connection, and kept by Xlib until the connection closes.
    for (int code : droppedCodes)
        set(display, code, drop);
    return true;
}
} // namespace kw

#else

namespace kw
{
bool XErrorFilter::install(void*)
{
    return false;
}
} // namespace kw

#endif
