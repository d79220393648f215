// The built editors inside a GTK host, as Linux hosts embed them. Every X connection of the process
// is synchronous, the plug-in's own as well, so that each error is raised by the request that caused
// it; an error on any connection but GTK's own fails the test (a GTK 2 host, such as Ardour, exits
// on it). Between open and close the host does what users do: audio runs, the dial is turned, the
// window is moved, resized, hidden and shown, other windows come and go and take the focus, and the
// windows are closed in either order (the host's window first, then the plug-in told, or the other
// way round).
//
// WUMP_GTK_EDITOR_ROUNDS sets the rounds per test (a longer soak); the default keeps each test to a
// few seconds.

#include "dsp/WumpFacts.h"
#include "tests/hosting/Lv2Host.h"
#include "tests/hosting/Lv2TestAudio.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// libX11's own switch: every display opened while it is set makes its requests synchronously.
extern "C" int _Xdebug;

namespace Steinberg
{
// The SDK headers only declare these ids. Each needs one definition in the program, or the uses of
// iid below do not link.
DEF_CLASS_IID(Linux::IEventHandler)
DEF_CLASS_IID(Linux::ITimerHandler)
DEF_CLASS_IID(Linux::IRunLoop)
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
namespace Vst
{
DEF_CLASS_IID(IComponent)
DEF_CLASS_IID(IAudioProcessor)
DEF_CLASS_IID(IEditController)
DEF_CLASS_IID(IConnectionPoint)
DEF_CLASS_IID(IHostApplication)
} // namespace Vst
} // namespace Steinberg

using namespace Steinberg;

namespace
{
// Every X error outside GTK's own connection, which keeps its own handler (and its own traps).
struct XErrors
{
    // Filled in by install(). It stays null when there is no display, and then the tests are
    // skipped.
    static inline Display* gtkDisplay = nullptr;
    static inline XErrorHandler gtkHandler = nullptr;
    // One line of text per error since the fixture last cleared it; playRounds() expects it to be
    // empty.
    static inline std::vector<std::string> seen;

    // Xlib calls this for every connection in the process. GTK's errors go on to the handler it
    // had installed; the others are recorded. Returning lets the test run on and report, where
    // Xlib's default handler would end the process.
    static int handle(Display* display, XErrorEvent* e)
    {
        if (display == gtkDisplay)
            return gtkHandler != nullptr ? gtkHandler(display, e) : 0;
        char text[96] = {};
        XGetErrorText(display, e->error_code, text, sizeof text);
        seen.push_back(std::string(text) + " for request " + std::to_string(e->request_code) + "." +
                       std::to_string(e->minor_code) + " on resource " + std::to_string(e->resourceid));
        return 0;
    }

    // Needs GDK's display to be open, so it comes after GTK's initialisation. XSetErrorHandler
    // returns the handler it replaces, which is how GTK's own is kept for handle() to call.
    static void install()
    {
        gtkDisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        gtkHandler = XSetErrorHandler(handle);
    }
};

int rounds()
{
    const char* text = std::getenv("WUMP_GTK_EDITOR_ROUNDS");
    // atoi gives 0 for text that is not a number, so an unset variable, "abc", "0" and "-3" all
    // lead to the default of 6.
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 6;
}

// Runs GTK's main loop, and the host's own chores between its turns, for a while.
void pump(double seconds, const std::function<void()>& chores = {})
{
    // The deadline is tested after each turn, so even a very short time gives one full turn. With
    // the 4 ms sleep, 0.05 seconds is about a dozen turns at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do
    {
        // FALSE means do not block: this handles what is pending and returns, so that the chores
        // get their turn even when no event arrives.
        while (g_main_context_iteration(nullptr, FALSE))
        {
        }
        if (chores)
            chores();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    } while (std::chrono::steady_clock::now() < until);
}

// A top-level window of the host's; the editor goes either into the window itself or into a
// native child of it, as hosts differ.
class HostWindow
{
public:
    // The order matters: the widgets are shown and the loop is run first, so that the child has a
    // GdkWindow. Only then can that be given an X window of its own, which the editor needs as its
    // parent.
    HostWindow(bool intoChild, int width, int height)
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        if (intoChild)
        {
            child = gtk_drawing_area_new();
            gtk_container_add(GTK_CONTAINER(window), child);
        }
        gtk_widget_show_all(window);
        pump(0.05);
        if (child != nullptr)
            gdk_window_ensure_native(gtk_widget_get_window(child));
    }
    ~HostWindow() { destroy(); }

