/*
 * Draws a value as a bar inside a readout box, with optional marks on top. setValue, setMark and
 * clearMarks store what paint later reads and ask for a repaint. The public fields art, bipolar
 * and barColour are also read at paint time, but assigning them does not cause a repaint.
 */
#include "kw/controls/Lane.h"

#include "kw/art/ArtSet.h"
#include "kw/controls/ReadoutBox.h"
#include "kw/look/Palette.h"

#include <cmath>

namespace kw
{
namespace
{
constexpr float minimumStep = 0.002f;
} // namespace

Lane::Lane(const juce::String& name) : barColour(palette::accent)
{
    setTitle(name);
    setInterceptsMouseClicks(true, false);
}

Lane::~Lane() = default;

void Lane::setValue(float newValue, const juce::String& spokenText)
{
    // A NaN compares false with everything: it would pass the clamp and the step test.
    if (std::isnan(newValue))
        return;

    const float clamped = newValue < 0.0f ? 0.0f : (newValue > 1.0f ? 1.0f : newValue);

    // The comparison is with the stored value, not with the last one passed in, so slow drift
    // still shows: from 0.5, a call with 0.501 is ignored, and a later 0.503 is taken.
    if (std::abs(clamped - value) < minimumStep && spokenText.isEmpty())
        return;

    value = clamped;

    if (spokenText.isNotEmpty())
        setDescription(getTitle() + ": " + spokenText);

    repaint();
}

void Lane::setMark(int index, float position, juce::Colour colour)
{
    // Checked before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= numMarks)
        return;

    auto& mark = marks[(size_t) index];
    mark.position = juce::jlimit(0.0f, 1.0f, position);
    mark.colour = colour;
    mark.shown = true;
    repaint();
}

void Lane::clearMarks()
{
    for (auto& mark : marks)
        mark = Mark();

    repaint();
}

void Lane::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float density = art != nullptr ? art->densityFor(g) : 1.0f;

    drawReadoutBox(g, art, bounds, density, 3.0f);

    // The margin depends on the height alone: a 100 by 20 lane has an inset of 4.4 and a band of
    // 91.2 by 11.2. A lane too small for a band shows just the box, without marks.
    const float inset = 0.22f * h;
    const float bandWidth = juce::jmax(0.0f, w - 2.0f * inset);
    const float bandHeight = juce::jmax(0.0f, h - 2.0f * inset);
    if (bandWidth <= 0.0f || bandHeight <= 0.0f)
        return;

    const float bandX = x + inset, bandY = y + inset;

    g.setColour(barColour);
    if (!bipolar)
    {
        g.fillRect(bandX, bandY, juce::jmax(0.0f, value * bandWidth), bandHeight);
    }
    else
    {
        // The bar runs from the centre to the value, on either side. In that 100 by 20 lane the
        // centre is 50, and a value of 0.25 gives an offset of -22.8, so the bar covers 27.2 to
        // 50. At 0.5 it has no width.
        const float centre = bandX + bandWidth / 2.0f;
        const float offset = (value - 0.5f) * bandWidth;
        g.fillRect(juce::jmin(centre, centre + offset), bandY, std::abs(offset), bandHeight);
    }

    for (const auto& mark : marks)
    {
        if (!mark.shown)
            continue;

        g.setColour(mark.colour);
        // Marks are two units wide, centred on their position, and span the full height, beyond
        // the band.
        g.fillRect(bandX + mark.position * bandWidth - 1.0f, y, 2.0f, h);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText);
}
} // namespace kw
