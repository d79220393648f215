/*
 * Runs the whole player, from settings file to window, with no audio device, and checks what it
 * remembers, shows and refuses. Each test builds a PlayerRun on a settings file in the rig's
 * folder; its constructor waits for the startup file and refreshes the bar. Files opened later
 * need the same two steps, finishLoading and then refresh, before the bar's line is read. Where a
 * test looks at what was stored, an inner scope ends the run first, so that the file is read back
 * by a fresh object. All the tests are skipped where there is no display.
 */
#include "plugin/WumpProcessor.h"
#include "standalone/PlayerSession.h"
#include "tests/kw_controls/ControlsTestSupport.h"
#include "tests/standalone/PlayerRig.h"

#include <gtest/gtest.h>

namespace
{
// Half a second in stereo: 24000 frames at 48000 Hz.
juce::File someDrums(const juce::String& name)
{
    return playerrig::writeWav(name, playerrig::drums(48000.0, 24000, 2), 48000.0, 24);
}

// The raw value is in the knob's own units, such as 72.5, not the 0 to 1 a host sees, so tests can
// compare it with what the settings hold.
float knobOf(PlayerSession& s)
{
    return s.getProcessor().apvts.getRawParameterValue("wump")->load();
}

// A run of the player as the application makes it, but with no audio device.
struct PlayerRun
{
    // With startWith empty, the run begins from what the settings remember; otherwise that file is
    // asked for first, as if named on the command line. The refresh comes after the loading so
    // that the bar's line tells how it ended.
    explicit PlayerRun(const juce::File& settingsFile, const juce::File& startWith = {})
        : settings(settingsFile), session(std::make_unique<WumpProcessor>(), settings,
                                          PlayerSession::Options{false, false}, startWith)
    {
        // The remembered file, if any, is read by now.
        session.getEngine().finishLoading(10000);
        session.getWindow().getBar().refresh();
    }
    // Declared before the session, which is handed it on construction, and so destroyed after it.
    PlayerSettings settings;
    PlayerSession session;
};
} // namespace

TEST(PlayerSession, RemembersBetweenRuns)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    // The test does not make the "remembers" folder, so finding the file there later also shows
    // that saving works where the folder did not exist.
    const auto settingsFile = playerrig::folder().getChildFile("remembers").getChildFile("Wump.settings");
    const auto drums = someDrums("remembered.wav");
    // Outlives the first run, to be compared with the second run's editor.
    juce::Rectangle<int> editorSize;
    {
        PlayerRun first(settingsFile);
        auto& s = first.session;
        // With no settings file yet, these are the defaults: no recording, looping on, bypass off
        // and the knob at 35.
        EXPECT_FALSE(s.getEngine().hasFile());
        EXPECT_TRUE(s.getEngine().isLooping());
        EXPECT_FALSE(s.getEngine().isBypassed());
        EXPECT_EQ(knobOf(s), 35.0f);

        s.getWindow().getBar().openFile(drums);
        ASSERT_TRUE(s.getEngine().finishLoading(10000));
        auto& bar = s.getWindow().getBar();
        // Sent synchronously, the click handler has run by the time the call returns, so the
        // engine can be checked straight after. Both switches are moved away from their defaults,
        // or the second run could pass without having remembered a thing.
        bar.bypassButton.setToggleState(true, juce::sendNotificationSync);
        bar.loopButton.setToggleState(false, juce::sendNotificationSync);
        ASSERT_TRUE(s.getEngine().isBypassed());
        ASSERT_FALSE(s.getEngine().isLooping());
        auto* knob = s.getProcessor().apvts.getParameter("wump");
        // The parameter takes a value from 0 to 1, so 72.5 is converted from the knob's range
        // first.
        knob->setValueNotifyingHost(knob->convertTo0to1(72.5f));
        s.getWindow().setEditorSize(700, 525);
        editorSize = s.getWindow().getEditor()->getLocalBounds();
        EXPECT_EQ(editorSize, juce::Rectangle<int>(700, 525));
        // Asked for last, so that the quiet start expected below follows a run that was told to
        // play.
        s.getEngine().setPlaying(true);
    }
    ASSERT_TRUE(settingsFile.existsAsFile());

    PlayerRun second(settingsFile);
    auto& s = second.session;
    EXPECT_EQ(s.getEngine().getFile(), drums);
    EXPECT_TRUE(s.getEngine().hasFile());
    EXPECT_TRUE(s.getEngine().isBypassed());
    EXPECT_FALSE(s.getEngine().isLooping());
    EXPECT_EQ(knobOf(s), 72.5f);
    EXPECT_EQ(s.getWindow().getEditor()->getLocalBounds(), editorSize);
    // The content holds the editor and the bar one above the other, so for the 525 high editor it
    // is 525 plus the bar's height.
    EXPECT_EQ(s.getWindow().getContentComponent()->getHeight(),
              editorSize.getHeight() + PlayerBar::preferredHeight);
    // Playing is not remembered: the player starts quiet.
    EXPECT_FALSE(s.getEngine().isPlaying());
    EXPECT_TRUE(s.getWindow().getBar().getStatusText().startsWith("remembered.wav"));
}

