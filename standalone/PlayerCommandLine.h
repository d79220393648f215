#pragma once

#include <juce_core/juce_core.h>

// The Standalone's command line: a file to open in place of the remembered one, or a question for
// its usage or version, answered on stdout before any window or device is opened.
struct PlayerCommandLine
{
    static PlayerCommandLine parse(const juce::StringArray& arguments);
    static juce::String helpText();

    bool help = false;
    bool version = false;
    juce::String file; // the first argument that is not an option, unquoted; empty if none
};
