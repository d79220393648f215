#pragma once

// One exit code per kind of failure, so that scripts can tell them apart.
enum class ExitCode
{
    ok = 0,
    badOption = 2,        // unknown option, missing or bad option value, malformed automation file
    inputUnreadable = 3,  // input missing or unreadable
    unknownFormat = 4,    // input is not a WAV, AIFF, FLAC or Ogg Vorbis file
    tooManyChannels = 5,  // input has more than two channels
    outputUnwritable = 6, // output folder missing or not writable, write failed
    outputRefused = 7,    // output exists (without --force) or is the input itself
    badState = 8,         // --state file missing or not a saved Wump state
    emptyInput = 9,       // input decodes to no samples at all
    interrupted = 130     // SIGINT (SIGTERM gives 143); the partial output is removed
};

inline int exitValue(ExitCode code) noexcept
{
    return static_cast<int>(code);
}
