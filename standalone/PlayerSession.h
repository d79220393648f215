#pragma once

#include "standalone/PlayerEngine.h"
#include "standalone/PlayerSettings.h"
#include "standalone/PlayerWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

class WumpProcessor;

// One run of the player: the processor, the audio device, the engine and the window, set up from
// the settings at the start and written back to them at the end. With no audio device (or none
// asked for) it runs all the same, silently; tests run it with neither a device nor the desktop.
class PlayerSession : private juce::Timer
{
public:
    struct Options
    {
        bool openAudioDevice = true;
        bool windowOnDesktop = true;
    };

    PlayerSession(std::unique_ptr<WumpProcessor> processor, PlayerSettings& settings, Options options);
    ~PlayerSession() override;

    // A file named on the command line, in place of the remembered one.
    void open(const juce::File& file);

    WumpProcessor& getProcessor() noexcept { return *processor; }
    PlayerEngine& getEngine() noexcept { return engine; }
    PlayerWindow& getWindow() noexcept { return *window; }
    juce::AudioDeviceManager& getDevices() noexcept { return devices; }

private:
    void timerCallback() override;
    void rememberState();

    PlayerSettings& settings;
    std::unique_ptr<WumpProcessor> processor;
    juce::AudioDeviceManager devices;
    PlayerEngine engine;
    std::unique_ptr<PlayerWindow> window;
    bool deviceOpened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerSession)
};
