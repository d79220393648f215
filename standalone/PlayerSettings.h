#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

// What the player remembers between runs, in one file of the user's settings folder: the recording,
// the folder the file chooser opens in, the knob, bypass, loop, the editor's size and the audio device.
// Missing or unreadable values read as the defaults.
class PlayerSettings
{
public:
    explicit PlayerSettings(const juce::File& settingsFile);

    // The file in the user's settings folder (~/.config/Wump on Linux).
    static juce::File defaultFile();

    juce::File getRecording() const;
    void setRecording(const juce::File&);
    // The folder the file chooser opens in.
    juce::File getLastFolder() const;
    void setLastFolder(const juce::File&);
    float getKnob(float fallback) const;
    void setKnob(float value);
    bool getBypass() const;
    void setBypass(bool);
    bool getLoop() const;
    void setLoop(bool);
    // Zero width and height when none was stored.
    juce::Rectangle<int> getEditorSize() const;
    void setEditorSize(int width, int height);
    std::unique_ptr<juce::XmlElement> getAudioSetup() const;
    void setAudioSetup(const juce::XmlElement*);

    bool save();
    const juce::File& getFile() const { return properties.getFile(); }

private:
    static juce::PropertiesFile::Options options();

    juce::PropertiesFile properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerSettings)
};
