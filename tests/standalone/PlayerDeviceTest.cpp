// The player on real audio devices: a JACK server of the test's own on the dummy driver, and ALSA's
// null device (which takes any rate, as fast as it is fed). The process gets a home of its own first,
// where ALSA's default device is the null one.
#include "plugin/WumpProcessor.h"
#include "standalone/PlayerSession.h"
#include "tests/standalone/JackServer.h"
#include "tests/standalone/PlayerRig.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));
const juce::String jackSystem(juce::CharPointer_UTF8("JACK \xe2\x80\x9csystem\xe2\x80\x9d"));
// The null device, as ALSA names it here.
const juce::String alsaDefault(juce::CharPointer_UTF8("ALSA \xe2\x80\x9c"
                                                      "default\xe2\x80\x9d"));

std::string serverName(const char* what)
{
    return "wump-test-" + std::to_string(getpid()) + "-" + what;
}

const char* const nullDefault = "pcm.!default { type null }\n";

juce::File alsaConfig()
{
    return playerrig::folder().getChildFile("home").getChildFile(".asoundrc");
}

void prepareProcess()
{
    static const bool once = []
    {
        const auto home = alsaConfig().getParentDirectory();
        home.createDirectory();
        alsaConfig().replaceWithText(nullDefault);
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    (void) once;
}

// ALSA without a device for as long as it lives: its default names a card that is not there. The
// library reads its configuration again when the file changes.
struct NoAlsaDevice
{
    NoAlsaDevice() { alsaConfig().replaceWithText("pcm.!default { type hw card 99 }\n"); }
    ~NoAlsaDevice() { alsaConfig().replaceWithText(nullDefault); }
};

// Runs the message loop (the device's change messages come through it) until done or the time is up.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        playerrig::pumpMessages();
        juce::Thread::sleep(5);
    }
    return true;
}

juce::File drumsAt(double rate, int channels = 2)
{
    return playerrig::writeWav("drums-" + juce::String((int) rate) + "-" + juce::String(channels) + ".wav",
                               playerrig::drums(rate, (int) rate, channels), rate, 24);
}

std::unique_ptr<juce::XmlElement> setup(const juce::String& type, const juce::String& device, double rate)
{
    auto xml = std::make_unique<juce::XmlElement>("DEVICESETUP");
    xml->setAttribute("deviceType", type);
    xml->setAttribute("audioOutputDeviceName", device);
    xml->setAttribute("audioInputDeviceName", device);
    xml->setAttribute("audioDeviceRate", rate);
    return xml;
}

// A run of the player as the application makes it, on the audio device its settings name.
struct DeviceRun
{
    DeviceRun(const juce::String& name, const juce::XmlElement* remembered, const juce::File& startWith)
        : settingsFile(fresh(name, remembered)), settings(settingsFile),
          session(std::make_unique<WumpProcessor>(), settings, PlayerSession::Options{true, false}, startWith)
    {
        session.getEngine().finishLoading(10000);
        bar().refresh();
        // The file's rate follows the read, and change messages come after.
        pumpUntil([] { return false; }, 200);
    }

    static juce::File fresh(const juce::String& name, const juce::XmlElement* remembered)
    {
        const auto file = playerrig::folder().getChildFile("devices").getChildFile(name + ".settings");
        file.deleteFile();
        PlayerSettings settings(file);
        settings.setAudioSetup(remembered);
        settings.save();
        return file;
    }

    PlayerBar& bar() { return session.getWindow().getBar(); }
    PlayerDevices& devices() { return session.getDevices(); }

    juce::File settingsFile;
    PlayerSettings settings;
    PlayerSession session;
};

std::unique_ptr<juce::XmlElement> rememberedAfter(const juce::File& settingsFile)
{
    return PlayerSettings(settingsFile).getAudioSetup();
}
} // namespace

