/*
 * Switches off its own visibility, mouse hits and accessibility, and paints nothing.
 */
#include "kw/controls/DevReadout.h"

namespace kw
{
DevReadout::DevReadout()
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    setVisible(false);
}

DevReadout::~DevReadout() = default;

void DevReadout::paint(juce::Graphics&) {}
} // namespace kw
