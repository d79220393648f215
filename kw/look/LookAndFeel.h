#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// The library's dark look. Where the editor's art set holds the matching image
// strip a control is drawn from the art, otherwise from vector shapes.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options&) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont(juce::Label&) override;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // Not owned; null draws every control in its vector form.
    const ArtSet* art = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LookAndFeel)
};
} // namespace kw
