#pragma once

#include "kw/controls/ValueWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// The library's parameter control: a rotary slider bound to one parameter of
// the tree, its name on a label above, and a value window that shows the value
// while the pointer rests on the knob. Without knob art it is the plain slider
// with an editable value box; with knob art the look-and-feel draws it from
// the art and the value shows in the window instead.
class Knob : public juce::Component
{
public:
    Knob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
         const juce::String& name);
    ~Knob() override;

    // Not owned: the owner keeps the art set alive for the knob's lifetime.
    // artName names the knob's layer (its frame strip or turning image).
    void setArt(const ArtSet* art, const juce::String& artName);
    void setNameVisible(bool show);
    // Takes effect only with knob art.
    void setValuePopupEnabled(bool wanted);
    bool hasKnobArt() const;
    void refreshValueWindow();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void resized() override;

    // Public so that the owner can give it help text and a look-and-feel.
    juce::Slider slider;

private:
    juce::Label label;
    ValueWindow valueWindow;
    const ArtSet* art = nullptr;
    bool popupActive = false;
    bool popupWanted = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    void showPlainTextBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};
} // namespace kw