    // The id passed to Editor::open(). The window must still exist, since after destroy() there is
    // no widget to ask.
    unsigned long xid() const
    {
        return gdk_x11_window_get_xid(gtk_widget_get_window(child != nullptr ? child : window));
    }
    bool alive() const { return window != nullptr; }
    void destroy()
    {
        if (window != nullptr)
            gtk_widget_destroy(window);
        // Destroying the top-level window destroys the child with it, so both pointers are
        // cleared. Later calls, the destructor's included, then find null and do nothing.
        window = child = nullptr;
    }
    void resize(int width, int height)
    {
        if (window != nullptr)
            gtk_window_resize(GTK_WINDOW(window), width, height);
    }
    void move(int x, int y)
    {
        if (window != nullptr)
            gtk_window_move(GTK_WINDOW(window), x, y);
    }
    void show(bool visible)
    {
        if (window != nullptr)
            (visible ? gtk_widget_show : gtk_widget_hide)(window);
    }
    void present()
    {
        if (window != nullptr)
            gtk_window_present(GTK_WINDOW(window));
    }

    // The pointer presses inside the window, drags up or down and lets go, as over the dial.
    void drag(int x, int y, int dy)
    {
        // The script may still hold a window that is already destroyed; there is nothing to press
        // then.
        if (window == nullptr)
            return;
        auto* display = XErrors::gtkDisplay;
        int rootX = 0, rootY = 0;
        ::Window unused = 0;
        // XTest moves the pointer in root coordinates, while x and y count from the editor's
        // parent window.
        XTranslateCoordinates(display, xid(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        // Four equal steps, so the editor sees a movement and not one jump. A positive dy goes up:
        // 20 gives offsets of -5, -10, -15 and -20 from the press.
        for (int step = 1; step <= 4; ++step)
            XTestFakeMotionEvent(display, -1, rootX, rootY - dy * step / 4, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

private:
    GtkWidget* window = nullptr;
    GtkWidget* child = nullptr;
};

// What a host can do to an editor; the same script plays for both formats.
class Editor
{
public:
    virtual ~Editor() = default;
    // Takes the X id of the parent window and returns true only when the editor is up.
    // playRounds() calls close() before it opens the next one.
    virtual bool open(unsigned long parent) = 0;
    // May come after the parent window is gone. Both formats also call it from their destructors,
    // so a second call has to do nothing.
    virtual void close() = 0;
    virtual void hostTurnsKnob(float value) = 0;
    // Called on every turn of pump() that is given it, also between the end of the host's window
    // and close(), and just after close().
    virtual void chores() = 0; // a turn of the host's loop: audio, idle calls
    virtual void resized(int width, int height) = 0;
};

// Rounds of open, use and close, each in its own order, from a seed.
void playRounds(Editor& editor, unsigned seed)
{
    // The seed fixes every choice below, so a failing round can be played again from the seed in
    // its trace. The timing can still differ from run to run.
    std::mt19937 random(seed);
    // The remainder is 0 to 99, so chance(70) holds for 70 of the 100 values.
    auto chance = [&random](int percent) { return (int) (random() % 100) < percent; };
    // Outlives the rounds, so there is a second window to take the focus while editors open and
    // close.
    HostWindow other(false, 300, 200);
    const int n = rounds();
    for (int round = 0; round < n; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        // Widths from 500 to 999 and heights from 400 to 799.
        const int width = 500 + (int) (random() % 500), height = 400 + (int) (random() % 400);
        HostWindow window(chance(50), width, height);
        ASSERT_TRUE(editor.open(window.xid()));
        const auto chores = [&editor] { editor.chores(); };
        // Between 0.1 and 0.29 seconds, so that the first action meets the editor at different
        // points of its start.
        pump(0.1 + 0.01 * (double) (random() % 20), chores);

        for (int step = 0; step < 4; ++step)
        {
            switch (random() % 6)
            {
            case 0:
                // For a window of 800 by 600 the press lands at (100, 500), in the lower left. The
                // drag is between 30 down and 29 up.
                window.drag(width / 8, height * 5 / 6, (int) (random() % 60) - 30);
                break;
            case 1:
                // Anywhere on the knob's travel, in hundredths of it.
                editor.hostTurnsKnob((float) (WumpFacts::knobMin + (WumpFacts::knobMax - WumpFacts::knobMin) *
                                                                       (double) (random() % 101) / 100.0));
                break;
            case 2:
                window.move((int) (random() % 400), (int) (random() % 300));
                break;
            case 3:
            {
                const int w = 300 + (int) (random() % 900), h = 250 + (int) (random() % 700);
                // The window and the editor are told separately, because HostWindow passes no size
                // change on.
                window.resize(w, h);
                editor.resized(w, h);
                break;
            }
            case 4:
                other.present();
                other.move((int) (random() % 600), (int) (random() % 400));
                break;
            default:
                // Audio and idle calls go on while the window is hidden, and another window moves
                // before it returns.
                window.show(false);
                pump(0.03, chores);
                other.move((int) (random() % 600), (int) (random() % 400));
                window.show(true);
                break;
            }
            pump(0.02 + 0.01 * (double) (random() % 5), chores);
        }

        if (chance(50))
        {
            // The host's window goes first, and the plug-in hears of it later, after other
            // windows have moved and taken the focus.
            window.destroy();
            other.present();
            other.move((int) (random() % 600), (int) (random() % 400));
            pump(0.05, chores);
            // The X server destroys child windows along with their parent, so the plug-in's window
            // may be gone by now. A request that still names it raises an error, which XErrors
            // records.
            editor.close();
        }
        else
        {
            editor.close();
            if (chance(50))
                window.show(false);
            // The loop runs between the two closings, so that anything the plug-in left behind
            // gets its turn while the parent still exists.
            pump(0.02, chores);
            window.destroy();
        }
        // Hidden after about three rounds in ten; the next present() brings it back.
        other.show(chance(70));
        pump(0.05, chores);
        // The message is built only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(XErrors::seen.empty()) << XErrors::seen.front();
    }
    // One more stretch with no editor open and no chores, to catch errors that arrive after the
    // last close.
    pump(0.2);
    EXPECT_TRUE(XErrors::seen.empty()) << XErrors::seen.front();
}

//==============================================================================
class Lv2Editor : public Editor
{
public:
    // Loads the plug-in and then the library of its first UI. Each failure leaves descriptor null,
    // which valid() reports, so the test stops before open() uses it.
    Lv2Editor()
        : plugin(host, WUMP_LV2_URI, {host.mapFeature()}), audio(lv2test::drumPart(2, 0.02, -12.0f, 5))
    {
        if (!plugin.valid())
            return;
        plugin.activate();
        auto* uis = lilv_plugin_get_uis(plugin.plugin);
        const auto* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        // The path is a separate allocation, so it has its own free. The UI list is freed only
        // after the path has been read from it.
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        library = dlopen(path, RTLD_NOW);
        lilv_free(path);
        lilv_uis_free(uis);
        if (library != nullptr)
            if (auto* entry = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)>(
                    dlsym(library, "lv2ui_descriptor")))
                descriptor = entry(0);
    }
    ~Lv2Editor() override
    {
        // Cleanup runs code inside the library, so the editor is closed before the library is
        // unloaded.
        close();
        if (library != nullptr)
            dlclose(library);
    }
    bool valid() const { return plugin.valid() && descriptor != nullptr; }

    bool open(unsigned long parent) override
    {
        // The window id itself travels in the data pointer; it is a number and not an address.
        const LV2_Feature parentFeature{LV2_UI__parent, (void*) (uintptr_t) parent};
        // Hands the UI the running plug-in instance, which is possible only because both live in
        // this process.
        const LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.instance)};
        // The list ends with a null entry, as LV2 requires. It and the features above live on the
        // stack, so they last only for this call of open().
        const LV2_Feature* features[] = {&parentFeature, &accessFeature, host.mapFeature(), nullptr};
        LV2UI_Widget widget = nullptr;
        // The lambda captures nothing, because it has to convert to a plain C function pointer.
        // The object comes back as the controller argument, which is the "this" passed below.
        handle = descriptor->instantiate(
            descriptor, WUMP_LV2_URI, WUMP_LV2_BUNDLE,
            [](LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t, const void* buffer)
            {
                // Port 0 with one float is the knob; other writes are ignored. memcpy avoids
                // assuming how the buffer is aligned.
                if (port == 0 && size == sizeof(float))
                    std::memcpy(&static_cast<Lv2Editor*>(c)->plugin.knob, buffer, sizeof(float));
            },
            this, &widget, features);
        idle =
            handle != nullptr
                ? static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface))
                : nullptr;
        // A new UI does not know the port's value, so it is told at once; after a reopen it shows
        // the value from the round before.
        if (handle != nullptr)
            hostTurnsKnob(plugin.knob);
        // If the UI exists but has no idle interface this returns false with handle set, and
        // close() still cleans it up.
        return handle != nullptr && idle != nullptr;
    }
    void close() override
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        handle = nullptr;
    }
    void hostTurnsKnob(float value) override
    {
        // Stored even when no UI is open, so that the next open() sends it.
        plugin.knob = value;
        if (handle != nullptr)
            descriptor->port_event(handle, 0, sizeof value, 0, &value);
    }
    void chores() override
    {
        // Audio runs whether or not an editor is open; only the idle call depends on it.
        plugin.process(audio, {256});
        if (handle != nullptr && idle != nullptr)
            idle->idle(handle);
    }
    void resized(int, int) override {}