TEST(PlayerSession, StartsWhenItsFileHasGoneOrItsSettingsAreBroken)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    const auto dir = playerrig::folder().getChildFile("broken");
    dir.createDirectory();

    // Only named, never written, so the recording the settings point to does not exist.
    const auto gone = dir.getChildFile("gone.wav");
    const auto withGoneFile = dir.getChildFile("gone.settings");
    {
        PlayerSettings settings(withGoneFile);
        settings.setRecording(gone);
        // Away from the default of 35, to show that a missing recording does not cost the other
        // settings.
        settings.setKnob(80.0f);
        ASSERT_TRUE(settings.save());
    }
    {
        PlayerRun run(withGoneFile);
        EXPECT_FALSE(run.session.getEngine().hasFile());
        EXPECT_EQ(run.session.getWindow().getBar().getStatusText(), "gone.wav: no such file");
        EXPECT_EQ(knobOf(run.session), 80.0f);
    }
    // Still named, for when the drive holding it comes back.
    EXPECT_EQ(PlayerSettings(withGoneFile).getRecording(), gone);

    const auto broken = dir.getChildFile("broken.settings");
    // The XML breaks off inside an attribute and cannot be parsed. The run has to start all the
    // same, with the defaults a new settings file would give.
    broken.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"knob\" val=");
    PlayerRun run(broken);
    EXPECT_FALSE(run.session.getEngine().hasFile());
    EXPECT_TRUE(run.session.getEngine().isLooping());
    EXPECT_FALSE(run.session.getEngine().isBypassed());
    EXPECT_EQ(knobOf(run.session), 35.0f);
}

