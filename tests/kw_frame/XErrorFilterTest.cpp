// The filter on a connection of the test's own, with the process's handler counting what reaches it:
// the errors of a vanished window stop at the filtered connection, anything else still arrives, and
// other connections are left alone.

#include "kw/editor/FrameworkDisplay.h"
#include "kw/editor/XErrorFilter.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Global because an Xlib error handler is a plain function without a user pointer.
std::vector<int> reached;

// Returning lets the test go on, where Xlib's default handler would end the process.
int countingHandler(Display*, XErrorEvent* e)
{
    reached.push_back(e->error_code);
    return 0;
}

// Owns its display, which is null when none can be opened. Do not copy it, or the same display
// would be closed twice.
struct Connection
{
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

// A window id that no client owns.
constexpr Window gone = 0x1fffff0;

// Waits for the server's reply, so an error is reported before it returns; data then stays null
// and nothing is freed.
void readProperty(Display* d, Window w, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 8, False, AnyPropertyType, &type, &format, &items, &left, &data);
    if (data != nullptr)
        XFree(data);
}

// A call that must fail, with the one error code that an unfiltered connection reports for it.
struct Request
{
    const char* name;
    int error;
    std::function<void(Display*)> make;
};

const std::vector<Request> requests{
    {"the parents of a window that is gone", BadWindow,
     [](Display* d)
     {
         Window root = 0, parent = 0, *children = nullptr;
         unsigned count = 0;
         if (XQueryTree(d, gone, &root, &parent, &children, &count) != 0 && children != nullptr)
             XFree(children);
     }},
    {"destroying a window that is gone", BadWindow, [](Display* d) { XDestroyWindow(d, gone); }},
    {"a property of a window that is gone", BadWindow, [](Display* d) { readProperty(d, gone, XA_WM_NAME); }},
    {"a property no one has named", BadAtom, [](Display* d) { readProperty(d, DefaultRootWindow(d), None); }},
    {"drawing into a window that is gone", BadDrawable,
     [](Display* d)
     {
         Window unused = 0;
         int x = 0, y = 0;
         unsigned w = 0, h = 0, border = 0, depth = 0;
         XGetGeometry(d, gone, &unused, &x, &y, &w, &h, &border, &depth);
     }},
};

class XErrorFilterTest : public ::testing::Test
{
protected:
    // Xlib has a single error handler for all connections of the process, so the earlier one is
    // kept and put back in TearDown.
    void SetUp() override
    {
        if (filtered.display == nullptr || other.display == nullptr)
            GTEST_SKIP() << "no X display";
        previous = XSetErrorHandler(countingHandler);
        reached.clear();
    }
    void TearDown() override
    {
        if (filtered.display != nullptr)
            XSetErrorHandler(previous);
    }

    // Returns the errors that one call causes. XDestroyWindow waits for no reply, so its error
    // arrives only with the round trip of XSync; without that the list could be read too early.
    // False keeps queued events.
    std::vector<int> after(Display* d, const std::function<void(Display*)>& make)
    {
        reached.clear();
        make(d);
        XSync(d, False);
        return reached;
    }

    Connection filtered, other;
    XErrorHandler previous = nullptr;
};
} // namespace

TEST_F(XErrorFilterTest, ErrorsOfVanishedWindowsStopAtTheFilteredConnectionOnly)
{
    ASSERT_TRUE(kw::XErrorFilter::install(filtered.display));
    ASSERT_TRUE(kw::XErrorFilter::install(filtered.display)) << "a second install is harmless";
    // The unfiltered connection proves that each request really fails, so an empty list on the
    // filtered one is the filter's doing.
    for (const auto& r : requests)
    {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(after(filtered.display, r.make).empty());
        EXPECT_EQ(after(other.display, r.make), std::vector<int>{r.error})
            << "another connection is the host's";
    }
}

TEST_F(XErrorFilterTest, OtherErrorsStillReachTheHandler)
{
    ASSERT_TRUE(kw::XErrorFilter::install(filtered.display));
    // A window of no size.
    const auto badValue = [](Display* d)
    { XDestroyWindow(d, XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0, 0)); };
    // The server refuses the zero size with BadValue, so the window never exists and destroying it
    // causes a BadWindow as well. The filter drops that second error, which leaves exactly one in
    // the list.
    EXPECT_EQ(after(filtered.display, badValue), std::vector<int>{BadValue});
    // The process's handler itself is left as it was.
    EXPECT_EQ(XSetErrorHandler(countingHandler), &countingHandler);
}

TEST_F(XErrorFilterTest, NothingToFilterWithoutAConnection)
{
    EXPECT_FALSE(kw::XErrorFilter::install(nullptr));
}

// The connection that the framework's own windows use, once it has asked for the displays.
TEST_F(XErrorFilterTest, TheFrameworksConnectionIsFound)
{
    // Has to come before x11(), since asking for the displays is what makes the framework open its
    // connection.
    juce::Desktop::getInstance().getDisplays();
    auto* framework = static_cast<Display*>(kw::FrameworkDisplay::x11());
    ASSERT_NE(framework, nullptr);
    // A connection of the framework's own, so the test must not close it.
    EXPECT_NE(framework, filtered.display);
    ASSERT_TRUE(kw::XErrorFilter::install(framework));
    EXPECT_TRUE(after(framework, requests.front().make).empty());
}
