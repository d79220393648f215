#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// A small box showing one short text, typically a value, in glyph text. The
// knob uses one as its hover pop-up; it also serves as a readout on its own.
// Screen readers read it as static text whose description carries the reading.
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow(const juce::String& name);
    ~ValueWindow() override;

    // The reading is spokenText, or newText when that is empty. Nothing happens
    // when text and reading are unchanged.
    void setText(const juce::String& newText, const juce::String& spokenText);
    const juce::String& getText() const noexcept { return valueText; }

    void setDimmed(bool shouldBeDimmed);
    bool isDimmed() const noexcept { return dimmed; }

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Not owned; the owner keeps the art set alive.
    const ArtSet* art = nullptr;

private:
    juce::String valueText;
    const float textHeightRatio = 0.62f;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValueWindow)
};
} // namespace kw