TEST(PlayerWindow, TakesADroppedFileAndLiveInputButPlaysNothingWithoutADevice)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    PlayerRun run(playerrig::folder().getChildFile("window.settings"));
    auto& window = run.session.getWindow();
    auto& engine = run.session.getEngine();
    auto& bar = window.getBar();
    const juce::KeyPress space(juce::KeyPress::spaceKey);

    // Nothing to play yet: the space bar does nothing.
    EXPECT_TRUE(window.keyPressed(space));
    EXPECT_FALSE(engine.isPlaying());

    // Dropped files arrive at the window's content component, so the test calls its drop methods
    // in the order a desktop would: interest first, then the drop.
    auto* target = dynamic_cast<juce::FileDragAndDropTarget*>(window.getContentComponent());
    ASSERT_NE(target, nullptr);
    const auto drums = someDrums("dropped.wav");
    const juce::StringArray files{drums.getFullPathName()};
    ASSERT_TRUE(target->isInterestedInFileDrag(files));
    target->filesDropped(files, 20, 20);
    ASSERT_TRUE(engine.finishLoading(10000));
    bar.refresh();
    EXPECT_EQ(engine.getFile(), drums);
    EXPECT_TRUE(bar.getStatusText().startsWith("dropped.wav"));
    EXPECT_TRUE(bar.getStatusText().endsWith("no audio device")) << bar.getStatusText();

    // No device: a file is in, but Play stays off and unlit, and neither it nor the space bar
    // pretends to play.
    for (const bool bySpace : {true, false})
    {
        // Both ways of starting must leave the engine stopped and the button disabled, unlit and
        // still reading "Play".
        SCOPED_TRACE(bySpace ? "space bar" : "Play");
        if (bySpace)
            EXPECT_TRUE(window.keyPressed(space));
        else
            bar.togglePlay();
        EXPECT_FALSE(engine.isPlaying());
        EXPECT_FALSE(bar.playButton.isEnabled());
        EXPECT_FALSE(bar.playButton.getToggleState());
        EXPECT_EQ(bar.playButton.getButtonText(), "Play");
    }
    // Stop goes back to the start, device or not.
    engine.setPosition(12000);
    // The position was moved on the engine, behind the bar's back, so the bar is refreshed before
    // its button is read. Frame 12000 is halfway through the file.
    bar.refresh();
    EXPECT_TRUE(bar.stopButton.isEnabled());
    // Calls the handler directly, with no mouse event. No refresh follows, so the handler itself
    // has to leave Stop disabled once the position is 0.
    bar.stopButton.onClick();
    EXPECT_EQ(engine.getPosition(), 0);
    EXPECT_FALSE(bar.stopButton.isEnabled());

    // Live input warns as it goes on (here of the missing device), and the line comes back after.
    bar.liveButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(engine.isLiveInput());
    EXPECT_EQ(bar.getStatusText(),
              "Live input is on, but the audio device gives no input: choose one under Audio.");
    bar.liveButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(engine.isLiveInput());
    EXPECT_TRUE(bar.getStatusText().startsWith("dropped.wav"));

    // A picture of the window to look at, beside the test.
    auto* content = window.getContentComponent();
    const auto image = content->createComponentSnapshot(content->getLocalBounds());
    juce::FileOutputStream out(juce::File::getCurrentWorkingDirectory().getChildFile("player-window.png"));
    // A folder that cannot be written to costs the picture, not the test.
    if (out.openedOk())
    {
        // The stream opens an existing file at its end. Without going back and cutting it, a
        // second run would add its picture after the old one.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
}

TEST(PlayerWindow, CtrlQAndTheCloseButtonBothAskToQuit)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    PlayerRun run(playerrig::folder().getChildFile("quit.settings"));
    auto& window = run.session.getWindow();
    int asked = 0;
    // Takes the place of the window's quit action, so that requests are counted and the test goes
    // on.
    window.onQuit = [&asked] { ++asked; };

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool quits;
    };
    // Ctrl on Linux and Windows, Cmd on macOS.
    const auto command = juce::ModifierKeys::commandModifier;
    for (const auto& c :
         {Case{"Ctrl+Q (Cmd+Q on macOS)", juce::KeyPress('q', command, 0), true},
          Case{"with shift", juce::KeyPress('Q', command | juce::ModifierKeys::shiftModifier, 0), true},
          Case{"q alone", juce::KeyPress('q', 0, 'q'), false},
          Case{"Alt+Q", juce::KeyPress('q', juce::ModifierKeys::altModifier, 0), false}})
    {
        SCOPED_TRACE(c.what);
        // Counted afresh for each key, and compared with exactly 1 or 0, so asking twice fails as
        // well.
        asked = 0;
        window.keyPressed(c.key);
        EXPECT_EQ(asked, c.quits ? 1 : 0);
    }
    asked = 0;
    window.closeButtonPressed();
    EXPECT_EQ(asked, 1);
}

