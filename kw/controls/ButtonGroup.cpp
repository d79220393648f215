/*
 * Keeps a set of radio buttons and one parameter in step, in both directions. The constructor
 * makes a button per value string, and a click writes that button's index to the parameter through
 * the attachment. Parameter changes come back through the same attachment to showValue, which sets
 * the toggle states without notifying, so an update from the parameter is not written back as a
 * click.
 */
#include "kw/controls/ButtonGroup.h"

#include "kw/art/ArtSet.h"
#include "kw/art/Rounding.h"

#include <atomic>

namespace kw
{
namespace
{
// One counter for the whole process, so that the buttons of two groups never
// exclude each other, even across plug-in instances.
std::atomic<int> nextRadioGroupId{39680};
} // namespace

ButtonGroup::ButtonGroup(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                         const juce::String& name)
{
    setTitle(name);
    setDescription(name);
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);

    parameter = state.getParameter(parameterID);
    // With an unknown id the group stays empty: no buttons and no attachment, which resized and
    // the destructor both cope with.
    if (parameter == nullptr)
        return;

    if (parameter->getParameterIndex() >= 0)
        getProperties().set("kwControlParameterIndex", parameter->getParameterIndex());

    const auto values = parameter->getAllValueStrings();
    const int count = values.size();
    const int radioGroupId = nextRadioGroupId.fetch_add(1);

    for (int i = 0; i < count; ++i)
    {
        auto* button = buttons.add(new ArtButton(values[i]));
        button->setDescription(name + ": " + values[i]);
        button->setClickingTogglesState(true);
        button->setRadioGroupId(radioGroupId, juce::dontSendNotification);

        int edges = 0;
        if (i < count - 1)
            edges |= juce::Button::ConnectedOnRight;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        button->setConnectedEdges(edges);

        // Only the button that ends up on writes its index, so one being switched off by its radio
        // group cannot overwrite the new value.
        button->onClick = [this, i]
        {
            if (attachment != nullptr && buttons[i]->getToggleState())
                attachment->setValueAsCompleteGesture((float) i);
        };

        addAndMakeVisible(button);
    }

    // Created after the buttons, because the initial update calls showValue at once and needs them
    // there to light one.
    attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter, [this](float value) { showValue(value); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // No parameter callback may reach buttons that are already gone.
    attachment.reset();

    while (!buttons.isEmpty())
        buttons.removeLast();
}

void ButtonGroup::setArt(const ArtSet* art)
{
    for (auto* button : buttons)
    {
        button->art = art;
        button->repaint();
    }
}

void ButtonGroup::setGroupHelpText(const juce::String& helpText)
{
    setHelpText(helpText);

    for (auto* button : buttons)
        button->setHelpText(helpText);
}

// The bounds have not changed, so the framework would not lay the buttons out again by itself.
void ButtonGroup::setVertical(bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::showValue(float value)
{
    // The denormalised value is used as a button index; if no index matches, every button goes
    // dark.
    const int lit = roundHalfEven(value);

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState(i == lit, juce::dontSendNotification);
}

void ButtonGroup::resized()
{
    const int count = buttons.size();
    if (count == 0)
        return;

    auto r = getLocalBounds();
    const bool stacked = vertical || r.getHeight() > r.getWidth();

    for (int i = 0; i < count; ++i)
    {
        // Dividing what remains by the buttons still to place spreads the rounding and leaves no
        // gap at the end: a width of 100 for three buttons gives 33, 33 and 34.
        const int remaining = stacked ? r.getHeight() : r.getWidth();
        const int chunk = juce::jmin(remaining, remaining / (count - i));
        buttons[i]->setBounds(stacked ? r.removeFromTop(chunk) : r.removeFromLeft(chunk));
    }
}
} // namespace kw
