#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bar's line of text: what is playing, or what went wrong. It never drops a word: a text too
// long for its width wraps onto a second line, then the file names in it are shortened in their
// middles, and its tooltip holds the whole text.
class StatusLine : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int maxLines = 2;
    static constexpr int lineHeight = 15;
    static constexpr int preferredHeight = maxLines * lineHeight;

    StatusLine();

    // The text, the names inside it that may be shortened (file names), and a line the tooltip adds
    // under the text (a file's whole path).
    void show(const juce::String& text, const juce::StringArray& names, juce::Colour colour,
              const juce::String& detail = {});

    const juce::String& getText() const noexcept { return text; }
    // The lines as drawn.
    const juce::StringArray& getLines() const noexcept { return lines; }
    juce::Colour getColour() const noexcept { return colour; }
    // Below 1 only where even the shortest names leave a word too wide, which the bar's sizes never do.
    float getHorizontalScale() const noexcept { return scale; }

    struct Layout
    {
        juce::StringArray lines;
        float scale = 1.0f;
    };
    // The lines for this width: the text as it is, wrapped; then with the names ever shorter; then,
    // as a last resort, narrower.
    static Layout layout(const juce::String& text, const juce::StringArray& names, const juce::Font& font,
                         float width);
    // The name cut to at most `length` characters in its middle, keeping its extension.
    static juce::String shorten(const juce::String& name, int length);
    static juce::Font font();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void update();

    juce::String text;
    juce::StringArray names, lines;
    juce::Colour colour;
    float scale = 1.0f;
};
