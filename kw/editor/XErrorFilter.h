#pragma once

namespace kw
{
// Keeps the X errors of one connection of ours away from the host's error handler.
//
// Xlib has one error handler per process, and it is the host's: a GTK 2 host exits on any error,
// on any connection. The framework's windows live inside windows of the host, which the host may
// destroy (or leave without a window manager's atoms) before the framework hears of it; the
// framework's next request about them (asking a window's parents, reading its state, painting it,
// destroying it) then fails, and the failure is ours alone to ignore. Errors of that kind, on the
// connection given here only, are dropped inside Xlib before any handler sees them; every other
// error, and every other connection, is left to the host. The process-wide handler is never touched.
class XErrorFilter
{
public:
    // Filters the given Xlib Display (passed untyped, so that callers need no X headers). False
    // where there is no Xlib or no connection. Installing twice on one connection is harmless.
    static bool install(void* display);
};
} // namespace kw
