/*
 * Sorts the program's arguments into two flags and at most one file name, and holds the usage
 * text; nothing is printed or opened here, so acting on the result is left to the caller.
 */
#include "standalone/PlayerCommandLine.h"

// The first name wins, because later ones find the file already set. A name that begins with a
// dash would be passed over as an option, so it needs a path before it, as in ./-take.wav.
PlayerCommandLine PlayerCommandLine::parse(const juce::StringArray& arguments)
{
    PlayerCommandLine line;
    for (const auto& argument : arguments)
    {
        if (argument == "-h" || argument == "--help")
            line.help = true;
        else if (argument == "--version")
            line.version = true;
        // Anything else that looks like an option is no file name: passed over.
        else if (line.file.isEmpty() && argument.isNotEmpty() && !argument.startsWith("-"))
            line.file = argument.unquoted();
    }
    return line;
}

juce::String PlayerCommandLine::helpText()
{
    return R"(usage: wump [FILE]

Opens Wump, the one-knob room-mic compressor, in a window of its own: the
plug-in's editor under a player bar that plays FILE (a path or a file:// URI;
WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) through it at the file's sample
rate. Without FILE it opens the file of the last run. Open... (or a file
dropped on the window) takes another, Audio... chooses the audio device (on
Linux JACK or ALSA). Space plays and pauses, Stop returns to the start.

  -h, --help     this text
  --version      the version

The file and its folder, the knob, bypass, loop, the window's size and the
audio device are remembered in ~/.config/Wump/Wump.settings.
)";
}
