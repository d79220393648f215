#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// A combo box drawn as a multi-position switch, one frame of its strip per
// position. It opens the usual popup list, or steps to the next item on each click.
class Selector : public juce::ComboBox
{
public:
    // Int-valued with a fixed type, so that any value a caller stores is a valid Mode (and
    // every value other than cycle opens the list).
    enum Mode : int
    {
        popupList = 0,
        cycle = 1
    };

    Selector(const juce::String& name, Mode mode);
    ~Selector() override;

    // Not owned: the owner keeps the art set alive.
    void setArt(const ArtSet* art, const juce::String& artName);
    bool hasArt() const;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    const ArtSet* art = nullptr;
    juce::String artName{"selector"};
    Mode mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Selector)
};
} // namespace kw
