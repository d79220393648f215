#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kw
{
class ArtSet;

// A horizontal bar readout of a value from 0 to 1, growing from the left edge
// or, when bipolar, from the centre, with up to four thin marks across it.
class Lane : public juce::Component
{
public:
    struct Mark
    {
        float position = 0.0f;
        juce::Colour colour{0x00000000u};
        bool shown = false;
    };

    static constexpr int numMarks = 4;

    explicit Lane(const juce::String& name);
    ~Lane() override;

    // Clamped to 0..1. A change below 0.002 without spoken text is ignored, so
    // a meter feeding every tick repaints only when the bar visibly moves.
    void setValue(float newValue, const juce::String& spokenText);
    float getValue() const noexcept { return value; }

    // Indices outside 0..3 are ignored.
    void setMark(int index, float position, juce::Colour colour);
    void clearMarks();

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Not owned; the owner keeps the art set alive.
    const ArtSet* art = nullptr;
    bool bipolar = false;
    juce::Colour barColour;

private:
    float value = 0.0f;
    std::array<Mark, numMarks> marks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Lane)
};
} // namespace kw
