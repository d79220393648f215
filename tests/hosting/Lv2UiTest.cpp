// The bundle's editor embedded in a window of ours, as an X11 host embeds it: a real pointer (XTest)
// turns the dial, the host's port events turn it back.

#include "tests/hosting/Lv2Host.h"
#include "tests/hosting/Lv2TestAudio.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace lv2test;

namespace
{
const std::string stereoUri = WUMP_LV2_URI;
const std::string monoUri = WUMP_LV2_URI "-mono";
constexpr uint32_t knobPort = 0;

// A point or rectangle of the scene's layout, in design units.
std::vector<float> layoutValues(const char* key)
{
    std::ifstream in(WUMP_ART_JSON);
    const std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> values;
    const auto at = json.find(std::string("\"") + key + "\"");
    if (at == std::string::npos)
        return values;
    std::istringstream list(json.substr(json.find('[', at) + 1));
    float v = 0.0f;
    char comma = 0;
    while (values.size() < 4 && list >> v)
    {
        values.push_back(v);
        list >> comma;
    }
    return values;
}

// How often the process's threads other than the calling one were switched to.
long wakeupsOfOtherThreads()
{
    long total = 0;
    const std::string self = std::to_string(gettid());
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* e = readdir(tasks))
        {
            if (e->d_name[0] == '.' || self == e->d_name)
                continue;
            std::ifstream status(std::string("/proc/self/task/") + e->d_name + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.find("ctxt_switches:") != std::string::npos)
                    total += std::stol(line.substr(line.find(':') + 1));
        }
        closedir(tasks);
    }
    return total;
}

struct Pixels
{
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    bool operator==(const Pixels& o) const
    {
        return width == o.width && height == o.height && argb == o.argb;
    }
    double meanRed() const
    {
        double sum = 0.0;
        for (auto p : argb)
            sum += (p >> 16) & 0xff;
        return argb.empty() ? 0.0 : sum / (double) argb.size();
    }
};

// One X11 host window with the plug-in's editor in it.
class EditorWindow
{
public:
    EditorWindow(Display* x11, Lv2Host& host, Lv2Host::Instance& instance, bool instanceAccess,
                 bool sendsControls = true)
        : display(x11), plugin(instance)
    {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 1200, 1000, 0, 0, 0);
        XMapRaised(display, parent);
        XSync(display, False);

