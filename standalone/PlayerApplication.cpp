#include "standalone/PlayerApplication.h"

#include "plugin/WumpProcessor.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

const juce::String PlayerApplication::getApplicationName()
{
    return juce::CharPointer_UTF8(JucePlugin_Name);
}

const juce::String PlayerApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void PlayerApplication::initialise(const juce::String&)
{
    // Made the way every plug-in client makes it, so the processor knows it runs as the Standalone.
    auto made = juce::createPluginFilterOfType(juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<WumpProcessor> processor(dynamic_cast<WumpProcessor*>(made.get()));
    if (processor == nullptr)
    {
        quit();
        return;
    }
    made.release();

    settings = std::make_unique<PlayerSettings>(PlayerSettings::defaultFile());
    session = std::make_unique<PlayerSession>(std::move(processor), *settings, PlayerSession::Options{});

    for (const auto& argument : getCommandLineParameterArray())
        if (argument.isNotEmpty() && !argument.startsWith("-"))
        {
            session->open(juce::File::getCurrentWorkingDirectory().getChildFile(argument.unquoted()));
            break;
        }

    auto& window = session->getWindow();
    window.onClose = [this] { systemRequestedQuit(); };
    window.setVisible(true);
}

void PlayerApplication::shutdown()
{
    session.reset();
    settings.reset();
}

void PlayerApplication::systemRequestedQuit()
{
    quit();
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new PlayerApplication();
}