// A file the player cannot read changes nothing: what was loaded stays loaded, and the line says
// so. Given on the command line (a desktop's "Open with"), the remembered file takes its place.
TEST(PlayerSession, AFileItCannotOpenLeavesThePreviousOneLoaded)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    const auto dir = playerrig::folder().getChildFile("refused");
    dir.createDirectory();
    const auto drums = someDrums("kept.wav");
    const auto notes = dir.getChildFile("notes.txt");
    notes.replaceWithText("a shopping list, not a drum recording\n");
    const auto other = someDrums("other.wav");
    const juce::String reason = "notes.txt: not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded";
    // With a file still loaded, the line is the reason, a middle dot between spaces, and then what
    // was kept. With none loaded, the reason stands alone.
    const auto refusal = reason + juce::String(juce::CharPointer_UTF8(" \xc2\xb7 "));

    struct Case
    {
        const char* what;
        juce::File remembered, startWith;
        juce::File plays;
        juce::String line; // the start of the bar's line
    };
    // The first case asks for notes.txt while kept.wav is remembered, so kept.wav plays and the
    // line explains why. The second has nothing to fall back on, so no file is loaded. In the
    // third, other.wav can be read and replaces the remembered one.
    for (const auto& c :
         {Case{"Open with, a file remembered", drums, notes, drums, refusal + "kept.wav is still loaded"},
          Case{"Open with, nothing remembered", juce::File(), notes, juce::File(), reason},
          Case{"Open with a good file", drums, other, other, "other.wav"}})
    {
        SCOPED_TRACE(c.what);
        // A settings file for each case, so that nothing one run saves reaches the next.
        const auto settingsFile = dir.getChildFile(juce::String(c.what).replace(" ", "-") + ".settings");
        {
            PlayerSettings settings(settingsFile);
            settings.setRecording(c.remembered);
            settings.setKnob(64.0f);
            settings.setLastFolder(dir);
            ASSERT_TRUE(settings.save());
        }
        {
            PlayerRun run(settingsFile, c.startWith);
            auto& engine = run.session.getEngine();
            EXPECT_EQ(engine.getFile(), c.plays);
            EXPECT_EQ(engine.hasFile(), c.plays != juce::File());
            EXPECT_TRUE(run.session.getWindow().getBar().getStatusText().startsWith(c.line))
                << run.session.getWindow().getBar().getStatusText();
            EXPECT_EQ(knobOf(run.session), 64.0f);
        }
        PlayerSettings after(settingsFile);
        // The refused file is never stored. In the second case nothing plays, and the recording
        // stays as empty as it was.
        EXPECT_EQ(after.getRecording(), c.plays != juce::File() ? c.plays : c.remembered);
        // The fallback passed here is 0, so a knob value that was not stored cannot pass for 64.
        EXPECT_EQ(after.getKnob(0.0f), 64.0f);
        // Only a file that plays moves the chooser's folder.
        EXPECT_EQ(after.getLastFolder(), c.plays == other ? other.getParentDirectory() : dir);
    }

    // Opened while one is loaded, through the bar: the same.
    PlayerRun run(dir.getChildFile("bar.settings"), drums);
    auto& bar = run.session.getWindow().getBar();
    bar.openFile(notes);
    // True here means that the reader has answered, even though its answer is a refusal.
    ASSERT_TRUE(run.session.getEngine().finishLoading(10000));
    bar.refresh();
    EXPECT_EQ(bar.getStatusText(), refusal + "kept.wav is still loaded");
    EXPECT_EQ(run.session.getEngine().getFile(), drums);
    // A transport action is the user moving on: the line shows the file again.
    bar.stop();
    EXPECT_TRUE(bar.getStatusText().startsWith("kept.wav")) << bar.getStatusText();
}

TEST(PlayerBar, TheChooserOpensInTheLastFolderElseTheHomeFolder)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    const auto dir = playerrig::folder().getChildFile("chooser");
    const auto recordings = dir.getChildFile("recordings");
    // Has to exist before writeWav puts take.wav in it, since that only creates the file.
    recordings.createDirectory();
    const auto gone = dir.getChildFile("gone");
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto drums =
        playerrig::writeWav("chooser/recordings/take.wav", playerrig::drums(48000.0, 4800, 2), 48000.0);

    struct Case
    {
        const char* what;
        juce::File lastFolder, recording, expected;
    };
    // An empty file stands for a setting never made. The order of preference is the last folder,
    // then the folder of the remembered recording, then home; a last folder that no longer exists
    // counts for nothing.
    for (const auto& c :
         {Case{"the last folder", recordings, {}, recordings},
          Case{"the last folder has gone", gone, {}, home}, Case{"never chosen", {}, {}, home},
          Case{"the remembered file's folder", {}, drums, recordings}})
    {
        SCOPED_TRACE(c.what);
        const auto settingsFile = dir.getChildFile("chooser.settings");
        // The cases share one settings file, so it is removed to keep the folder or recording of
        // the case before out of this one.
        settingsFile.deleteFile();
        {
            PlayerSettings settings(settingsFile);
            settings.setLastFolder(c.lastFolder);
            settings.setRecording(c.recording);
            ASSERT_TRUE(settings.save());
        }
        PlayerRun run(settingsFile);
        EXPECT_EQ(run.session.getWindow().getBar().chooserFolder(), c.expected);
    }
    // Never a folder that is not there, such as a "Music" the user does not have.
    ASSERT_TRUE(home.isDirectory());
}

