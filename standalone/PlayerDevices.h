#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The player's audio devices: the framework's device manager, and what the bar says about it. On
// Linux JACK is offered beside ALSA and tried first, so that a machine running a JACK server plays
// on it; without a JACK library or server the player runs on ALSA all the same, and says why JACK
// is not there.
class PlayerDevices : public juce::AudioDeviceManager
{
public:
    // The device that runs: its type, the output and input it opened, its rate and block size.
    struct Running
    {
        juce::String type, output, input;
        double rate = 0.0;
        int block = 0;

        bool isEmpty() const { return type.isEmpty(); }
        bool sameDevice(const Running& other) const;
        // JACK "system"
        juce::String name() const;
        // JACK "system" at 48 kHz
        juce::String describe() const;
    };

    // A line for the bar; a warning is something the user has to act on.
    struct Notice
    {
        juce::String text;
        bool warning = false;
        bool isEmpty() const { return text.isEmpty(); }
    };

    PlayerDevices() = default;
    ~PlayerDevices() override;

    // Opens the remembered device, or another when that one is missing or will not open, and then
    // says which plays in its place. When none opens, silentReason() says why.
    Notice open(const juce::XmlElement* remembered);

    // What runs now; empty when no device is running.
    Running running();
    bool isRunning() { return !running().isEmpty(); }

    // What changed since the last look, for the bar; empty when nothing changed that a listener
    // would notice. For every change message, and now and then.
    Notice describeChange();

    // While nothing runs, why, as the end of the bar's line: "no audio device (...): choose one under Audio".
    juce::String silentReason();

    // Switches the running device to this rate when it offers it, so that a file plays at its own
    // rate. True when the device now runs at it.
    bool followRate(double rate);

    // What to remember: what runs, or while nothing runs, what ran last, else what was remembered.
    std::unique_ptr<juce::XmlElement> stateToRemember();

    // Why JACK cannot be used ("no JACK server is running", ...); empty when it can, and on systems
    // without JACK.
    juce::String jackProblem();
    bool hasJackLibrary() const noexcept { return jackLibraryFound; }

    // 44.1 kHz, 48 kHz
    static juce::String kilohertz(double rate);

protected:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    juce::String whyUnavailable(const Running& wanted);
    juce::String whyNone();

    Running lastSeen, lastRunning;
    juce::String missingRemembered;
    bool jackLibraryFound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerDevices)
};
