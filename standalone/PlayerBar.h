#pragma once

#include "kw/look/LookAndFeel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PlayerEngine;

// The thin bar above the face: open, play/stop, loop, the position, bypass, live input, the audio
// device, and one line that says what is playing or what went wrong.
class PlayerBar : public juce::Component, private juce::Timer
{
public:
    PlayerBar(PlayerEngine& engine, juce::AudioDeviceManager& devices);
    ~PlayerBar() override;

    static constexpr int preferredHeight = 58;

    void togglePlay();
    void openFile(const juce::File& file);
    void chooseFile();
    void showAudioSettings();
    // A problem with the audio device, shown until something newer replaces it.
    void showDeviceProblem(const juce::String& problem);
    // Reads the engine again (the timer does this thirty times a second).
    void refresh();

    juce::String getStatusText() const { return status.getText(); }

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::TextButton openButton{juce::CharPointer_UTF8("Open\xe2\x80\xa6")}, playButton{"Play"},
        audioButton{juce::CharPointer_UTF8("Audio\xe2\x80\xa6")};
    juce::ToggleButton loopButton{"Loop"}, bypassButton{"Bypass"}, liveButton{"Live input"};
    juce::Slider position{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    juce::Label time, status;

private:
    void timerCallback() override;
    void liveInputClicked();
    void showLine(const juce::String& text, bool warning);
    juce::String describeFile() const;
    juce::String shortened(const juce::String& message) const;

    PlayerEngine& engine;
    juce::AudioDeviceManager& devices;
    kw::LookAndFeel look;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::DialogWindow> audioDialog;
    juce::File requested;
    juce::String deviceProblem;
    int readsShown = 0;
    bool lineShowsFile = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerBar)
};
