// JUCE's X11 windows read a few window-manager atoms with "only if it exists"
// and then use them unchecked: on a bare X server (Xvfb, no window manager)
// they are 0 and creating any desktop window ends the process with BadAtom.
// Before JUCE first talks to the server, make sure those atoms exist; the
// connection stays open until exit so that the server keeps them for the whole run.
// Kept apart from JUCE's headers, which clash with Xlib's macros.

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == 0)
            return;

        display = XOpenDisplay(name);
        if (display != nullptr)
        {
            const char* atoms[] = {"WM_PROTOCOLS",
                                   "WM_TAKE_FOCUS",
                                   "WM_DELETE_WINDOW",
                                   "_NET_WM_PING",
                                   "WM_CHANGE_STATE",
                                   "WM_STATE",
                                   "_NET_WM_WINDOW_TYPE",
                                   "_NET_WM_WINDOW_TYPE_NORMAL",
                                   "_NET_WM_WINDOW_TYPE_COMBO",
                                   "_NET_WM_STATE",
                                   "_NET_WM_STATE_HIDDEN",
                                   "_NET_WM_STATE_SKIP_TASKBAR",
                                   "_NET_WM_STATE_ABOVE",
                                   "_NET_FRAME_EXTENTS"};
            for (const char* atom : atoms)
                XInternAtom(display, atom, False);
            XSync(display, False);
        }
    }

    // Closed only at exit, after JUCE has let go of the server.
    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    Display* display = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
