#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// An indicator lamp: off, or one of three lit states. Drawn from the "lamp"
// strip when the art set has one, as a plain circle otherwise. Screen readers
// read it as static text whose description carries the reading.
class Lamp : public juce::Component
{
public:
    explicit Lamp(const juce::String& name);
    ~Lamp() override;

    // The reading is spokenText, or "off" when it is empty. Unchanged state and
    // reading cost nothing: no repaint, no announcement.
    void setState(int newState, const juce::String& spokenText);
    int getState() const noexcept { return state; }

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Not owned; the owner keeps the art set alive.
    const ArtSet* art = nullptr;

private:
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Lamp)
};
} // namespace kw