        auto* uis = lilv_plugin_get_uis(plugin.plugin);
        const auto* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        const std::string uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        // The binary lilv loaded for the instance: the same code, so instance access can reach it.
        library = dlopen(path, RTLD_NOW);
        lilv_free(path);
        lilv_uis_free(uis);
        if (library == nullptr)
            return;
        auto* entry =
            reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)>(dlsym(library, "lv2ui_descriptor"));
        for (uint32_t i = 0; entry != nullptr && (descriptor = entry(i)) != nullptr; ++i)
            if (uiUri == descriptor->URI)
                break;
        if (descriptor == nullptr)
            return;

        resize = {this, [](LV2UI_Feature_Handle h, int w, int hgt)
                  {
                      auto& self = *static_cast<EditorWindow*>(h);
                      self.width = w;
                      self.height = hgt;
                      return 0;
                  }};
        touch = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                 { static_cast<EditorWindow*>(h)->touches.emplace_back(port, grabbed); }};
        const LV2_Feature parentFeature{LV2_UI__parent, (void*) (uintptr_t) parent};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        const LV2_Feature touchFeature{LV2_UI__touch, &touch};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.instance)};
        std::vector<const LV2_Feature*> features{&parentFeature, &resizeFeature, &touchFeature, &idleFeature,
                                                 host.mapFeature()};
        if (instanceAccess)
            features.push_back(&accessFeature);
        features.push_back(nullptr);

        LV2UI_Widget widget = nullptr;
        handle = descriptor->instantiate(
            descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin.plugin)), WUMP_LV2_BUNDLE,
            [](LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
            {
                auto& self = *static_cast<EditorWindow*>(c);
                if (protocol != 0 || size != sizeof(float))
                    return;
                float value = 0.0f;
                std::memcpy(&value, buffer, sizeof value);
                self.writes.emplace_back(port, value);
                // As a host does: the port takes what the editor wrote.
                if (port == knobPort)
                    self.plugin.knob = value;
            },
            this, &widget, features.data());
        if (handle == nullptr)
            return;
        child = (Window) (uintptr_t) widget;
        idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        // Hosts send the controls' values once the editor is up (most of them).
        if (sendsControls)
            sendKnob(plugin.knob);
    }

    ~EditorWindow()
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        if (library != nullptr)
            dlclose(library);
        XDestroyWindow(display, parent);
        XSync(display, False);
    }

    bool valid() const { return handle != nullptr && idleInterface != nullptr && child != 0; }

    void sendKnob(float value) { descriptor->port_event(handle, knobPort, sizeof value, 0, &value); }

    // Lets the editor run for a while, as the host's UI thread does, with audio running meanwhile.
    void run(double seconds, const Audio* audio = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            if (audio != nullptr)
                plugin.process(*audio, {(int) (*audio)[0].size()});
            idleInterface->idle(handle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // A point of the design in the window: the face keeps the design's aspect, centred.
    std::pair<int, int> designPoint(float x, float y) const
    {
        const double s = std::min(width / 560.0, height / 420.0);
        const double left = (width - s * 560.0) / 2.0, top = (height - s * 420.0) / 2.0;
        return {(int) std::lround(left + s * x), (int) std::lround(top + s * y)};
    }
    int designLength(float length) const
    {
        return (int) std::lround(std::min(width / 560.0, height / 420.0) * length);
    }

    Pixels grab(int x, int y, int w, int h) const
    {
        Pixels p;
        XImage* image = XGetImage(display, child, x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
        if (image == nullptr)
            return p;
        p.width = w;
        p.height = h;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                p.argb.push_back((uint32_t) XGetPixel(image, i, j));
        XDestroyImage(image);
        return p;
    }

    // The pointer presses at a point of the window, moves up by dy in steps and lets go.
    bool drag(int x, int y, int dy)
    {
        XRaiseWindow(display, parent);
        int rootX = 0, rootY = 0;
        Window unused = 0;
        XTranslateCoordinates(display, child, DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XSync(display, False);
        run(0.1);
        if (!pointerIsOver())
            return false;
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        run(0.05);
        for (int step = 1; step <= 10; ++step)
        {
            XTestFakeMotionEvent(display, -1, rootX, rootY - dy * step / 10, CurrentTime);
            XSync(display, False);
            run(0.03);
        }
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        run(0.2);
        return true;
    }

    int width = 0, height = 0;
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<uint32_t, bool>> touches;

private:
    bool pointerIsOver() const
    {
        Window root = 0, under = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, parent, &root, &under, &rx, &ry, &wx, &wy, &mask);
        return under == child;
    }

    Display* display;
    Lv2Host::Instance& plugin;
    Window parent = 0, child = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
};

class Lv2BundleUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
        // As every toolkit host does: an X error is not the end of the process. (The framework
        // sets window properties that only a window manager defines, and Xvfb runs none.)
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest";
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    std::unique_ptr<Lv2Host::Instance> running(Lv2Host& host, const std::string& uri, float knob)
    {
        auto p = std::make_unique<Lv2Host::Instance>(host, uri,
                                                     std::vector<const LV2_Feature*>{host.mapFeature()});
        if (p->valid())
        {
            p->knob = knob;
            p->activate();
            p->process(Audio((size_t) p->channels, std::vector<float>(256, 0.0f)), {256});
        }
        return p;
    }

    Display* display = nullptr;
};
} // namespace

