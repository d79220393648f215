#pragma once

#include "io/RenderFailure.h"

#include <juce_core/juce_core.h>

// An output file that appears only when complete: it is written under a temporary name beside its
// final one and renamed at the end. Until then an error, the destructor, or SIGINT/SIGTERM removes the
// temporary file, so no half-written file is ever left behind.
class SafeOutput
{
public:
    SafeOutput() = default;
    ~SafeOutput();

    // Checks that target may be written (it is not the input, it exists only with force, its folder
    // is writable) and creates the temporary file.
    RenderFailure open(const juce::File& target, const juce::File& input, bool force,
                       const juce::String& what);
    const juce::File& getTemporary() const noexcept { return temporary; }
    const juce::File& getTarget() const noexcept { return target; }
    bool isOpen() const noexcept { return temporary != juce::File(); }

    // Renames the finished temporary file to the target.
    RenderFailure commit();
    void discard();

    // Installs the SIGINT/SIGTERM handlers that remove every open temporary file before exiting.
    static void installSignalHandlers();

    static bool sameFile(const juce::File& a, const juce::File& b);

private:
    juce::File target, temporary;
    int slot = -1;

    JUCE_DECLARE_NON_COPYABLE(SafeOutput)
};
