#pragma once

#include "kw/controls/ArtButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kw
{
class ArtSet;

// A row or column of art buttons acting as radio buttons for one discrete
// parameter of the tree, one button per value: the choices of a choice
// parameter in order, off and on of a boolean one.
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                const juce::String& name);
    ~ButtonGroup() override;

    // Not owned: the owner keeps the art set alive.
    void setArt(const ArtSet* art);
    void setGroupHelpText(const juce::String& helpText);
    // Stacks the buttons from top to bottom even when the group is wider than tall.
    void setVertical(bool shouldBeVertical);

    // Lights the button of the parameter's denormalised value.
    void showValue(float value);

    void resized() override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButtonGroup)
};
} // namespace kw
