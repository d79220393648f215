#pragma once

#include "io/ExitCode.h"

#include <juce_core/juce_core.h>

// What went wrong, as the one line the user sees and the code the shell sees.
struct RenderFailure
{
    ExitCode code = ExitCode::ok;
    juce::String message;

    bool failed() const noexcept { return code != ExitCode::ok; }

    static RenderFailure none() { return {}; }
    static RenderFailure of(ExitCode c, const juce::String& text) { return {c, text}; }
};