private:
    // Declared before plugin, which is built from it: members are built in this order and
    // destroyed in reverse.
    Lv2Host host;
    Lv2Host::Instance plugin;
    Audio audio;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

//==============================================================================
// The host side of a VST3 editor on Linux: the frame that the view asks for its run loop, and that
// run loop on GLib's main loop, as GTK hosts build it.
class Vst3Frame : public IPlugFrame, public Linux::IRunLoop
{
public:
    ~Vst3Frame() { clear(); }

    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        // FUnknown is reachable through both bases, so one of them has to be chosen. The casts
        // matter as well: the two bases sit at different addresses in the object.
        if (FUnknownPrivate::iidEqual(wanted, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(wanted, FUnknown::iid))
            *obj = static_cast<IPlugFrame*>(this);
        else if (FUnknownPrivate::iidEqual(wanted, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*>(this);
        else
            return (*obj = nullptr, kNoInterface);
        return kResultOk;
    }
    // A constant, since the frame is a member of Vst3Editor and reference counts do not decide how
    // long it lives.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView(IPlugView* v, ViewRect* size) override
    {
        // Grants whatever size the view asks for by calling it straight back; the host's window
        // keeps its own size.
        return v != nullptr && size != nullptr ? v->onSize(size) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // GLib needs the watch's address before it can give a source id, so the id is filled in
        // afterwards. Each watch has its own allocation, and its address holds when the vector
        // grows.
        auto* watch = new Watch{handler, fd, 0};
        watch->source = g_unix_fd_add(fd, G_IO_IN, &Vst3Frame::onFd, watch);
        watches.emplace_back(watch);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        drop(handler);
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        auto* watch = new Watch{handler, -1, 0};
        // The timer repeats every ms milliseconds until it is removed, because onTimer() returns
        // G_SOURCE_CONTINUE. It fires only while pump() runs the loop.
        watch->source = g_timeout_add((guint) ms, &Vst3Frame::onTimer, watch);
        watches.emplace_back(watch);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        drop(handler);
        return kResultOk;
    }

    void clear()
    {
        // The sources go before the watches they point to, or GLib could call back with a deleted
        // watch.
        for (auto& w : watches)
            g_source_remove(w->source);
        watches.clear();
    }

private:
    struct Watch
    {
        // Held as the common base, so one struct serves both kinds. Each callback casts back to
        // the type its register method was given.
        FUnknown* handler;
        int fd;
        guint source;
    };
    static gboolean onFd(gint fd, GIOCondition, gpointer data)
    {
        // The watch is read before the call and not after it: a handler may unregister itself
        // here, and drop() then deletes the watch.
        static_cast<Linux::IEventHandler*>(static_cast<Watch*>(data)->handler)->onFDIsSet(fd);
        return G_SOURCE_CONTINUE;
    }
    static gboolean onTimer(gpointer data)
    {
        static_cast<Linux::ITimerHandler*>(static_cast<Watch*>(data)->handler)->onTimer();
        return G_SOURCE_CONTINUE;
    }
    void drop(FUnknown* handler)
    {
        // A handler can have several watches, so the search goes on after a match. erase() returns
        // the next element, so the iterator advances only in the other branch.
        for (auto it = watches.begin(); it != watches.end();)
        {
            if ((*it)->handler == handler)
            {
                g_source_remove((*it)->source);
                it = watches.erase(it);
            }
            else
                ++it;
        }
    }

    std::vector<std::unique_ptr<Watch>> watches;
};

// The host context given to the component and the controller. It answers with a name and refuses
// to create objects, so the plug-in gets no message objects from this host.
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(wanted, Vst::IHostApplication::iid) ||
            FUnknownPrivate::iidEqual(wanted, FUnknown::iid))
            return (*obj = this, kResultOk);
        return (*obj = nullptr, kNoInterface);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        const char* text = "Wump GTK test host";
        // The terminating zero is copied too and ends the loop; this text of 18 characters stops
        // at name[18]. The limit of 127 leaves room for the zero that the next statement writes.
        for (int i = 0; i < 127 && (name[i] = (Vst::TChar) text[i]) != 0; ++i)
        {
        }
        name[127] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        return (*obj = nullptr, kNotImplemented);
    }
};

