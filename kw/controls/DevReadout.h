#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
// A placeholder for development diagnostics. Inert: hidden, ignored by the
// mouse and by screen readers, and it draws nothing.
class DevReadout : public juce::Component
{
public:
    DevReadout();
    ~DevReadout() override;

    void paint(juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DevReadout)
};
} // namespace kw