TEST_F(Lv2BundleUi, DialWritesTheControlPortAndThePortTurnsTheDial)
{
    Lv2Host host;
    auto plugin = running(host, stereoUri, 35.0f);
    ASSERT_TRUE(plugin->valid());
    EditorWindow editor(display, host, *plugin, false);
    ASSERT_TRUE(editor.valid());
    editor.run(1.5);
    ASSERT_GT(editor.width, 0) << "the editor tells the host its size";

    const auto centre = layoutValues("dialCentre");
    ASSERT_EQ(centre.size(), 4u);
    const auto [x, y] = editor.designPoint(centre[0], centre[1]);
    const int r = editor.designLength(24.0f);
    const auto at35 = editor.grab(x - r, y - r, 2 * r, 2 * r);

    // The host's value turns the dial, and is not written back.
    editor.sendKnob(80.0f);
    editor.run(0.5);
    const auto at80 = editor.grab(x - r, y - r, 2 * r, 2 * r);
    EXPECT_FALSE(at80 == at35) << "the dial shows the port's value";
    EXPECT_TRUE(editor.writes.empty());

    // A drag up turns it further, from where the port put it, and every step reaches the port.
    ASSERT_TRUE(editor.drag(x, y, 60)) << "another window lies over the dial";
    ASSERT_FALSE(editor.writes.empty());
    float last = 80.0f;
    for (const auto& [port, value] : editor.writes)
    {
        EXPECT_EQ(port, knobPort);
        EXPECT_GT(value, last);
        EXPECT_LE(value, 100.0f);
        last = value;
    }
    EXPECT_EQ(plugin->knob, last);
    ASSERT_EQ(editor.touches.size(), 2u) << "the host hears the gesture, for its automation";
    EXPECT_EQ(editor.touches.front(), std::make_pair(knobPort, true));
    EXPECT_EQ(editor.touches.back(), std::make_pair(knobPort, false));
    EXPECT_FALSE(editor.grab(x - r, y - r, 2 * r, 2 * r) == at80);
}

