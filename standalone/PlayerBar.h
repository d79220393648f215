#pragma once

#include "standalone/StatusLine.h"

#include "kw/look/LookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PlayerDevices;
class PlayerEngine;

// The thin bar above the face: open, play/pause, stop, loop, the position, bypass, live input, the
// audio device, and a line that says what is playing or what went wrong.
class PlayerBar : public juce::Component, private juce::Timer
{
public:
    PlayerBar(PlayerEngine& engine, PlayerDevices& devices);
    ~PlayerBar() override;

    static constexpr int preferredHeight = 38 + StatusLine::preferredHeight;

    // Play and pause, as the space bar does; nothing without a file or a running device.
    void togglePlay();
    // Stops and goes back to the start.
    void stop();
    // When the file is refused, the fallback (the one remembered) is read in its place, and the
    // line says so.
    void openFile(const juce::File& file, const juce::File& fallback = {});
    void chooseFile();
    void showAudioSettings();
    // A line of its own until something newer replaces it: a file opened or refused, a transport
    // action, another notice.
    void showNotice(const juce::String& text, bool warning);
    // Why nothing can be heard, said beside the file for as long as no device runs.
    void setDeviceProblem(const juce::String& problem);
    // Reads the engine again (the timer does this thirty times a second).
    void refresh();

    // Where the file chooser opens: the folder of the last file, else the home folder.
    juce::File chooserFolder() const;
    void setLastFolder(const juce::File& folder) { lastFolder = folder; }
    juce::File getLastFolder() const { return lastFolder; }

    juce::String getStatusText() const { return status.getText(); }
    // The Audio window's note about JACK; empty when there is nothing to say.
    juce::String jackNote();

    // After each file the engine takes in (the session follows its rate with the device).
    std::function<void()> onFileLoaded;

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::TextButton openButton{juce::CharPointer_UTF8("Open\xe2\x80\xa6")}, playButton{"Play"},
        stopButton{"Stop"}, audioButton{juce::CharPointer_UTF8("Audio\xe2\x80\xa6")};
    juce::ToggleButton loopButton{"Loop"}, bypassButton{"Bypass"}, liveButton{"Live input"};
    juce::Slider position{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    juce::Label time;
    StatusLine status;

private:
    // The Audio window: the framework's device chooser, with a note about JACK under it.
    class AudioPanel : public juce::Component
    {
    public:
        AudioPanel(juce::AudioDeviceManager& devices, const juce::String& note);
        void resized() override;

    private:
        juce::AudioDeviceSelectorComponent selector;
        juce::Label note;
    };

    void timerCallback() override;
    void liveInputClicked();
    void transportActed();
    juce::String fileLine() const;
    juce::String refusalLine() const;
    juce::String shortened(const juce::String& message) const;

    PlayerEngine& engine;
    PlayerDevices& devices;
    kw::LookAndFeel look;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::DialogWindow> audioDialog;
    juce::File requested, lastFolder;
    juce::String notice, deviceProblem;
    bool noticeIsWarning = false, showingRefusal = false;
    int readsShown = 0, installsShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerBar)
};
