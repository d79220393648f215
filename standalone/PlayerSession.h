#pragma once

#include "standalone/PlayerDevices.h"
#include "standalone/PlayerEngine.h"
#include "standalone/PlayerSettings.h"
#include "standalone/PlayerWindow.h"

#include <memory>

class WumpProcessor;

// One run of the player: the processor, the audio device, the engine and the window, set up from
// the settings at the start and written back to them at the end. With no audio device (or none
// asked for) it runs all the same, silently; tests run it with neither a device nor the desktop.
class PlayerSession : private juce::Timer, private juce::ChangeListener
{
public:
    struct Options
    {
        bool openAudioDevice = true;
        bool windowOnDesktop = true;
    };

    // A file to start with (one named on the command line) replaces the remembered one, unless it
    // is refused: then the remembered one plays, and the bar says why the other did not.
    PlayerSession(std::unique_ptr<WumpProcessor> processor, PlayerSettings& settings, Options options,
                  const juce::File& startWith = {});
    ~PlayerSession() override;

    WumpProcessor& getProcessor() noexcept { return *processor; }
    PlayerEngine& getEngine() noexcept { return engine; }
    PlayerWindow& getWindow() noexcept { return *window; }
    PlayerDevices& getDevices() noexcept { return devices; }

private:
    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void deviceMayHaveChanged();
    void rememberState();

    PlayerSettings& settings;
    std::unique_ptr<WumpProcessor> processor;
    PlayerDevices devices;
    PlayerEngine engine;
    std::unique_ptr<PlayerWindow> window;
    bool deviceOpened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerSession)
};