// A host that sends a new editor no control values, on an instance whose knob's port says 80 and
// which last restored a state saying 62.5: with instance access the dial starts where the instance
// plays, as it does when the host sends the port's value.
TEST_F(Lv2BundleUi, DialStartsWhereTheInstancePlays)
{
    const auto centre = layoutValues("dialCentre");
    ASSERT_EQ(centre.size(), 4u);
    Lv2Host host;
    auto earlier = running(host, stereoUri, 62.5f);
    auto plugin = running(host, stereoUri, 80.0f);
    ASSERT_TRUE(earlier->valid() && plugin->valid());
    // The plug-in's own bytes only; the host keeps its port.
    auto* state = lilv_state_new_from_instance(earlier->plugin, earlier->instance, host.urid(), nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(state, nullptr);
    lilv_state_restore(state, plugin->instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free(state);

    auto dial = [&](bool sendsControls)
    {
        EditorWindow editor(display, host, *plugin, true, sendsControls);
        EXPECT_TRUE(editor.valid());
        editor.run(1.5);
        const auto [x, y] = editor.designPoint(centre[0], centre[1]);
        const int r = editor.designLength(24.0f);
        auto pixels = editor.grab(x - r, y - r, 2 * r, 2 * r);
        EXPECT_TRUE(editor.writes.empty()) << "an editor that only shows writes nothing";
        return pixels;
    };
    const auto unprompted = dial(false);
    const auto told = dial(true);
    ASSERT_GT(told.width, 0);
    EXPECT_TRUE(unprompted == told) << "the dial shows the port's 80";
}

// The gain-reduction lamp glows with the audio the instance hears, which the editor can see only
// through instance access; without it the editor is the knob alone and the scene stays at rest.
TEST_F(Lv2BundleUi, SceneFollowsTheAudioOnlyWithInstanceAccess)
{
    const auto lamp = layoutValues("lampLit");
    ASSERT_EQ(lamp.size(), 4u);
    const auto drums = drumPart(2, 0.05, -3.0f, 9);
    for (const bool access : {false, true})
    {
        SCOPED_TRACE(access ? "with instance access" : "without instance access");
        Lv2Host host;
        auto plugin = running(host, stereoUri, 100.0f);
        ASSERT_TRUE(plugin->valid());
        EditorWindow editor(display, host, *plugin, access);
        ASSERT_TRUE(editor.valid());
        editor.run(1.5);
        const auto [x, y] = editor.designPoint(lamp[0], lamp[1]);
        const int w = editor.designLength(lamp[2]), h = editor.designLength(lamp[3]);
        const double atRest = editor.grab(x, y, w, h).meanRed();

        editor.run(1.0, &drums);
        const double playing = editor.grab(x, y, w, h).meanRed();
        if (access)
            EXPECT_GT(playing, atRest + 10.0);
        else
            EXPECT_EQ(playing, atRest);
    }
}

// A host opens and closes editors of several instances, in any order and many times; the
// framework goes down with the last instance and comes up again with the next.
TEST_F(Lv2BundleUi, OpensAndClosesManyTimesWithSeveralInstances)
{
    const auto centre = layoutValues("dialCentre");
    ASSERT_EQ(centre.size(), 4u);
    for (int life = 0; life < 2; ++life)
    {
        SCOPED_TRACE("life " + std::to_string(life));
        Lv2Host host;
        std::vector<std::unique_ptr<Lv2Host::Instance>> plugins;
        plugins.push_back(running(host, stereoUri, 20.0f));
        plugins.push_back(running(host, monoUri, 50.0f));
        plugins.push_back(running(host, stereoUri, 90.0f));
        const auto quiet = drumPart(2, 0.01, -20.0f, 4);

        for (int round = 0; round < 6; ++round)
        {
            std::vector<std::unique_ptr<EditorWindow>> editors;
            for (size_t i = 0; i < plugins.size(); ++i)
            {
                editors.push_back(std::make_unique<EditorWindow>(display, host, *plugins[i],
                                                                 ((size_t) round + i) % 2 == 0));
                ASSERT_TRUE(editors.back()->valid());
                editors.back()->run(0.05);
            }
            // They close in a different order each round, the audio running on.
            while (!editors.empty())
            {
                editors.erase(editors.begin() + (std::ptrdiff_t)((size_t) round % editors.size()));
                plugins[0]->process(quiet, {64});
            }
        }

        // Still whole: an editor opens at its size and its dial writes the port.
        EditorWindow editor(display, host, *plugins[2], true);
        ASSERT_TRUE(editor.valid());
        editor.run(1.0);
        const auto [x, y] = editor.designPoint(centre[0], centre[1]);
        ASSERT_TRUE(editor.drag(x, y, -40)) << "another window lies over the dial";
        ASSERT_FALSE(editor.writes.empty());
        EXPECT_LT(editor.writes.back().second, 90.0f);
    }
}

// Once an editor has run, the framework's timers keep posting to the message loop, which a thread of
// the plug-in's takes over when the last editor closes: it sleeps until something is posted rather
// than polling (which woke it about 200 times a second).
TEST_F(Lv2BundleUi, AfterTheLastEditorClosesTheLoopSleepsUntilPosted)
{
    Lv2Host host;
    auto plugin = running(host, stereoUri, 50.0f);
    ASSERT_TRUE(plugin->valid());
    {
        EditorWindow editor(display, host, *plugin, true);
        ASSERT_TRUE(editor.valid());
        editor.run(0.5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = wakeupsOfOtherThreads();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(wakeupsOfOtherThreads() - before, 60);

    // Still the message loop: the next editor opens and plays along.
    EditorWindow again(display, host, *plugin, true);
    ASSERT_TRUE(again.valid());
    again.run(0.3);
}