TEST(PlayerDevices, PlaysOnJackWhenAServerRuns)
{
    prepareProcess();
    if (!JackServer::available())
        GTEST_SKIP() << "needs jackd (Debian's jackd2)";
    JackServer server(serverName("plays"), 48000, 256);
    ASSERT_TRUE(server.isServing());
    JackServer::useServer(server.getName());

    const auto drums = drumsAt(48000.0);
    juce::File settingsFile;
    {
        DeviceRun run("plays", nullptr, drums);
        auto& devices = run.devices();
        juce::StringArray types;
        for (auto* type : devices.getAvailableDeviceTypes())
            types.add(type->getTypeName());
        EXPECT_EQ(types, juce::StringArray({"JACK", "ALSA"}));
        // With nothing remembered, the running server is the one chosen.
        EXPECT_EQ(devices.running().name(), jackSystem);
        EXPECT_EQ(devices.running().rate, 48000.0);
        EXPECT_TRUE(devices.jackProblem().isEmpty());
        EXPECT_TRUE(run.bar().jackNote().isEmpty());

        auto& bar = run.bar();
        auto& engine = run.session.getEngine();
        auto& window = run.session.getWindow();
        EXPECT_TRUE(bar.getStatusText().startsWith("drums-48000-2.wav")) << bar.getStatusText();
        EXPECT_FALSE(bar.getStatusText().contains("played at"));
        EXPECT_TRUE(bar.playButton.isEnabled());

        // The space bar plays, and the device's callbacks move through the file in real time.
        const juce::KeyPress space(juce::KeyPress::spaceKey);
        EXPECT_TRUE(window.keyPressed(space));
        EXPECT_TRUE(engine.isPlaying());
        EXPECT_TRUE(bar.playButton.getToggleState());
        EXPECT_EQ(bar.playButton.getButtonText(), "Pause");
        ASSERT_TRUE(pumpUntil([&] { return engine.getPosition() > 4800; }));

        // A file that is not audio, opened while this one plays: it plays on, and the line says so.
        const auto notes = playerrig::folder().getChildFile("notes.txt");
        notes.replaceWithText("not drums");
        bar.openFile(notes);
        ASSERT_TRUE(engine.finishLoading(10000));
        bar.refresh();
        EXPECT_EQ(bar.getStatusText(),
                  "notes.txt: not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded" + dot +
                      "drums-48000-2.wav is still playing");
        EXPECT_TRUE(engine.isPlaying());
        const auto before = engine.getPosition();
        ASSERT_TRUE(pumpUntil([&] { return engine.getPosition() > before; }));

        // Again: a pause, which keeps the place.
        EXPECT_TRUE(window.keyPressed(space));
        pumpUntil([] { return false; }, 100);
        const auto pausedAt = engine.getPosition();
        EXPECT_GT(pausedAt, 4800);
        pumpUntil([] { return false; }, 100);
        EXPECT_EQ(engine.getPosition(), pausedAt);
        EXPECT_FALSE(bar.playButton.getToggleState());
        EXPECT_EQ(bar.playButton.getButtonText(), "Play");

        // Stop goes back to the start, and the next Play starts there.
        bar.stop();
        EXPECT_EQ(engine.getPosition(), 0);
        EXPECT_FALSE(bar.stopButton.isEnabled());
        EXPECT_TRUE(window.keyPressed(space));
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                const auto at = engine.getPosition();
                return at > 0 && at < pausedAt;
            }));
        settingsFile = run.settingsFile;
    }
    const auto remembered = rememberedAfter(settingsFile);
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(remembered->getStringAttribute("deviceType"), "JACK");
    EXPECT_EQ(remembered->getStringAttribute("audioOutputDeviceName"), "system");
}

