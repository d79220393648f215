/*
 * Draws short text by cutting one cell per character from a glyph sheet, whose cell order comes
 * from the layout documents. It falls back to the plain font when the sheet or the order is
 * missing or too small to divide into cells. The two paths measure differently: the sheet path
 * returns the sum of the advances, the font path the full width of the area.
 */
#include "kw/art/GlyphText.h"

#include "kw/look/Fonts.h"

namespace kw
{
namespace
{
// Fourteen cells, the last one a space, used when no document gives an order.
const juce::String defaultOrder("0123456789.-+ ");

float drawWithFont(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, juce::Colour colour)
{
    if (text.isNotEmpty() && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        g.setColour(colour);
        g.setFont(plainFont(area.getHeight()));
        g.drawText(text, area, justification, false);
    }
    return area.getWidth();
}
} // namespace

float drawGlyphText(juce::Graphics& g, const ArtSet& art, const juce::String& text,
                    juce::Rectangle<float> area, juce::Justification justification, float pixelScale,
                    juce::Colour fallbackColour)
{
    if (art.glyphs == nullptr || art.glyphs->maxDensity <= 0 || text.isEmpty())
        return drawWithFont(g, text, area, justification, fallbackColour);

    const auto order = art.documents.glyphOrder(defaultOrder);
    const auto& sheet = art.glyphs->image(pixelScale);
    if (!sheet.isValid() || order.isEmpty())
        return drawWithFont(g, text, area, justification, fallbackColour);

    // One cell per character of the order: a 448-pixel sheet in the default order has cells 32
    // wide. An order that does not match the sheet shifts every cut.
    const int cellWidth = sheet.getWidth() / order.length();
    const int cellHeight = sheet.getHeight();
    if (cellWidth <= 0 || cellHeight <= 0)
        return drawWithFont(g, text, area, justification, fallbackColour);

    // Cells keep their aspect at the area's height: a 32 by 40 cell in an area 20 high advances
    // 16, so five characters take 80.
    const float advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    const float total = (float) text.length() * advance;

    // Only the horizontal flags count, because the glyphs fill the area's height. Text wider than
    // the area starts left of it when centred or right-aligned.
    float x = area.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags(juce::Justification::right))
        x += area.getWidth() - total;

    const bool drawable = advance > 0.0f && area.getHeight() > 0.0f;

    juce::Graphics::ScopedSaveState saved(g);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The exact character wins, so a sheet may hold both cases; a lower-case letter it lacks
        // is drawn with the capital.
        int i = order.indexOfChar(c);
        if (i < 0)
            i = order.indexOfChar(juce::CharacterFunctions::toUpperCase(c));

        if (i >= 0 && drawable)
        {
            const auto cell = sheet.getClippedImage({i * cellWidth, 0, cellWidth, cellHeight});
            g.drawImage(cell, {x, area.getY(), advance, area.getHeight()},
                        juce::RectanglePlacement::stretchToFit);
        }
        // Advances for characters without a cell too, leaving a gap, so that the drawn width
        // agrees with total.
        x += advance;
    }
    return total;
}

} // namespace kw
