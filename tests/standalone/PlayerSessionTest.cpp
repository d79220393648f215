#include "plugin/WumpProcessor.h"
#include "standalone/PlayerSession.h"
#include "tests/kw_controls/ControlsTestSupport.h"
#include "tests/standalone/PlayerRig.h"

#include <gtest/gtest.h>

namespace
{
juce::File someDrums(const juce::String& name)
{
    return playerrig::writeWav(name, playerrig::drums(48000.0, 24000, 2), 48000.0, 24);
}

float knobOf(PlayerSession& s)
{
    return s.getProcessor().apvts.getRawParameterValue("wump")->load();
}

// A run of the player as the application makes it, but with no audio device.
struct PlayerRun
{
    explicit PlayerRun(const juce::File& settingsFile)
        : settings(settingsFile),
          session(std::make_unique<WumpProcessor>(), settings, PlayerSession::Options{false, false})
    {
        // The remembered file, if any, is read by now.
        session.getEngine().finishLoading(10000);
        session.getWindow().getBar().refresh();
    }
    PlayerSettings settings;
    PlayerSession session;
};
} // namespace

TEST(PlayerSession, RemembersBetweenRuns)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    const auto settingsFile = playerrig::folder().getChildFile("remembers").getChildFile("Wump.settings");
    const auto drums = someDrums("remembered.wav");
    juce::Rectangle<int> editorSize;
    {
        PlayerRun first(settingsFile);
        auto& s = first.session;
        EXPECT_FALSE(s.getEngine().hasFile());
        EXPECT_TRUE(s.getEngine().isLooping());
        EXPECT_FALSE(s.getEngine().isBypassed());
        EXPECT_EQ(knobOf(s), 35.0f);

        s.open(drums);
        ASSERT_TRUE(s.getEngine().finishLoading(10000));
        auto& bar = s.getWindow().getBar();
        bar.bypassButton.setToggleState(true, juce::sendNotificationSync);
        bar.loopButton.setToggleState(false, juce::sendNotificationSync);
        ASSERT_TRUE(s.getEngine().isBypassed());
        ASSERT_FALSE(s.getEngine().isLooping());
        auto* knob = s.getProcessor().apvts.getParameter("wump");
        knob->setValueNotifyingHost(knob->convertTo0to1(72.5f));
        s.getWindow().setEditorSize(700, 525);
        editorSize = s.getWindow().getEditor()->getLocalBounds();
        EXPECT_EQ(editorSize, juce::Rectangle<int>(700, 525));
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

    const auto gone = dir.getChildFile("gone.wav");
    const auto withGoneFile = dir.getChildFile("gone.settings");
    {
        PlayerSettings settings(withGoneFile);
        settings.setRecording(gone);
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
    broken.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"knob\" val=");
    PlayerRun run(broken);
    EXPECT_FALSE(run.session.getEngine().hasFile());
    EXPECT_TRUE(run.session.getEngine().isLooping());
    EXPECT_FALSE(run.session.getEngine().isBypassed());
    EXPECT_EQ(knobOf(run.session), 35.0f);
}

TEST(PlayerWindow, TakesADroppedFileTheSpaceBarAndLiveInput)
{
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";
    PlayerRun run(playerrig::folder().getChildFile("window.settings"));
    auto& window = run.session.getWindow();
    auto& engine = run.session.getEngine();
    const juce::KeyPress space(juce::KeyPress::spaceKey);

    // Nothing to play yet: the space bar does nothing.
    EXPECT_TRUE(window.keyPressed(space));
    EXPECT_FALSE(engine.isPlaying());

    auto* target = dynamic_cast<juce::FileDragAndDropTarget*>(window.getContentComponent());
    ASSERT_NE(target, nullptr);
    const auto drums = someDrums("dropped.wav");
    const juce::StringArray files{drums.getFullPathName()};
    ASSERT_TRUE(target->isInterestedInFileDrag(files));
    target->filesDropped(files, 20, 20);
    ASSERT_TRUE(engine.finishLoading(10000));
    window.getBar().refresh();
    EXPECT_EQ(engine.getFile(), drums);
    EXPECT_TRUE(window.getBar().getStatusText().startsWith("dropped.wav"));

    EXPECT_TRUE(window.keyPressed(space));
    EXPECT_TRUE(engine.isPlaying());
    window.getBar().refresh();
    EXPECT_EQ(window.getBar().playButton.getButtonText(), "Stop");
    EXPECT_TRUE(window.keyPressed(space));
    EXPECT_FALSE(engine.isPlaying());

    // Live input warns as it goes on (here of the missing device), and the line comes back after.
    auto& bar = window.getBar();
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
    if (out.openedOk())
    {
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
}
