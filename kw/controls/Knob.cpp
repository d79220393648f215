/*
 * Binds a rotary slider to a parameter and switches it between a plain look with a text box and an
 * art look with a pop-up value window. setArt makes that switch and hasKnobArt decides it, by
 * asking whether the art set holds the layer named in the slider's properties. popupWanted
 * remembers the caller's wish, while popupActive is true only when knob art is there as well.
 * Hovering shows the window, and value changes refresh its text while the pop-up is active.
 */
#include "kw/controls/Knob.h"

#include "kw/art/ArtSet.h"
#include "kw/art/Rounding.h"
#include "kw/look/Fonts.h"

#include <cmath>

namespace kw
{
namespace
{
constexpr int textBoxWidth = 72;
constexpr int textBoxHeight = 18;
constexpr int labelHeight = 18;
// A sweep that far below zero comes from a broken layout; it would never be
// lifted into range one turn at a time.
constexpr int maxTurnsToLift = 64;
} // namespace

Knob::Knob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
           const juce::String& name)
    : valueWindow("Value")
{
    auto* parameter = state.getParameter(parameterID);

    // The tree's own attachment asserts on an unknown id; an unknown id simply
    // leaves the knob unattached.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            state, parameterID, slider);

    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    showPlainTextBox();
    slider.setTitle(name);
    slider.setDescription(name);
    addAndMakeVisible(slider);

    if (parameter != nullptr && parameter->getParameterIndex() >= 0)
        getProperties().set("kwControlParameterIndex", parameter->getParameterIndex());

    label.setText(name, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(plainFont(14.0f));
    label.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);

    valueWindow.setTitle(name);
    valueWindow.setInterceptsMouseClicks(false, false);
    valueWindow.setVisible(false);
    // Added after the slider so that it lies in front of it, and left hidden until the pointer
    // enters.
    addChildComponent(valueWindow);

    // The value box is a child of the slider: hovering it counts as hovering the knob.
    slider.addMouseListener(this, true);
    slider.onValueChange = [this] { refreshValueWindow(); };
}

// The attachment is declared after the slider, so it is destroyed before the slider it refers to.
Knob::~Knob()
{
    slider.onValueChange = nullptr;
    slider.removeMouseListener(this);
}

void Knob::showPlainTextBox()
{
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
}

// Can be called again with other art or with null, which brings back the label and the text box.
// It sets the label's visibility itself, so setNameVisible has to be called after it to have a
// lasting effect.
void Knob::setArt(const ArtSet* newArt, const juce::String& artName)
{
    art = newArt;
    // Stored before hasKnobArt is called below, since that reads the layer name from here.
    slider.getProperties().set("kwKnobArt", artName);

    valueWindow.art = newArt;
    valueWindow.repaint();

    if (hasKnobArt())
    {
        // With a panel the face carries the name.
        label.setVisible(art->panel == nullptr);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        popupActive = popupWanted;

        // The slider's present angles are handed in with the end kept at or above the start.
        const auto current = slider.getRotaryParameters();
        auto [start, end] = art->documents.knobRange(
            {current.startAngleRadians, juce::jmax(current.endAngleRadians, current.startAngleRadians)});

        const float twoPi = juce::MathConstants<float>::twoPi;
        // The slider expects angles that are not negative. Whole turns leave the picture the same:
        // a sweep from -2.356 to 2.356 becomes 3.927 to 8.639 after one turn.
        for (int turn = 0; start < 0.0f && turn < maxTurnsToLift; ++turn)
        {
            start += twoPi;
            end += twoPi;
        }

        // A sweep that is still negative, empty, reversed or not finite is dropped, and the slider
        // keeps the angles it had. A NaN fails these comparisons too.
        if (start >= 0.0f && end > start && std::isfinite(end))
            slider.setRotaryParameters(start, end, true);
    }
    else
    {
        label.setVisible(true);
        showPlainTextBox();
        popupActive = false;
        valueWindow.setVisible(false);
    }

    resized();
    repaint();
}

// The label's strip is given to the slider when the name is hidden, hence the new layout.
void Knob::setNameVisible(bool show)
{
    label.setVisible(show);
    resized();
}

// Without knob art only the wish is stored, and a later setArt picks it up.
void Knob::setValuePopupEnabled(bool wanted)
{
    popupWanted = wanted;

    if (wanted && hasKnobArt())
    {
        popupActive = true;
    }
    else
    {
        popupActive = false;
        valueWindow.setVisible(false);
    }
}

bool Knob::hasKnobArt() const
{
    if (art == nullptr)
        return false;

    const auto name = slider.getProperties().getWithDefault("kwKnobArt", "knob").toString();
    return art->layer(name) != nullptr;
}

void Knob::refreshValueWindow()
{
    if (!popupActive)
        return;

    valueWindow.setText(slider.getTextFromValue(slider.getValue()), {});
}

void Knob::mouseEnter(const juce::MouseEvent&)
{
    if (!popupActive)
        return;

    // The text is set before the window appears, so that it opens with the current value.
    refreshValueWindow();
    valueWindow.setVisible(true);
}

void Knob::mouseExit(const juce::MouseEvent&)
{
    // Moving between the knob and its children, or dragging out of it, keeps the window.
    if (!isMouseOverOrDragging(true))
        valueWindow.setVisible(false);
}

void Knob::resized()
{
    auto r = getLocalBounds();

    if (label.isVisible())
        label.setBounds(r.removeFromTop(juce::jmin(labelHeight, r.getHeight())));

    slider.setBounds(r);

    // The window takes 62% of the slider's width and 24% of its height, with its centre 22% of the
    // height below the middle. A 100 by 118 knob with its label showing has a 100 by 100 slider at
    // y 18, so the window lands at x 19, y 78, 62 by 24.
    const double w = r.getWidth(), h = r.getHeight();
    valueWindow.setBounds(roundHalfEven(r.getX() + (w - 0.62 * w) / 2.0),
                          roundHalfEven(r.getY() + (h - 0.24 * h) / 2.0 + 0.22 * h), roundHalfEven(0.62 * w),
                          roundHalfEven(0.24 * h));
}
} // namespace kw
