/*
 * Draws buttons, toggles and knobs from the art set, and as plain shapes in the palette's colours
 * when the art set, the layer or a successful draw is lacking. The drawing methods share one
 * pattern: ask the documents for a frame count, choose a frame from the control's state, and
 * return early only if the layer reports that it drew. Toggles fall back on the button drawing.
 * The remaining methods keep popup menus inside the editor and let labels use their own fonts.
 */
#include "kw/look/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "kw/art/ArtLayer.h"
#include "kw/art/ArtSet.h"
#include "kw/art/GlyphText.h"
#include "kw/art/Rounding.h"
#include "kw/look/Fonts.h"
#include "kw/look/Palette.h"

#include <algorithm>

namespace kw
{
namespace
{
juce::Colour colour(juce::uint32 argb)
{
    return juce::Colour(argb);
}

constexpr float defaultKnobMargin = 6.0f;
constexpr float disabledCoverAlpha = 0.55f;
} // namespace

// These are defaults: a colour set on a component itself takes precedence, and one set here
// applies where there is none.
LookAndFeel::LookAndFeel()
{
    const auto clear = juce::Colour(0x00000000u);

    setColour(juce::ResizableWindow::backgroundColourId, colour(palette::background));
    setColour(juce::Slider::rotarySliderFillColourId, colour(palette::accent));
    setColour(juce::Slider::rotarySliderOutlineColourId, colour(palette::accentDeep));
    setColour(juce::Slider::thumbColourId, colour(palette::ink));
    setColour(juce::Slider::textBoxTextColourId, colour(palette::ink));
    setColour(juce::Slider::textBoxBackgroundColourId, clear);
    setColour(juce::Slider::textBoxOutlineColourId, clear);
    setColour(juce::Label::textColourId, colour(palette::ink));
    setColour(juce::TextButton::buttonColourId, colour(palette::surface));
    setColour(juce::TextButton::buttonOnColourId, colour(palette::accent));
    setColour(juce::TextButton::textColourOffId, colour(palette::ink));
    setColour(juce::TextButton::textColourOnId, colour(palette::background));
    setColour(juce::ToggleButton::textColourId, colour(palette::ink));
    setColour(juce::ToggleButton::tickColourId, colour(palette::accent));
    setColour(juce::ComboBox::backgroundColourId, colour(palette::surface));
    setColour(juce::ComboBox::textColourId, colour(palette::ink));
    setColour(juce::ComboBox::outlineColourId, colour(palette::edge));
    setColour(juce::PopupMenu::backgroundColourId, colour(palette::surface));
    setColour(juce::PopupMenu::textColourId, colour(palette::ink));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, colour(palette::accent));
    setColour(juce::PopupMenu::highlightedTextColourId, colour(palette::background));
}

