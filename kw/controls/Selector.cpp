#include "kw/controls/Selector.h"

#include "kw/art/ArtSet.h"
#include "kw/look/Palette.h"

namespace kw
{
Selector::Selector(const juce::String& name, Mode modeToUse) : juce::ComboBox(juce::String()), mode(modeToUse)
{
    setTitle(name);
    setDescription(name);
}

Selector::~Selector() = default;

void Selector::setArt(const ArtSet* newArt, const juce::String& newArtName)
{
    art = newArt;
    artName = newArtName;
    // The frame shows the position; the box's own text would only clutter it.
    setColour(juce::ComboBox::textColourId,
              hasArt() ? juce::Colour(0x00000000u) : juce::Colour(palette::ink));
    repaint();
}

bool Selector::hasArt() const
{
    return art != nullptr && art->layer(artName) != nullptr;
}

void Selector::mouseDown(const juce::MouseEvent& e)
{
    const int items = getNumItems();

    // The framework still delivers clicks to a disabled box; a disabled switch must not move.
    if (mode == cycle && !e.mods.isRightButtonDown() && items > 0 && isEnabled())
    {
        setSelectedItemIndex((getSelectedItemIndex() + 1) % items, juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown(e);
}

void Selector::paint(juce::Graphics& g)
{
    if (hasArt())
    {
        const int items = juce::jmax(1, getNumItems());
        const int count = art->documents.frames(artName, items);
        const int index = juce::jmax(0, getSelectedItemIndex());

        if (art->layer(artName)->drawFrame(g, getLocalBounds().toFloat(), art->densityFor(g),
                                           juce::jmin(count - 1, index), count))
            return;
    }

    juce::ComboBox::paint(g);
}
} // namespace kw
