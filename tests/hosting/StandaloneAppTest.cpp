#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The built Standalone started as a user starts it, with a drum file on the command line, in a home
// of its own: with no audio device at all, or with ALSA's null device, which takes blocks as fast as
// they come. It never meets a JACK server: its clients look for one under a name no server has.
namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

void writeClicks(const fs::path& file, int sampleRate, int seconds)
{
    std::vector<int16_t> samples((size_t) (2 * sampleRate * seconds), 0);
    for (size_t i = 0; i < samples.size() / 2; ++i)
    {
        const double t = std::fmod((double) i / sampleRate, 0.5);
        const auto v = (int16_t) (12000.0 * std::exp(-t * 30.0) * std::sin(2.0 * M_PI * 60.0 * t));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    std::ofstream out(file, std::ios::binary);
    const auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = (uint32_t) (samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32((uint32_t) sampleRate);
    put32((uint32_t) sampleRate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A home for one run of the program, with a drum file in it.
struct Home
{
    Home(const std::string& name, bool nullDevice)
        : dir(fs::temp_directory_path() / ("wump-standalone-" + name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // No device: the default PCM names a card that is not there.
        std::ofstream(dir / ".asoundrc")
            << (nullDevice ? "pcm.!default { type null }\n" : "pcm.!default { type hw card 99 }\n");
        writeClicks(drums, 48000, 3);
    }
    ~Home() { fs::remove_all(dir); }

    // The settings, once they name the drum file (about two seconds after it is in).
    bool remembersDrums() const
    {
        return fs::exists(settings) && contents(settings).find(drums.string()) != std::string::npos;
    }

    fs::path dir;
    fs::path drums = dir / "room mics.wav";
    fs::path settings = dir / ".config" / "Wump" / "Wump.settings";
};

// The program, started in that home; the command before it (as `unshare ... sh -c`) if any.
pid_t start(const Home& home, const std::string& argument, std::vector<std::string> before = {})
{
    std::vector<std::string> variables{"HOME=" + home.dir.string(),
                                       "JACK_DEFAULT_SERVER=wump-no-server-" + std::to_string(getpid())};
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string v(*e);
        if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("JACK_", 0) != 0)
            env.push_back(*e);
    }
    for (auto& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    before.push_back(WUMP_STANDALONE_BINARY);
    before.push_back(argument);
    std::vector<char*> argv;
    for (auto& a : before)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0)
        return -1;
    return pid;
}

bool alive(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Waits for the program to end by itself; its exit code, or -1 when it had to be killed.
int exitCode(pid_t pid, std::chrono::seconds limit)
{
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void end(pid_t pid)
{
    if (alive(pid))
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// The program's top-level window on the X display, found by its process id.
class X
{
public:
    X() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // Made as a window manager makes them, before the program starts: the framework looks for
        // them then and never makes them itself.
        protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSync(display, False);
    }
    ~X()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool ok() const { return display != nullptr; }

    Window windowOf(pid_t pid)
    {
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XWindowAttributes attributes{};
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data != nullptr && items == 1 && (pid_t) * reinterpret_cast<unsigned long*>(data) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            if (data != nullptr)
                XFree(data);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Ctrl+Q on the window, as the keyboard sends it: Control down, Q down and up, Control up.
    void pressCtrlQ(Window window)
    {
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L), q = XKeysymToKeycode(display, XK_q);
        const struct
        {
            int type;
            KeyCode key;
            unsigned int state;
        } strokes[] = {{KeyPress, control, 0},
                       {KeyPress, q, ControlMask},
                       {KeyRelease, q, ControlMask},
                       {KeyRelease, control, ControlMask}};
        for (const auto& stroke : strokes)
        {
            XEvent event{};
            event.xkey.type = stroke.type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.x = event.xkey.y = 1;
            event.xkey.same_screen = True;
            event.xkey.state = stroke.state;
            event.xkey.keycode = stroke.key;
            XSendEvent(display, window, True, stroke.type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       &event);
        }
        XFlush(display);
    }

    // What a window manager sends when the title bar's close button is clicked.
    void close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    Display* display;
    Atom protocols = 0, deleteWindow = 0;
};

// The file that holds the JACK library on this machine, if there is one.
std::string jackLibrary()
{
    void* jack = dlopen("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        return {};
    link_map* map = nullptr;
    std::string path;
    if (dlinfo(jack, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
        path = fs::canonical(map->l_name).string();
    dlclose(jack);
    return path;
}

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0)
            text.append(buffer.data(), n);
        pclose(p);
    }
    return text;
}
} // namespace

TEST(StandaloneApp, StartsWithoutADeviceAndRemembersItsFile)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    for (const bool nullDevice : {false, true})
    {
        SCOPED_TRACE(nullDevice ? "ALSA null device" : "no audio device");
        const Home home(nullDevice ? "null" : "none", nullDevice);
        const pid_t pid = start(home, home.drums.string());
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(waitFor([&] { return home.remembersDrums() || !alive(pid); }, 30s));
        EXPECT_TRUE(alive(pid));
        EXPECT_TRUE(home.remembersDrums());
        end(pid);
    }
}

// Ctrl+Q quits as the window's close button does: the program ends by itself, with its settings
// written. The file comes as a path, and as the file:// URI a desktop's "Open with" may give.
TEST(StandaloneApp, QuitsWithCtrlQAndWithTheCloseButton)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    X x;
    ASSERT_TRUE(x.ok());

    for (const bool ctrlQ : {true, false})
    {
        SCOPED_TRACE(ctrlQ ? "Ctrl+Q, file as a path" : "close button, file as a URI");
        const Home home(ctrlQ ? "ctrl-q" : "close", true);
        std::string uri = "file://";
        for (const char c : home.drums.string())
            uri += c == ' ' ? std::string("%20") : std::string(1, c);
        const pid_t pid = start(home, ctrlQ ? home.drums.string() : uri);
        ASSERT_GT(pid, 0);
        Window window = 0;
        ASSERT_TRUE(waitFor([&] { return home.remembersDrums() && (window = x.windowOf(pid)) != 0; }, 30s));

        if (ctrlQ)
            x.pressCtrlQ(window);
        else
            x.close(window);
        EXPECT_EQ(exitCode(pid, 20s), 0);
        EXPECT_TRUE(home.remembersDrums());
    }
}

// libjack is loaded when the program runs, never linked: without it (hidden in a mount namespace of
// the program's own) the program starts all the same.
TEST(StandaloneApp, StartsWithoutAJackLibrary)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const auto needed = output("readelf -d '" WUMP_STANDALONE_BINARY "'");
    ASSERT_NE(needed.find("NEEDED"), std::string::npos) << "readelf gave nothing";
    EXPECT_EQ(needed.find("libjack"), std::string::npos) << needed;

    const auto library = jackLibrary();
    if (library.empty())
        GTEST_SKIP() << "no JACK library here to hide";
    if (output("unshare --mount true 2>&1 && echo yes").find("yes") == std::string::npos)
        GTEST_SKIP() << "no mount namespace for this user";

    const Home home("no-jack", true);
    const pid_t pid = start(home, home.drums.string(),
                            {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                             "mount --bind /dev/null \"$1\" && shift && exec \"$@\"", "sh", library});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitFor([&] { return home.remembersDrums() || !alive(pid); }, 30s));
    EXPECT_TRUE(alive(pid));
    EXPECT_TRUE(home.remembersDrums());
    end(pid);
}