// Every line the bar can show keeps all its words, at the smallest window and at a usual one, with a
// long file name; and the tooltip holds all of it.
TEST(PlayerBar, TheLineKeepsItsWordsDownToTheSmallestWindow)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    // Long and full of spaces, so that the line has to shorten it at the smallest width.
    const juce::String name = "Room mics and overheads, second take (the one with the big fill).wav";
    const auto drums = playerrig::writeWav(name, playerrig::drums(44100.0, 4410, 1), 44100.0);
    const auto notes = playerrig::folder().getChildFile("a long list of things that are not drums.txt");
    notes.replaceWithText("nothing");
    PlayerRun run(playerrig::folder().getChildFile("line.settings"), drums);
    auto& window = run.session.getWindow();
    auto& bar = window.getBar();
    bar.setDeviceProblem("no audio device (none found; no JACK server is running): choose one under Audio");
    ASSERT_EQ(run.session.getEngine().getFile(), drums);

    struct State
    {
        const char* what;
        std::function<void()> enter;
    };
    // Entered in this order at each size, every state on top of the one before, so a notice also
    // has to replace whatever line was showing.
    const State states[] = {
        {"the file, with no device", [&] { bar.refresh(); }},
        {"a refusal",
         [&]
         {
             bar.openFile(notes);
             run.session.getEngine().finishLoading(10000);
             bar.refresh();
         }},
        {"the live input warning", [&] { bar.liveButton.setToggleState(true, juce::sendNotificationSync); }},
        {"a device notice",
         [&]
         {
             bar.showNotice(
                 juce::CharPointer_UTF8("Playing on ALSA \xe2\x80\x9c"
                                        "Default ALSA Output\xe2\x80\x9d: the remembered "
                                        "device, JACK \xe2\x80\x9csystem\xe2\x80\x9d, is missing (no "
                                        "JACK server is running)."),
                 true);
         }},
    };
    // Only the width and height are used. Asking for 1 by 1 gets the smallest size the window
    // allows.
    for (const auto& size : {juce::Rectangle<int>(1, 1), juce::Rectangle<int>(840, 630)})
    {
        window.setEditorSize(size.getWidth(), size.getHeight());
        SCOPED_TRACE(window.getContentComponent()->getWidth());
        for (const auto& state : states)
        {
            SCOPED_TRACE(state.what);
            state.enter();
            auto& line = bar.status;
            // A scale of 1 means that the text is not squeezed to fit; it has to fit through line
            // breaks and shortened names alone.
            EXPECT_EQ(line.getHorizontalScale(), 1.0f);
            EXPECT_LE(line.getLines().size(), StatusLine::maxLines);
            for (const auto& l : line.getLines())
                EXPECT_LE(StatusLine::font().getStringWidthFloat(l), (float) line.getWidth()) << l;
            // What is left out of the line is only ever the middle of a name; the tooltip has all.
            EXPECT_TRUE(line.getTooltip().startsWith(line.getText()));
            juce::StringArray words;
            words.addTokens(line.getText(), " ", "");
            // Joined with spaces, so that words on either side of a line break stay apart.
            const auto shown = line.getLines().joinIntoString(" ");
            for (const auto& word : words)
            {
                // Words found in either file name are excused, as the middle of a name may be cut.
                // So "second" may be missing, but "loaded" in the refusal may not. The match is by
                // substring, which excuses "not" too, since it is in the name of the notes file.
                if (!name.contains(word) && !notes.getFileName().contains(word))
                {
                    EXPECT_TRUE(shown.contains(word)) << word << " in " << shown;
                }
            }
        }
        // Switched off again so that, at the next size, switching it on is a change and brings up
        // the warning once more.
        bar.liveButton.setToggleState(false, juce::sendNotificationSync);

        // The bar to look at, beside the test.
        bar.refresh();
        // The file name carries the bar's width, which keeps the pictures of the two sizes apart.
        const auto image = bar.createComponentSnapshot(bar.getLocalBounds());
        juce::FileOutputStream out(juce::File::getCurrentWorkingDirectory().getChildFile(
            "player-bar-" + juce::String(bar.getWidth()) + ".png"));
        if (out.openedOk())
        {
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
}
