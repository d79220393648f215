#pragma once

#include "standalone/PlayerSession.h"
#include "standalone/PlayerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The Standalone: the player's window around the plug-in, in place of the framework's own. A file
// named on the command line (a path, or a file:// URI from a desktop's "Open with") opens in place
// of the one remembered.
class PlayerApplication : public juce::JUCEApplication
{
public:
    PlayerApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted(const juce::String&) override {}

private:
    static juce::File fileNamed(const juce::String& argument);

    std::unique_ptr<PlayerSettings> settings;
    std::unique_ptr<PlayerSession> session;
};