void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down)
{
    // reduced() keeps width and height at 0 or more.
    const auto r = button.getLocalBounds().toFloat().reduced(1.0f);
    const bool toggledOn = button.getToggleState();

    if (art != nullptr && art->button != nullptr)
    {
        const int n = art->documents.frames("button", 2);
        const bool on = down || toggledOn;
        // Frame 0 is off, 1 is on or pressed, and 2 is hover, used only when the strip has more
        // than two frames. With two frames a hovered button stays on frame 0; with one, the limit
        // below brings every state to 0.
        const int frame = on ? 1 : (n > 2 && highlighted ? 2 : 0);

        if (art->button->drawFrame(g, r, art->densityFor(g), std::min(n - 1, frame), n))
            return;
    }

    auto base = colour(toggledOn ? palette::accent : palette::surface);

    // Pressed wins over hover, as the pointer is normally over a button while it is being pressed.
    if (down)
        base = base.darker(0.2f);
    else if (highlighted)
        base = base.brighter(0.08f);

    g.setColour(base);
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(colour(palette::edge));
    // The outline reaches half a pixel outside r, which the earlier inset of 1 leaves room for.
    g.drawRoundedRectangle(r, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto b = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    if (art != nullptr && art->toggle != nullptr)
    {
        const int n = art->documents.frames("toggle", 2);
        const float d = art->densityFor(g);

        if (art->toggle->drawFrame(g, b, d, std::min(n - 1, on ? 1 : 0), n))
        {
            // The strip is asked for off and on only, so hover is a faint tint laid over the
            // frame.
            if (highlighted && !down)
            {
                g.setColour(colour(palette::ink).withAlpha(0.08f));
                g.fillRoundedRectangle(b, 4.0f);
            }

            // A face with panel art carries the toggle's label itself.
            if (art->panel != nullptr)
                return;

            // The label takes the middle 40 % of the height: a toggle 40 high gets a band from 12
            // to 28.
            const juce::Rectangle<float> textArea(b.getX() + 2.0f, b.getY() + 0.3f * b.getHeight(),
                                                  std::max(0.0f, b.getWidth() - 4.0f),
                                                  std::max(0.0f, 0.4f * b.getHeight()));
            drawGlyphText(g, *art, button.getButtonText(), textArea, juce::Justification::centred, d,
                          colour(palette::ink));
            return;
        }
    }

    // The button drawing reads the toggle state itself, so the accent fill for on comes from
    // there; the text below turns dark to stay legible on it.
    drawButtonBackground(g, button, juce::Colours::transparentBlack, highlighted, down);
    g.setColour(colour(on ? palette::background : palette::ink));
    g.setFont(plainFont(14.0f));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Component* LookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    // A parent named by the caller comes first, then the target or its nearest enclosing editor,
    // then the framework's choice.
    if (auto* parent = options.getParentComponent())
        return parent;

    // Menus open inside the plug-in's editor rather than as desktop windows of their own.
    if (auto* target = options.getTargetComponent())
    {
        // The search below starts at the target's parent, so a target that is itself the editor
        // needs this test.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(target))
            return editor;

        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V2::getParentComponentForMenuOptions(options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu(box, label);

    if (auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>())
    {
        // Estimates the full list height: rows, both borders and 8 to spare. Ten items with a
        // label 24 high and a border of 2 need 252, which fits an editor at least 284 high. A
        // label without height counts as 1 per row.
        const int needed = box.getNumItems() * std::max(1, label.getHeight()) +
                           2 * getPopupMenuBorderSizeWithOptions(options) + 8;

        // A list that fits opens in full instead of scrolling to bring the selection into view.
        if (needed <= editor->getHeight() - 32)
            options = options.withItemThatMustBeVisible(0);
    }

    return options;
}

juce::Font LookAndFeel::getLabelFont(juce::Label& label)
{
    // Respects the font set on the label, which createSliderTextBox() and the about panel rely on.
    return label.getFont();
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& props = slider.getProperties();
    // A slider can carry its own margin as a property; the default applies otherwise.
    const float m =
        props.contains("kwKnobMargin") ? static_cast<float>(props["kwKnobMargin"]) : defaultKnobMargin;

    const juce::Rectangle<float> area(static_cast<float>(x) + m, static_cast<float>(y) + m,
                                      std::max(0.0f, static_cast<float>(width) - 2.0f * m),
                                      std::max(0.0f, static_cast<float>(height) - 2.0f * m));
    const auto c = area.getCentre();
    const float R = std::min(area.getWidth(), area.getHeight()) * 0.5f;
    // sliderPos runs from 0 to 1 and maps linearly onto the sweep: from 4 to 8 radians, a position
    // of 0.25 gives 5.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();

    if (art != nullptr)
    {
        const juce::String name =
            props.contains("kwKnobArt") ? props["kwKnobArt"].toString() : juce::String("knob");

        if (auto* layer = art->layer(name))
        {
            const float d = art->densityFor(g);
            const int n = art->documents.frames(name, 1);
            juce::Rectangle<float> drawnInto;
            bool drawn = false;

            // Several frames mean a strip with one picture per position; a single frame is one
            // picture turned to the angle.
            if (n > 1)
            {
                // The first and last frames fall exactly on the ends of the range. With 64 frames
                // the middle is 31.5, which rounds to the even 32.
                const int frame = roundHalfEven(static_cast<double>(n - 1) * static_cast<double>(sliderPos));
                drawnInto = area;
                drawn = layer->drawFrame(g, area, d, frame, n);
            }
            else
            {
                // A centred square, so the picture keeps its proportions whatever the shape of the
                // area.
                const float side = 2.0f * R;
                drawnInto = {area.getX() + (area.getWidth() - side) * 0.5f,
                             area.getY() + (area.getHeight() - side) * 0.5f, side, side};
                drawn = layer->drawRotated(g, drawnInto, d, angle);
            }

            if (drawn)
            {
                if (!enabled)
                {
                    // Disabled art is veiled with the background colour, as the picture has no
                    // greyed version to switch to here.
                    g.setColour(colour(palette::background).withAlpha(disabledCoverAlpha));
                    g.fillRect(drawnInto);
                }
                return;
            }
        }
    }

    const float t = std::max(0.14f * R, 3.0f);
    // The stroke is centred on its path, so stepping in by half its thickness puts the ring's
    // outer edge at R. With R 50, t is 7 and r is 46.5.
    const float r = R - t * 0.5f;
    const juce::PathStrokeType stroke(t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(c.x, c.y, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour(colour(enabled ? palette::accentDeep : palette::edge));
    g.strokePath(track, stroke);

    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc(c.x, c.y, r, r, 0.0f, rotaryStartAngle, angle, true);
        g.setColour(colour(enabled ? palette::accent : palette::dimInk));
        g.strokePath(value, stroke);
    }

    // Leaves a gap between ring and body: with R 50 the ring's inner edge is at 43 and the body's
    // radius is 36.7.
    const float r2 = r - 1.4f * t;
    const juce::Rectangle<float> body(c.x - r2, c.y - r2, 2.0f * r2, 2.0f * r2);
    g.setColour(colour(palette::surface));
    g.fillEllipse(body);
    g.setColour(colour(palette::edge));
    g.drawEllipse(body, 1.5f);

    const float w = std::max(0.12f * r2, 3.0f);
    juce::Path pointer;
    // Built upright around the origin, starting 4 below the top of the body.
    pointer.addRoundedRectangle(-w * 0.5f, 4.0f - r2, w, 0.45f * r2, w * 0.5f);
    // Rotation must come before the move to the centre; the other way round the pointer would
    // swing about the component's corner.
    pointer.applyTransform(juce::AffineTransform::rotation(angle).translated(c.x, c.y));
    g.setColour(colour(palette::ink));
    g.fillPath(pointer);
}

juce::Label* LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    // Takes effect because getLabelFont() returns the label's own font.
    label->setFont(plainFont(14.0f));
    label->setJustificationType(juce::Justification::centred);
    return label;
}
} // namespace kw
