#include "standalone/PlayerSession.h"

#include "dsp/WumpFacts.h"
#include "plugin/WumpProcessor.h"

PlayerSession::PlayerSession(std::unique_ptr<WumpProcessor> p, PlayerSettings& s, Options options)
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

    if (options.openAudioDevice)
    {
        const auto saved = settings.getAudioSetup();
        const auto problem = devices.initialise(2, 2, saved.get(), true);
        devices.addAudioCallback(&engine);
        deviceOpened = true;
        if (problem.isNotEmpty() || devices.getCurrentAudioDevice() == nullptr)
            window->getBar().showDeviceProblem("no audio device (" +
                                               (problem.isNotEmpty() ? problem : juce::String("none found")) +
                                               "): choose one under Audio");
    }

    const auto remembered = settings.getRecording();
    if (remembered != juce::File())
        window->getBar().openFile(remembered);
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
        devices.removeAudioCallback(&engine);
        devices.closeAudioDevice();
    }
    window.reset();
}

void PlayerSession::open(const juce::File& file)
{
    window->getBar().openFile(file);
}

void PlayerSession::timerCallback()
{
    // The settings write themselves shortly after a value changes.
    rememberState();
}

void PlayerSession::rememberState()
{
    // A file that could not be read is not remembered over the last one that could.
    if (engine.hasFile())
        settings.setRecording(engine.getFile());
    settings.setKnob(processor->parameters.wumpValue.load());
    settings.setBypass(engine.isBypassed());
    settings.setLoop(engine.isLooping());
    if (auto* editor = window != nullptr ? window->getEditor() : nullptr)
        settings.setEditorSize(editor->getWidth(), editor->getHeight());
    if (deviceOpened)
    {
        const auto xml = devices.createStateXml();
        settings.setAudioSetup(xml.get());
    }
}
