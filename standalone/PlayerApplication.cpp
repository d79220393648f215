/*
 * Starts and ends the Standalone. Start-up answers a help or version request on the console and
 * quits, or else builds the processor, the settings and the session in that order and shows the
 * session's window. Closing that window and a quit request from the system take the same path, and
 * shutdown takes the objects down in reverse.
 */
#include "standalone/PlayerApplication.h"

#include "plugin/WumpProcessor.h"
#include "standalone/PlayerCommandLine.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <cstdio>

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
    const auto line = PlayerCommandLine::parse(getCommandLineParameterArray());
    if (line.help || line.version)
    {
        const auto text =
            line.help ? PlayerCommandLine::helpText() : "wump " + getApplicationVersion() + "\n";
        std::fputs(text.toRawUTF8(), stdout);
        quit();
        return;
    }

    // Made the way every plug-in client makes it, so the processor knows it runs as the Standalone.
    auto made = juce::createPluginFilterOfType(juce::AudioProcessor::wrapperType_Standalone);
    // If the cast fails, made still owns the object and deletes it on return. If it succeeds, both
    // pointers own it until the release below, so nothing that can return may come between.
    std::unique_ptr<WumpProcessor> processor(dynamic_cast<WumpProcessor*>(made.get()));
    if (processor == nullptr)
    {
        quit();
        return;
    }
    made.release();

    juce::File startWith;
    if (line.file.isNotEmpty())
        startWith = fileNamed(line.file);

    settings = std::make_unique<PlayerSettings>(PlayerSettings::defaultFile());
    session =
        std::make_unique<PlayerSession>(std::move(processor), *settings, PlayerSession::Options{}, startWith);

    auto& window = session->getWindow();
    window.onQuit = [this] { systemRequestedQuit(); };
    window.setVisible(true);
}

juce::File PlayerApplication::fileNamed(const juce::String& argument)
{
    // A desktop's "Open with" may hand over a URI in place of a path.
    if (argument.startsWithIgnoreCase("file://"))
        return juce::URL(argument).getLocalFile();
    // A relative name is resolved against the working directory; an absolute path is taken as it
    // is.
    return juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}

void PlayerApplication::shutdown()
{
    // The session was given a reference to the settings, so it has to go first.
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
