#include "standalone/PlayerSession.h"

#include "dsp/WumpFacts.h"
#include "plugin/WumpProcessor.h"

PlayerSession::PlayerSession(std::unique_ptr<WumpProcessor> p, PlayerSettings& s, Options options,
                             const juce::File& startWith)
    : settings(s), processor(std::move(p)), engine(*processor)
{
    auto& knob = processor->parameters.wump;
    knob.setValueNotifyingHost(knob.convertTo0to1(settings.getKnob((float) WumpFacts::knobDefault)));
    engine.setLooping(settings.getLoop());
    engine.setBypassed(settings.getBypass());

    window = std::make_unique<PlayerWindow>(*processor, engine, devices, options.windowOnDesktop);
    const auto size = settings.getEditorSize();
    if (!size.isEmpty())
        window->setEditorSize(size.getWidth(), size.getHeight());
    window->centreWithSize(window->getWidth(), window->getHeight());

    auto& bar = window->getBar();
    bar.setLastFolder(settings.getLastFolder());
    // A file at a rate the device offers plays at that rate, bit for bit as a render.
    bar.onFileLoaded = [this]
    {
        if (deviceOpened)
            devices.followRate(engine.getFileSampleRate());
    };

    PlayerDevices::Notice notice;
    if (options.openAudioDevice)
    {
        const auto saved = settings.getAudioSetup();
        notice = devices.open(saved.get());
        devices.addAudioCallback(&engine);
        devices.addChangeListener(this);
        deviceOpened = true;
        bar.setDeviceProblem(devices.silentReason());
    }
    else
        bar.setDeviceProblem("no audio device");

    const auto remembered = settings.getRecording();
    if (startWith != juce::File())
        bar.openFile(startWith, remembered);
    else if (remembered != juce::File())
        bar.openFile(remembered);
    // Said after the file is asked for, which would otherwise take its place on the line.
    if (!notice.isEmpty())
        bar.showNotice(notice.text, notice.warning);
    // Kept up to date while the player runs, so that a crash or a kill loses little.
    startTimer(1000);
}

PlayerSession::~PlayerSession()
{
    stopTimer();
    rememberState();
    settings.save();
    if (deviceOpened)
    {
        devices.removeChangeListener(this);
        devices.removeAudioCallback(&engine);
        devices.closeAudioDevice();
    }
    window.reset();
}

void PlayerSession::timerCallback()
{
    // Not every loss of a device sends a change message.
    if (deviceOpened)
        deviceMayHaveChanged();
    // The settings write themselves shortly after a value changes.
    rememberState();
}

void PlayerSession::changeListenerCallback(juce::ChangeBroadcaster*)
{
    deviceMayHaveChanged();
}

void PlayerSession::deviceMayHaveChanged()
{
    const auto notice = devices.describeChange();
    if (notice.isEmpty())
        return;
    auto& bar = window->getBar();
    bar.setDeviceProblem(devices.silentReason());
    // Nothing is heard, so nothing plays: a device that comes back must not start by itself.
    if (!devices.isRunning())
        engine.setPlaying(false);
    bar.showNotice(notice.text, notice.warning);
}

void PlayerSession::rememberState()
{
    // A file that could not be read is not remembered over the last one that could.
    if (engine.hasFile())
        settings.setRecording(engine.getFile());
    settings.setKnob(processor->parameters.wumpValue.load());
    settings.setBypass(engine.isBypassed());
    settings.setLoop(engine.isLooping());
    settings.setLastFolder(window->getBar().getLastFolder());
    if (auto* editor = window != nullptr ? window->getEditor() : nullptr)
        settings.setEditorSize(editor->getWidth(), editor->getHeight());
    if (deviceOpened)
    {
        const auto xml = devices.stateToRemember();
        settings.setAudioSetup(xml.get());
    }
}
