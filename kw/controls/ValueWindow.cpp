/*
 * Shows one short text in a readout box and keeps the screen-reader description in step with it.
 * setText() stores the shown text, writes title plus reading into the description, and asks for a
 * repaint. paint() then draws the box first and the text over it, taking density and glyphs from
 * the art set when there is one.
 */
#include "kw/controls/ValueWindow.h"

#include "kw/art/ArtSet.h"
#include "kw/art/GlyphText.h"
#include "kw/controls/ReadoutBox.h"
#include "kw/look/Palette.h"

namespace kw
{
namespace
{
// Lets the glyph routine take its font path when the window has no art.
const ArtSet& noArt()
{
    // One static instance, so the returned reference stays valid between paints.
    static const ArtSet empty;
    return empty;
}
} // namespace

ValueWindow::ValueWindow(const juce::String& name)
{
    setTitle(name);
    setDescription(name + ": ");
    setInterceptsMouseClicks(true, false);
}

ValueWindow::~ValueWindow() = default;

void ValueWindow::setText(const juce::String& newText, const juce::String& spokenText)
{
    const auto reading = spokenText.isEmpty() ? newText : spokenText;
    const auto newDescription = getTitle() + ": " + reading;

    // Both are compared because the reading can change while the shown text stays the same, and
    // listeners must still hear of it.
    if (newText == valueText && newDescription == getDescription())
        return;

    valueText = newText;
    setDescription(newDescription);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);

    repaint();
}

void ValueWindow::setDimmed(bool shouldBeDimmed)
{
    if (dimmed == shouldBeDimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float density = art != nullptr ? art->densityFor(g) : 1.0f;

    drawReadoutBox(g, art, bounds, density, 4.0f);

    if (valueText.isEmpty())
        return;

    const float r = textHeightRatio;
    // Centres the text band: a 100 by 20 window gives x 6, y 3.8, width 88 and height 12.4.
    const juce::Rectangle<float> band(x + 0.06f * w, y + (1.0f - r) * h / 2.0f, juce::jmax(0.0f, 0.88f * w),
                                      juce::jmax(0.0f, r * h));
    const auto colour = juce::Colour(dimmed ? palette::dimInk : palette::ink);

    drawGlyphText(g, art != nullptr ? *art : noArt(), valueText, band, juce::Justification::centred, density,
                  colour);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText);
}
} // namespace kw