// The remembered device missing, another opened: the bar says which, and why, and what runs is
// what is remembered from then on.
TEST(PlayerDevices, SaysWhenTheRememberedDeviceIsMissingAndRemembersWhatRuns)
{
    prepareProcess();
    if (!JackServer::available())
        GTEST_SKIP() << "needs jackd (Debian's jackd2)";
    const auto drums = drumsAt(48000.0);
    struct Case
    {
        const char* what;
        bool jackRuns;
        std::unique_ptr<juce::XmlElement> remembered;
        juce::String line; // the start of the bar's line
        juce::String runs, remembersType, remembersDevice;
    };
    Case cases[] = {
        {"JACK remembered, no server", false, setup("JACK", "system", 48000.0),
         "Playing on " + alsaDefault + ": the remembered device, " + jackSystem +
             ", is missing (no JACK server is running).",
         alsaDefault, "ALSA", "default"},
        // Another of the same kind, the one the user chose.
        {"an unplugged card remembered", true, setup("ALSA", "USB Audio CODEC", 44100.0),
         "Playing on " + alsaDefault + ": the remembered device, ALSA " +
             juce::String(juce::CharPointer_UTF8("\xe2\x80\x9cUSB Audio CODEC\xe2\x80\x9d")) +
             ", is missing.",
         alsaDefault, "ALSA", "default"},
        {"found as remembered", true, setup("JACK", "system", 48000.0), "drums-48000-2.wav", jackSystem,
         "JACK", "system"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<JackServer> server;
        if (c.jackRuns)
        {
            server = std::make_unique<JackServer>(serverName("missing"), 48000, 256);
            ASSERT_TRUE(server->isServing());
        }
        JackServer::useServer(serverName(c.jackRuns ? "missing" : "none"));
        juce::File settingsFile;
        {
            DeviceRun run(juce::String(c.what).replace(" ", "-"), c.remembered.get(), drums);
            EXPECT_EQ(run.devices().running().name(), c.runs);
            EXPECT_TRUE(run.bar().getStatusText().startsWith(c.line)) << run.bar().getStatusText();
            settingsFile = run.settingsFile;
            if (!c.jackRuns)
            {
                EXPECT_TRUE(run.bar().jackNote().startsWith("JACK: no JACK server is running."))
                    << run.bar().jackNote();
            }
        }
        const auto remembered = rememberedAfter(settingsFile);
        ASSERT_NE(remembered, nullptr);
        EXPECT_EQ(remembered->getStringAttribute("deviceType"), c.remembersType);
        EXPECT_EQ(remembered->getStringAttribute("audioOutputDeviceName"), c.remembersDevice);
    }
}

// A device chosen in the Audio window is said in the bar, and is the one remembered.
TEST(PlayerDevices, SaysWhenTheDeviceIsChangedAndRemembersIt)
{
    prepareProcess();
    if (!JackServer::available())
        GTEST_SKIP() << "needs jackd (Debian's jackd2)";
    JackServer server(serverName("changed"), 48000, 256);
    ASSERT_TRUE(server.isServing());
    JackServer::useServer(server.getName());

    juce::File settingsFile;
    {
        const auto remembered = setup("ALSA", "default", 48000.0);
        DeviceRun run("changed", remembered.get(), drumsAt(48000.0));
        auto& devices = run.devices();
        ASSERT_EQ(devices.running().name(), alsaDefault);

        // Another rate on the same device, as the Audio window sets it.
        auto faster = devices.getAudioDeviceSetup();
        faster.sampleRate = 96000.0;
        ASSERT_TRUE(devices.setAudioDeviceSetup(faster, true).isEmpty());
        ASSERT_TRUE(pumpUntil([&] { return run.bar().getStatusText().startsWith("Audio device:"); }));
        EXPECT_EQ(run.bar().getStatusText(), "Audio device: " + alsaDefault + " at 96 kHz, blocks of " +
                                                 juce::String(devices.running().block) + ".");

        // Another kind of device altogether.
        devices.setCurrentAudioDeviceType("JACK", true);
        ASSERT_TRUE(pumpUntil([&] { return run.bar().getStatusText().contains("in place of"); }));
        EXPECT_EQ(run.bar().getStatusText(),
                  "Audio device: " + jackSystem + " at 48 kHz, in place of " + alsaDefault + ".");
        EXPECT_EQ(run.bar().status.getColour(), juce::Colour(0xfff2e9dc));
        settingsFile = run.settingsFile;
    }
    const auto remembered = rememberedAfter(settingsFile);
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(remembered->getStringAttribute("deviceType"), "JACK");
    EXPECT_EQ(remembered->getStringAttribute("audioOutputDeviceName"), "system");
}

// Nothing to play on: the line says why beside the file for as long as that lasts, and Play is off.
TEST(PlayerDevices, WithNoDeviceTheLineSaysWhy)
{
    prepareProcess();
    JackServer::useServer(serverName("none"));
    const NoAlsaDevice noAlsa;
    const auto file = "drums-48000-2.wav" + dot + "stereo, 48 kHz";
    struct Case
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> remembered;
        juce::String line;
    };
    const Case cases[] = {
        {"JACK remembered", setup("JACK", "system", 48000.0),
         file + dot + "no audio device: the remembered one, " + jackSystem +
             ", is missing (no JACK server is running); choose one under Audio"},
        {"nothing remembered", nullptr,
         file + dot +
             "no audio device (no JACK server is running): "
             "choose one under Audio"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::File settingsFile;
        {
            DeviceRun run(juce::String("silent ") + c.what, c.remembered.get(), drumsAt(48000.0));
            EXPECT_TRUE(run.devices().running().isEmpty());
            EXPECT_EQ(run.bar().getStatusText(), c.line);
            EXPECT_EQ(run.bar().status.getColour(), juce::Colour(0xffffc857));
            EXPECT_FALSE(run.bar().playButton.isEnabled());
            settingsFile = run.settingsFile;
        }
        // What was remembered stays so, for when it is back.
        const auto after = rememberedAfter(settingsFile);
        EXPECT_EQ(after != nullptr, c.remembered != nullptr);
        if (after != nullptr)
        {
            EXPECT_TRUE(after->isEquivalentTo(c.remembered.get(), false));
        }
    }
}

TEST(PlayerDevices, OpensAtTheFileRateWhenTheDeviceOffersIt)
{
    prepareProcess();
    const auto kHz = [](double rate)
    { return juce::String(rate / 1000.0, rate == 44100.0 ? 1 : 0) + " kHz"; };

    // ALSA's null device offers every usual rate: each file has its own.
    JackServer::useServer(serverName("none"));
    {
        const auto remembered = setup("ALSA", "default", 44100.0);
        DeviceRun run("rates-alsa", remembered.get(), drumsAt(48000.0));
        ASSERT_EQ(run.devices().running().name(), alsaDefault);
        for (const double rate : {48000.0, 96000.0, 44100.0})
        {
            SCOPED_TRACE(rate);
            if (rate != 48000.0)
            {
                run.bar().openFile(drumsAt(rate, 1));
                ASSERT_TRUE(run.session.getEngine().finishLoading(10000));
                run.bar().refresh();
            }
            EXPECT_EQ(run.devices().running().rate, rate);
            EXPECT_EQ(run.session.getEngine().getDeviceSampleRate(), rate);
            EXPECT_TRUE(run.bar().getStatusText().endsWith(", " + kHz(rate))) << run.bar().getStatusText();
        }
        // A rate the file asked for is no news: the bar says nothing of the device.
        pumpUntil([] { return false; }, 300);
        EXPECT_TRUE(run.bar().getStatusText().startsWith("drums-44100-1.wav")) << run.bar().getStatusText();
    }

    // JACK runs at its server's rate alone: a file at another is resampled, and the bar says so.
    if (!JackServer::available())
        GTEST_SKIP() << "needs jackd (Debian's jackd2)";
    JackServer server(serverName("rates"), 48000, 256);
    ASSERT_TRUE(server.isServing());
    JackServer::useServer(server.getName());
    DeviceRun run("rates-jack", nullptr, drumsAt(44100.0));
    EXPECT_EQ(run.devices().running().rate, 48000.0);
    EXPECT_TRUE(run.bar().getStatusText().endsWith("44.1 kHz, played at 48 kHz"))
        << run.bar().getStatusText();
}

TEST(PlayerDevices, SaysWhenTheDeviceStopsAndPlayGoesOff)
{
    prepareProcess();
    if (!JackServer::available())
        GTEST_SKIP() << "needs jackd (Debian's jackd2)";
    JackServer server(serverName("stops"), 48000, 256);
    ASSERT_TRUE(server.isServing());
    JackServer::useServer(server.getName());

    juce::File settingsFile;
    {
        DeviceRun run("stops", nullptr, drumsAt(48000.0));
        auto& bar = run.bar();
        auto& engine = run.session.getEngine();
        bar.togglePlay();
        ASSERT_TRUE(pumpUntil([&] { return engine.getPosition() > 0; }));

        // The server goes away under the player.
        server.stop();
        ASSERT_TRUE(pumpUntil([&] { return bar.getStatusText().contains("stopped"); }))
            << bar.getStatusText();
        EXPECT_EQ(bar.getStatusText(),
                  "The audio device, " + jackSystem + ", stopped: choose one under Audio.");
        EXPECT_FALSE(engine.isPlaying());
        EXPECT_FALSE(bar.playButton.isEnabled());
        EXPECT_FALSE(bar.playButton.getToggleState());
        EXPECT_EQ(bar.status.getColour(), juce::Colour(0xffffc857));
        // The space bar now does nothing.
        EXPECT_TRUE(run.session.getWindow().keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
        EXPECT_FALSE(engine.isPlaying());
        settingsFile = run.settingsFile;
    }
    // Nothing runs, so the device it ran on stays remembered, for when the server is back.
    const auto remembered = rememberedAfter(settingsFile);
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(remembered->getStringAttribute("deviceType"), "JACK");
}

// Without a JACK server or library the player starts on ALSA, and the Audio window says why JACK has
// nothing. The library is hidden from a second run of this test program in a mount namespace of its
// own, where it cannot be loaded.
TEST(PlayerDevices, StartsWithoutJackAndSaysWhy)
{
    prepareProcess();
    const bool hidden = std::getenv("WUMP_TEST_JACK_HIDDEN") != nullptr;
    if (!hidden)
        JackServer::useServer(serverName("none"));
    {
        DeviceRun run(hidden ? "no-library" : "no-server", nullptr, drumsAt(48000.0));
        EXPECT_EQ(run.devices().running().name(), alsaDefault);
        const auto problem = hidden ? "no JACK library is installed" : "no JACK server is running";
        EXPECT_EQ(run.devices().jackProblem(), problem);
        EXPECT_TRUE(run.bar().jackNote().startsWith("JACK: " + juce::String(problem) + "."));
        EXPECT_TRUE(run.bar().playButton.isEnabled());
    }
    if (hidden)
        return;

    void* jack = dlopen("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (jack == nullptr)
        jack = dlopen("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        GTEST_SKIP() << "no JACK library here to hide";
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(jack, RTLD_DI_LINKMAP, &map), 0);
    const auto library = juce::File(map->l_name).getLinkedTarget().getFullPathName();

    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    const juce::String script = "mount --bind /dev/null '" + library + "' && WUMP_TEST_JACK_HIDDEN=1 exec '" +
                                self + "' --gtest_filter=PlayerDevices.StartsWithoutJackAndSaysWhy";
    juce::ChildProcess child;
    ASSERT_TRUE(
        child.start(juce::StringArray{"unshare", "--mount", "--propagation", "private", "sh", "-c", script}));
    const auto out = child.readAllProcessOutput();
    if (out.contains("unshare:") || out.contains("mount:"))
        GTEST_SKIP() << "no mount namespace for this user: " << out;
    EXPECT_EQ(child.getExitCode(), 0u) << out;
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out;
}