class Vst3Editor : public Editor
{
public:
    // Brings the plug-in up step by step and returns at the first failure. ready then stays false,
    // and the destructor releases only what was obtained.
    Vst3Editor() : audio(lv2test::drumPart(2, 0.02, -12.0f, 5))
    {
        const std::string path = std::string(WUMP_VST3_BINARY_DIR) + "/Wump.so";
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return;
        auto* entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<IPluginFactory* (*) ()>(dlsym(module, "GetPluginFactory"));
        // The order in this condition counts: ModuleEntry has to run, with the library's handle,
        // before the factory is asked for.
        if (entry == nullptr || getFactory == nullptr || !entry(module) ||
            (factory = getFactory()) == nullptr)
            return;
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info{};
            // The factory can list other classes, such as the controller, so the component is
            // found by its category.
            if (factory->getClassInfo(i, &info) == kResultOk &&
                std::strcmp(info.category, kVstAudioEffectClass) == 0)
                factory->createInstance(info.cid, Vst::IComponent::iid, (void**) &component);
        }
        TUID controllerId{};
        // The controller is a class of its own, and the component names its id. Both are
        // initialised before they are connected.
        if (component == nullptr || component->initialize(&hostApp) != kResultOk ||
            component->getControllerClassId(controllerId) != kResultOk ||
            factory->createInstance(controllerId, Vst::IEditController::iid, (void**) &controller) !=
                kResultOk ||
            controller->initialize(&hostApp) != kResultOk)
            return;
        component->queryInterface(Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface(Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Connected in both directions, so that either side can reach the other, as a host
            // would set them up.
            componentPoint->connect(controllerPoint);
            controllerPoint->connect(componentPoint);
        }
        component->queryInterface(Vst::IAudioProcessor::iid, (void**) &processor);
        if (processor == nullptr)
            return;
        // The setup comes first, then activation, then processing. The 256 is the largest block
        // announced here, and chores() sends blocks of exactly that size.
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        ready = true;
    }
    ~Vst3Editor() override
    {
        // Takes things down in the reverse of the order they came up. The library goes last, since
        // every release() and terminate() runs code inside it.
        close();
        if (processor != nullptr)
        {
            processor->setProcessing(false);
            component->setActive(false);
            processor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        // Each queryInterface call that succeeded added a reference, so each pointer is released
        // separately from the object behind it.
        for (FUnknown* p : {(FUnknown*) componentPoint, (FUnknown*) controllerPoint})
            if (p != nullptr)
                p->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
        {
            if (auto* exit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit")))
                exit();
            dlclose(module);
        }
    }
    bool valid() const { return ready; }

    bool open(unsigned long parent) override
    {
        // The view arrives with one reference, which close() gives back.
        view = controller->createView(Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return false;
        // The frame is set before attaching, because the view asks it for the run loop that its
        // events and timers need.
        view->setFrame(&frame);
        return view->attached((void*) (uintptr_t) parent, kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void close() override
    {
        if (view == nullptr)
            return;
        // The view leaves its window first, then loses the frame and is released. Sources it did
        // not unregister are removed at the end, so none can call a handler that is gone.
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        frame.clear();
    }
    void hostTurnsKnob(float value) override
    {
        // The controller takes 0 to 1, so a value halfway between knobMin and knobMax becomes 0.5.
        // This works with or without an open view.
        controller->setParamNormalized(0, (value - WumpFacts::knobMin) /
                                              (WumpFacts::knobMax - WumpFacts::knobMin));
    }
    void chores() override
    {
        // Copies, because input and output share the same buffers below and processing overwrites
        // them. Both channels of audio must hold at least 256 samples.
        std::vector<float> left(audio[0].begin(), audio[0].begin() + 256),
            right(audio[1].begin(), audio[1].begin() + 256);
        float* channels[] = {left.data(), right.data()};
        Vst::AudioBusBuffers in{}, out{};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 256;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        processor->process(data);
    }
    void resized(int width, int height) override
    {
        ViewRect rect{0, 0, width, height};
        // The view may change the rectangle to a size it allows, and onSize() gets that result,
        // not the size asked for.
        if (view != nullptr && view->checkSizeConstraint(&rect) == kResultOk)
            view->onSize(&rect);
    }

private:
    HostApplication hostApp;
    Vst3Frame frame;
    Audio audio;
    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    bool ready = false;
};

class GtkEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // True when GTK could not open a display in main(). Skipping here also keeps the test's
        // body from running.
        if (gdk_display_get_default() == nullptr)
            GTEST_SKIP() << "no X display";
        // The list belongs to the whole process, so an error from one test would otherwise fail
        // the next.
        XErrors::seen.clear();
    }
};
} // namespace

TEST_F(GtkEditors, Lv2EditorOpensAndClosesWithoutAnXError)
{
    Lv2Editor editor;
    ASSERT_TRUE(editor.valid());
    // Both seeds use the same plug-in instance, so its editor is opened again and again while the
    // instance lives on.
    for (unsigned seed : {1u, 2u})
        playRounds(editor, seed);
}

TEST_F(GtkEditors, Vst3EditorOpensAndClosesWithoutAnXError)
{
    Vst3Editor editor;
    ASSERT_TRUE(editor.valid());
    for (unsigned seed : {3u, 4u})
        playRounds(editor, seed);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Has to be set before GTK opens its display, since it affects only connections opened
    // afterwards.
    _Xdebug = 1;
    // The handler goes in only once there is a display. Without one the program still runs, and
    // the tests report themselves as skipped.
    if (gtk_init_check(&argc, &argv))
        XErrors::install();
    return RUN_ALL_TESTS();
}
