/*
 * Paints a text button from art and falls back to the framework's painting when there is no strip
 * or its frame cannot be drawn. The pressed, toggled and highlighted states choose the strip
 * frame. The label on top is a frame of the words layer if one was set and the layer exists,
 * otherwise the button text.
 */
#include "kw/controls/ArtButton.h"

#include "kw/art/ArtSet.h"
#include "kw/art/GlyphText.h"
#include "kw/look/Palette.h"

namespace kw
{
ArtButton::ArtButton(const juce::String& name) : juce::TextButton(name)
{
    setButtonText(name);
    setTitle(name);
    setDescription(name);
}

ArtButton::~ArtButton() = default;

void ArtButton::setWords(int index, int count)
{
    wordsIndex = index;
    wordsCount = count;
    repaint();
}

void ArtButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (art != nullptr && art->button != nullptr)
    {
        const auto bounds = getLocalBounds().toFloat();
        const float density = art->densityFor(g);
        const int count = art->documents.frames("button", 2);
        const bool on = down || getToggleState();

        // Being on wins over hovering, and only a strip of three or more frames has a hover frame;
        // with two, a highlighted button stays on frame 0.
        int frame = on ? 1 : 0;
        if (count > 2 && highlighted && !on)
            frame = 2;

        if (art->button->drawFrame(g, bounds, density, juce::jmin(count - 1, frame), count))
        {
            if (wordsIndex >= 0 && wordsCount > 0)
            {
                if (auto* words = art->layer("words"))
                {
                    words->drawFrame(g, bounds, density, wordsIndex, wordsCount);
                    return;
                }
            }

            // The text band is centred: a 100 by 50 button gives x 10, y 15, width 80 and height
            // 20.
            const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
            const juce::Rectangle<float> band(x + 0.1f * w, y + 0.3f * h, juce::jmax(0.0f, 0.8f * w),
                                              juce::jmax(0.0f, 0.4f * h));
            // A pressed button that is not toggled keeps the light text.
            const auto colour = juce::Colour(getToggleState() ? palette::background : palette::ink);
            drawGlyphText(g, *art, getButtonText(), band, juce::Justification::centred, density, colour);
            return;
        }
    }

    juce::TextButton::paintButton(g, highlighted, down);
}
} // namespace kw
