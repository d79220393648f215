/*
 * Holds one state number and shows it in two ways, as a picture and as a spoken description.
 * setState updates both and asks for a repaint only if one of them changed. Painting tries the
 * lamp strip first and draws circles in palette colours if there is no strip or its frame cannot
 * be drawn.
 */
#include "kw/controls/Lamp.h"

#include "kw/art/ArtSet.h"
#include "kw/look/Palette.h"

namespace kw
{
namespace
{
juce::Colour lampColour(int state)
{
    switch (state)
    {
    case 0:
        return juce::Colour(palette::edge);
    case 1:
        return juce::Colour(palette::amber);
    case 2:
        return juce::Colour(palette::green);
    default:
        return juce::Colour(palette::accent);
    }
}
} // namespace

Lamp::Lamp(const juce::String& name)
{
    setTitle(name);
    setDescription(name + ": off");
    setInterceptsMouseClicks(false, false);
}

Lamp::~Lamp() = default;

void Lamp::setState(int newState, const juce::String& spokenText)
{
    // The comparison uses the whole description, so new spoken text gets through even when the
    // state number stays the same. A first call with state 0 and no text matches what the
    // constructor set and returns early.
    const auto reading = spokenText.isEmpty() ? juce::String("off") : spokenText;
    const auto newDescription = getTitle() + ": " + reading;

    if (newState == state && newDescription == getDescription())
        return;

    state = newState;
    // Set before the event is sent, so that a screen reader asking in response gets the new
    // reading.
    setDescription(newDescription);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);

    repaint();
}

void Lamp::paint(juce::Graphics& g)
{
    // States other than 0, 1 and 2 share frame 3, which the limit below turns into the last frame
    // of a shorter strip: frame 2 of three.
    const int frame = (state == 0 || state == 1 || state == 2) ? state : 3;
    const auto bounds = getLocalBounds().toFloat();

    if (art != nullptr && art->lamp != nullptr)
    {
        const int count = art->documents.frames("lamp", 3);
        if (art->lamp->drawFrame(g, bounds, art->densityFor(g), juce::jmin(count - 1, frame), count))
            return;
    }

    // The circle is sized by the shorter side and centred. In a 30 by 20 lamp m is 20, so the body
    // is 15.2 across, at x 7.4 and y 2.4.
    const float m = juce::jmin(bounds.getWidth(), bounds.getHeight());
    const juce::Rectangle<float> body(bounds.getX() + (bounds.getWidth() - m) / 2.0f + 0.12f * m,
                                      bounds.getY() + (bounds.getHeight() - m) / 2.0f + 0.12f * m, 0.76f * m,
                                      0.76f * m);
    const auto colour = lampColour(state);

    g.setColour(colour);
    g.fillEllipse(body);

    // A lit lamp gets a faint, wider disc of its own colour over the body; the off state has none.
    if (state != 0)
    {
        g.setColour(colour.withAlpha(0.25f));
        g.fillEllipse(body.expanded(0.14f * m));
    }

    g.setColour(juce::Colour(palette::background).withAlpha(0.6f));
    g.drawEllipse(body, juce::jmax(1.0f, 0.06f * m));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText);
}
} // namespace kw
