#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// A text button drawn from the "button" strip, labelled by a frame of the
// "words" strip or by its own text in glyph text. Without the strip it is the
// framework's text button.
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton(const juce::String& name);
    ~ArtButton() override;

    // Labels the button with frame index of the count frames of the "words" strip.
    void setWords(int index, int count);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    // Not owned: set by the owner or the button group, which keep the art set alive.
    const ArtSet* art = nullptr;

private:
    int wordsIndex = -1;
    int wordsCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArtButton)
};
} // namespace kw
