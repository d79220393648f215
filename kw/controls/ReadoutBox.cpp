/*
 * Draws the background of a readout in order of preference: the bezel image stretched to the
 * bounds, nothing at all where the art set has a panel, or else a dark rounded box with an edge.
 */
#include "kw/controls/ReadoutBox.h"

#include "kw/look/Palette.h"

namespace kw
{
void drawReadoutBox(juce::Graphics& g, const ArtSet* art, juce::Rectangle<float> bounds, float density,
                    float cornerSize)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (art != nullptr && art->bezel != nullptr && w > 0.0f && h > 0.0f)
    {
        const auto& image = art->bezel->image(density);
        if (image.isValid())
        {
            g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit);
            return;
        }
    }

    if (art != nullptr && art->panel != nullptr)
        return;

    g.setColour(juce::Colour(palette::background).darker(0.4f));
    g.fillRoundedRectangle(bounds, cornerSize);
    g.setColour(juce::Colour(palette::edge));
    // The half-unit inset keeps the one-unit outline, which is centred on its path, inside the
    // bounds.
    g.drawRoundedRectangle(x + 0.5f, y + 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f),
                           cornerSize, 1.0f);
}
} // namespace kw
