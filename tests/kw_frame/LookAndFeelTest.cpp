/*
 * Draws knobs, buttons and toggles into small in-memory images by calling the look's drawing
 * methods directly, then compares single pixels with the colours expected there. For the art
 * tests, look.art points at a set made of generated images whose frames differ in colour, so a
 * colour names the frame; without it the look draws its vector shapes. The art sets are
 * function-local statics, built on first use and shared by later tests. The menu and text tests
 * draw nothing and check the options, parents and labels that the look returns.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtSet.h"
#include "kw/art/ArtStore.h"
#include "kw/look/LookAndFeel.h"
#include "kw/look/Palette.h"
#include "tests/kw_frame/TestArt.h"

#include <memory>

namespace
{
using kwtest::ArtTable;
using kwtest::pal;

// Must match the default background of kwtest::canvas: a pixel that still has this colour was not
// drawn on.
const juce::Colour untouched = juce::Colours::black;

// Frame i of the knob strip is red 8·i, so a pixel tells which frame was drawn.
juce::Colour knobFrameColour(int i)
{
    // Red reaches 8 · 30 = 240 for the last of 31 frames; a frame 32 would no longer fit in eight
    // bits.
    return juce::Colour::fromRGB(static_cast<juce::uint8>(8 * i), 120, 200);
}

int knobFrameAt(const juce::Image& image, int x, int y)
{
    // Rounding absorbs a few levels of resampling error: red 118 to 122 all give frame 15, where
    // truncation would turn 118 into 14.
    return juce::roundToInt(image.getPixelAt(x, y).getRed() / 8.0);
}

// An art set over a store of its own, outside the process-wide cache.
struct Art
{
    explicit Art(ArtTable& table) : store(std::make_unique<kw::ArtStore>(table.source()))
    {
        set.fill(*store);
    }

    // Declared before set, so the set never outlives the store it was filled from.
    std::unique_ptr<kw::ArtStore> store;
    kw::ArtSet set;
};

Art& knobArt()
{
    // Built once, on the first call. The lambda can return a reference because tables from
    // ArtTable::create() are never destroyed.
    static Art art(
        []() -> ArtTable&
        {
            std::vector<juce::Colour> frames;
            for (int i = 0; i < 31; ++i)
                frames.push_back(knobFrameColour(i));

            // The turning image: red top half, blue bottom half.
            auto dial = kwtest::solid(20, 20, juce::Colours::blue);
            dial.clear({0, 0, 20, 10}, juce::Colours::red);

            // dial has no entry in the JSON, which is what makes the look turn it instead of
            // cutting frames from it.
            auto& t = ArtTable::create();
            t.png("knob1x_png", kwtest::strip(4, 4, frames))
                .png("knob21x_png", kwtest::strip(4, 4, {knobFrameColour(0), knobFrameColour(1)}))
                .png("dial1x_png", dial)
                .json("art_json", R"({"frames": {"knob": 31, "knob2": 2}})");
            return t;
        }());
    return art;
}

const juce::Colour buttonFrames[] = {juce::Colours::red, juce::Colours::green, juce::Colours::blue};

// Returns the two-frame set for 2 and the three-frame set for any other number. The first call
// builds both, which takes two of the limited table slots.
Art& buttonArt(int frames)
{
    auto make = [](int n) -> ArtTable&
    {
        auto& t = ArtTable::create();
        t.png("button1x_png", kwtest::strip(8, 8, std::vector<juce::Colour>(buttonFrames, buttonFrames + n)))
            .json("art_json", "{\"frames\": {\"button\": " + juce::String(n) + "}}");
        return t;
    };
    static Art two(make(2));
    static Art three(make(3));
    return frames == 2 ? two : three;
}

const juce::Colour toggleFrames[] = {juce::Colour(0xff306030), juce::Colour(0xff30a0a0)};

// The two sets differ only in the panel1x_png layer, so a difference in what is drawn comes from
// its presence.
Art& toggleArt(bool withPanel)
{
    auto make = [](bool panel) -> ArtTable&
    {
        auto& t = ArtTable::create();
        t.png("toggle1x_png", kwtest::strip(8, 8, {toggleFrames[0], toggleFrames[1]}));
        if (panel)
            t.png("panel1x_png", kwtest::solid(4, 4, juce::Colours::grey));
        return t;
    };
    static Art plain(make(false));
    static Art panel(make(true));
    return withPanel ? panel : plain;
}

constexpr float start = -2.5f;
constexpr float end = 2.5f;

// Calls the look directly, so position and angles are the arguments given here, whatever the
// slider's own value and range.
juce::Image drawKnob(kw::LookAndFeel& look, juce::Slider& slider, int w, int h, float pos, float from = start,
                     float to = end)
{
    auto image = kwtest::canvas(w, h);
    juce::Graphics g(image);
    look.drawRotarySlider(g, 0, 0, w, h, pos, from, to, slider);
    return image;
}

void setMargin(juce::Slider& slider, float margin)
{
    slider.getProperties().set("kwKnobMargin", margin);
}

} // namespace

//==============================================================================
TEST(LookAndFeelVectorKnob, ZeroMarginKnobIsCentredInItsBox)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    slider.getProperties().set("kwKnobMargin", 0);
    // 40 × 60: R = 20 about (20, 30); t = 3, r = 18.5, body r2 = 14.3; the pointer points up.
    const auto image = drawKnob(look, slider, 40, 60, 0.5f);

    // These pixel centres lie 11.5 to 12.5 from the middle, within the outline's inner edge at
    // 14.3 − 0.75 = 13.55. The one at (20, 18) also shows that the upward pointer stops before the
    // rim.
    const auto surface = pal(kw::palette::surface);
    for (auto [x, y] : {std::pair{32, 30}, {7, 30}, {20, 42}, {20, 18}})
        EXPECT_COLOUR(image, x, y, surface, 4);

    // Between the body and the track on every side.
    for (auto [x, y] : {std::pair{36, 30}, {3, 30}, {20, 45}, {20, 14}})
        EXPECT_COLOUR(image, x, y, untouched, 8);

    EXPECT_COLOUR(image, 20, 23, pal(kw::palette::ink), 4);        // pointer
    // Pixels 38 and 1 both span 18 to 19 from the middle, inside the track's 17 … 20. At 0.5 the
    // value arc ends at the top, so the right half keeps the track colour.
    EXPECT_COLOUR(image, 38, 30, pal(kw::palette::accentDeep), 4); // track, right of the value
    EXPECT_COLOUR(image, 1, 30, pal(kw::palette::accent), 4);      // value arc, left
    EXPECT_COLOUR(image, 20, 55, untouched, 0);                    // the gap at the bottom
}

TEST(LookAndFeelVectorKnob, RadiusTenUsesTheMinimumTrackAndPointerWidths)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    slider.getProperties().set("kwKnobMargin", 0);
    // R = 10 about (10, 10): t = 3, r = 8.5 (track 7 … 10), r2 = 4.3 (outline 3.55 … 5.05), pointer 3 wide.
    const auto image = drawKnob(look, slider, 20, 20, 0.5f);

    // At half the radius of the zero-margin test the track is still 3 wide. Pixel 18 spans 8 to 9
    // from the middle.
    EXPECT_COLOUR(image, 18, 10, pal(kw::palette::accentDeep), 4);
    EXPECT_COLOUR(image, 1, 10, pal(kw::palette::accent), 4);
    // Pixels 16 and 3 span 6 to 7 from the middle, between the outline's 5.05 and the track's 7.
    // They touch the track's inner edge, so a trace of blending is allowed.
    EXPECT_COLOUR(image, 16, 10, untouched, 4);
    EXPECT_COLOUR(image, 3, 10, untouched, 10);
    // Pixel 14 spans 4 to 5, wholly within the outline; pixel 12 spans 2 to 3, on the body and
    // clear of the pointer.
    EXPECT_COLOUR(image, 14, 10, pal(kw::palette::edge), 16);
    EXPECT_COLOUR(image, 12, 10, pal(kw::palette::surface), 4);
    // The pointer spans x 8.5 … 11.5.
    EXPECT_COLOUR(image, 9, 10, pal(kw::palette::ink), 4);
    EXPECT_COLOUR(image, 10, 10, pal(kw::palette::ink), 4);
}

TEST(LookAndFeelVectorKnob, NoValueArcAtZero)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    slider.getProperties().set("kwKnobMargin", 0);
    // (8, 44) lies on the track right at its start angle, inside the round cap a value arc would have.
    EXPECT_COLOUR(drawKnob(look, slider, 40, 60, 0.0f), 8, 44, pal(kw::palette::accentDeep), 4);
    // The track's centre line starts at (20 − 18.5 · sin 2.5, 30 − 18.5 · cos 2.5) ≈ (8.9, 44.8),
    // in this very pixel. At 0.01 the arc sweeps only 0.05 radians, less than a pixel, yet it must
    // already show.
    EXPECT_COLOUR(drawKnob(look, slider, 40, 60, 0.01f), 8, 44, pal(kw::palette::accent), 4);
}

TEST(LookAndFeelVectorKnob, DisabledKnobChangesColoursWithoutACover)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    slider.getProperties().set("kwKnobMargin", 0);
    slider.setEnabled(false);
    const auto image = drawKnob(look, slider, 40, 60, 0.5f);

    // Same pixels as in the zero-margin test: track and arc take the disabled colours, while the
    // body keeps its plain surface colour.
    EXPECT_COLOUR(image, 38, 30, pal(kw::palette::edge), 4);
    EXPECT_COLOUR(image, 1, 30, pal(kw::palette::dimInk), 4);
    EXPECT_COLOUR(image, 32, 30, pal(kw::palette::surface), 4);
    EXPECT_COLOUR(image, 20, 55, untouched, 0);
}

TEST(LookAndFeelVectorKnob, DefaultMarginIsSix)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    // 52 × 52 with margin 6: area (6, 6, 40, 40), R = 20, the track reaches x = 46 on the right.
    const auto image = drawKnob(look, slider, 52, 52, 0.5f);
    // The middle is (26, 26), so the track spans x 43 to 46. No margin property is set, which is
    // what brings in the default.
    EXPECT_COLOUR(image, 44, 26, pal(kw::palette::accentDeep), 4);
    EXPECT_COLOUR(image, 47, 26, untouched, 0);
}

//==============================================================================
TEST(LookAndFeelArtKnob, StripFrameFollowsTheValueHalvesToEven)
{
    struct Case
    {
        const char* artName;
        float pos;
        int frame;
    };
    // The frame is pos · (count − 1), rounded. With 31 frames 0.25 gives 7.5, which goes to the
    // even 8; with two frames 0.5 gives 0.5, which goes to the even 0. Rounding halves up would
    // give 1 there, so that case tells the two rules apart.
    const Case cases[] = {{"knob", 0.0f, 0},   {"knob", 0.5f, 15},  {"knob", 1.0f, 30}, {"knob", 0.25f, 8},
                          {"knob2", 0.25f, 0}, {"knob2", 0.75f, 1}, {"knob2", 0.5f, 0}};

    kw::LookAndFeel look;
    look.art = &knobArt().set;

    for (const auto& c : cases)
    {
        juce::Slider slider;
        setMargin(slider, 0);
        slider.getProperties().set("kwKnobArt", c.artName);
        const auto image = drawKnob(look, slider, 40, 40, c.pos);
        EXPECT_EQ(knobFrameAt(image, 20, 20), c.frame) << c.artName << " at " << c.pos;
        // A strip fills the whole area, stretched.
        EXPECT_EQ(knobFrameAt(image, 1, 1), c.frame) << c.artName << " at " << c.pos;
    }
}

TEST(LookAndFeelArtKnob, DefaultArtNameIsKnob)
{
    kw::LookAndFeel look;
    look.art = &knobArt().set;
    juce::Slider slider;
    setMargin(slider, 0);
    // Frame 30 exists only in knob; knob2 stops at frame 1.
    EXPECT_EQ(knobFrameAt(drawKnob(look, slider, 40, 40, 1.0f), 20, 20), 30);
}

TEST(LookAndFeelArtKnob, ImageWithoutFrameCountTurnsInTheCentredSquare)
{
    kw::LookAndFeel look;
    look.art = &knobArt().set;
    juce::Slider slider;
    setMargin(slider, 0);
    slider.getProperties().set("kwKnobArt", "dial");

    // 40 × 60: square (0, 10, 40, 40). Angle 0 keeps red on top; angle pi turns it to the bottom.
    const auto upright = drawKnob(look, slider, 40, 60, 0.0f, 0.0f, juce::MathConstants<float>::pi);
    const auto turned = drawKnob(look, slider, 40, 60, 1.0f, 0.0f, juce::MathConstants<float>::pi);

    // The dial is scaled to y 10 … 50 and its colours meet at y = 30, so y 14 and y 45 lie well
    // inside either half.
    EXPECT_COLOUR(upright, 20, 14, juce::Colours::red, 4);
    EXPECT_COLOUR(upright, 20, 45, juce::Colours::blue, 4);
    EXPECT_COLOUR(turned, 20, 14, juce::Colours::blue, 4);
    EXPECT_COLOUR(turned, 20, 45, juce::Colours::red, 4);

    // Just above and below the square: a dial stretched over the whole box, as a strip is, would
    // colour these pixels.
    for (const auto& image : {upright, turned})
    {
        EXPECT_COLOUR(image, 20, 8, untouched, 0);
        EXPECT_COLOUR(image, 20, 51, untouched, 0);
    }
}

TEST(LookAndFeelArtKnob, DisabledArtGetsTheDarkCoverOverWhatWasDrawn)
{
    kw::LookAndFeel look;
    look.art = &knobArt().set;
    // The expected colours are blended in drawing order, art below and cover above.
    const auto cover = pal(kw::palette::background).withAlpha(0.55f);

    {
        juce::Slider slider; // margin 6: the strip fills (6, 6, 40, 40)
        slider.setEnabled(false);
        const auto image = drawKnob(look, slider, 52, 52, 0.5f);
        EXPECT_COLOUR(image, 26, 26, knobFrameColour(15).overlaidWith(cover), 3);
        // (7, 7) is near the strip's corner, so the cover has to reach as far as the strip; (3, 3)
        // is in the margin and gets neither.
        EXPECT_COLOUR(image, 7, 7, knobFrameColour(15).overlaidWith(cover), 3);
        EXPECT_COLOUR(image, 3, 3, untouched, 0);
    }
    {
        juce::Slider slider;
        setMargin(slider, 0);
        slider.getProperties().set("kwKnobArt", "dial");
        slider.setEnabled(false);
        // Position 0 leaves the dial upright. The check at (20, 8) shows that the cover stays
        // within the dial's square.
        const auto image = drawKnob(look, slider, 40, 60, 0.0f, 0.0f, 1.0f);
        EXPECT_COLOUR(image, 20, 14, juce::Colours::red.overlaidWith(cover), 3);
        EXPECT_COLOUR(image, 20, 45, juce::Colours::blue.overlaidWith(cover), 3);
        EXPECT_COLOUR(image, 20, 8, untouched, 0);
    }
}

TEST(LookAndFeelArtKnob, MissingLayerFallsBackToTheVectorKnob)
{
    kw::LookAndFeel look;
    look.art = &knobArt().set;
    juce::Slider slider;
    setMargin(slider, 0);
    slider.getProperties().set("kwKnobArt", "nothing");
    EXPECT_COLOUR(drawKnob(look, slider, 40, 60, 0.5f), 32, 30, pal(kw::palette::surface), 4);
}

//==============================================================================
namespace
{
juce::Image drawButton(kw::LookAndFeel& look, juce::Button& button, bool highlighted, bool down)
{
    auto image = kwtest::canvas(40, 20);
    juce::Graphics g(image);
    // Hot pink is none of the colours the tests expect, so a look that filled with the passed
    // colour would fail them.
    look.drawButtonBackground(g, button, juce::Colours::hotpink, highlighted, down);
    return image;
}
} // namespace

TEST(LookAndFeelButton, StripFrameChoice)
{
    struct Case
    {
        bool on, highlighted, down;
        int threeFrames, twoFrames;
    };
    // On or down gives frame 1 and wins over the highlight. The highlight alone gives frame 2, or
    // frame 0 when the strip has only two.
    const Case cases[] = {
        {false, false, false, 0, 0}, {false, true, false, 2, 0}, {false, false, true, 1, 1},
        {false, true, true, 1, 1},   {true, false, false, 1, 1}, {true, true, false, 1, 1},
    };

    for (int frames : {2, 3})
    {
        kw::LookAndFeel look;
        look.art = &buttonArt(frames).set;

        for (const auto& c : cases)
        {
            juce::TextButton button("b");
            // The drawing call passes no bounds, so the button's own size has to match the 40 × 20
            // canvas.
            button.setSize(40, 20);
            button.setToggleState(c.on, juce::dontSendNotification);
            const auto image = drawButton(look, button, c.highlighted, c.down);
            const auto expected = buttonFrames[frames == 3 ? c.threeFrames : c.twoFrames];
            const auto where =
                (juce::String(frames) + " frames, on " + juce::String((int) c.on) + " highlighted " +
                 juce::String((int) c.highlighted) + " down " + juce::String((int) c.down))
                    .toStdString();
            EXPECT_COLOUR(image, 20, 10, expected, 4) << where;
            EXPECT_COLOUR(image, 1, 1, expected, 4) << where; // inset by 1
            EXPECT_COLOUR(image, 0, 0, untouched, 0) << where;
            // The inset leaves x 1 … 38 and y 1 … 18 drawn, so this corner stays bare too.
            EXPECT_COLOUR(image, 39, 19, untouched, 0) << where;
        }
    }
}

TEST(LookAndFeelButton, VectorColours)
{
    struct Case
    {
        bool on, highlighted, down;
        juce::Colour fill;
    };
    const auto surface = pal(kw::palette::surface);
    // Down darkens the plain fill, not the highlighted one. On only swaps the base colour from
    // surface to accent.
    const Case cases[] = {
        {false, false, false, surface},
        {false, true, false, surface.brighter(0.08f)},
        {false, true, true, surface.darker(0.2f)},
        {true, false, false, pal(kw::palette::accent)},
        {true, false, true, pal(kw::palette::accent).darker(0.2f)},
    };

    kw::LookAndFeel look;
    for (const auto& c : cases)
    {
        juce::TextButton button("b");
        button.setSize(40, 20);
        button.setToggleState(c.on, juce::dontSendNotification);
        const auto image = drawButton(look, button, c.highlighted, c.down);
        EXPECT_COLOUR(image, 20, 10, c.fill, 2) << "on " << c.on << " highlighted " << c.highlighted;
    }
}

//==============================================================================
namespace
{
// Pixels of the toggle's art frame that something else was drawn over.
int pixelsOffFrame(kw::LookAndFeel& look, juce::ToggleButton& button, juce::Colour frame)
{
    auto image = kwtest::canvas(button.getWidth(), button.getHeight());
    {
        juce::Graphics g(image);
        look.drawToggleButton(g, button, false, false);
    }
    int off = 0;
    // Every pixel of the button is compared, so a result of 0 also means that the frame fills the
    // button to its edges.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            off += kwtest::distance(image.getPixelAt(x, y), frame) > 8 ? 1 : 0;
    return off;
}
} // namespace

TEST(LookAndFeelToggle, PanelFaceCarriesTheLabelSoArtTogglesShowNoText)
{
    juce::ToggleButton button("GO");
    button.setSize(80, 30);
    button.setToggleState(true, juce::dontSendNotification);

    kw::LookAndFeel look;
    look.art = &toggleArt(true).set;
    EXPECT_EQ(pixelsOffFrame(look, button, toggleFrames[1]), 0);

    // The same label over the same frame, now without a panel, must show: this proves that the
    // count above would have noticed text.
    look.art = &toggleArt(false).set;
    EXPECT_GT(pixelsOffFrame(look, button, toggleFrames[1]), 20);

    button.setToggleState(false, juce::dontSendNotification);
    look.art = &toggleArt(true).set;
    EXPECT_EQ(pixelsOffFrame(look, button, toggleFrames[0]), 0);
}

TEST(LookAndFeelToggle, VectorToggleDrawsTextInContrastToItsState)
{
    kw::LookAndFeel look;
    // Wide letters give enough fully covered pixels for the count below; thin strokes would be
    // mostly blended edges.
    juce::ToggleButton button("WWWW");
    button.setSize(80, 30);

    for (bool on : {false, true})
    {
        button.setToggleState(on, juce::dontSendNotification);
        auto image = kwtest::canvas(80, 30);
        {
            juce::Graphics g(image);
            look.drawToggleButton(g, button, false, false);
        }
        const auto text = pal(on ? kw::palette::background : kw::palette::ink);
        int textPixels = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                textPixels += kwtest::distance(image.getPixelAt(x, y), text) < 24 ? 1 : 0;
        EXPECT_GT(textPixels, 10) << "on " << on;
        // Near the left edge at mid height, on the fill and clear of the letters.
        EXPECT_COLOUR(image, 3, 15, pal(on ? kw::palette::accent : kw::palette::surface), 2);
    }
}

//==============================================================================
namespace
{
// Fixes the border at 4, so the list height in the combo test does not depend on the look's own
// border.
struct BorderFourLook : kw::LookAndFeel
{
    int getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options&) override { return 4; }
};

struct PlainEditor : juce::AudioProcessorEditor
{
    explicit PlainEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) {}
};
} // namespace

TEST(LookAndFeelMenus, ComboListThatFitsTheEditorIsNotScrolledToTheSelection)
{
    // 12 items of 20 pixels with a border of 4: 240 + 8 + 8 = 256, which fits when 256 ≤ height − 32.
    struct Case
    {
        int editorHeight;
        bool insideEditor;
        int mustBeVisible;
    };
    // 288 − 32 = 256 just fits and 287 misses by one pixel. An id of 0 means that no item has to
    // be visible. With no editor around the box there is no height to fit, so the selected id 5
    // stays.
    const Case cases[] = {{300, true, 0}, {288, true, 0}, {287, true, 5}, {300, false, 5}};

    for (const auto& c : cases)
    {
        kwtest::TestProcessor processor;
        PlainEditor editor(processor);
        editor.setSize(200, c.editorHeight);
        // Declared after the editor, so holder and box are destroyed before it and remove
        // themselves from their parents.
        juce::Component holder;
        juce::ComboBox box;
        for (int id = 1; id <= 12; ++id)
            box.addItem("item " + juce::String(id), id);
        box.setSelectedId(5, juce::dontSendNotification);
        holder.addAndMakeVisible(box);
        if (c.insideEditor)
            editor.addAndMakeVisible(holder);

        juce::Label label;
        label.setSize(100, 20);
        BorderFourLook look;
        const auto options = look.getOptionsForComboBoxPopupMenu(box, label);
        EXPECT_EQ(options.getItemThatMustBeVisible(), c.mustBeVisible) << "height " << c.editorHeight;
        EXPECT_EQ(options.getTargetComponent(), &box);
    }
}

TEST(LookAndFeelMenus, MenusOpenInsideTheEditor)
{
    kwtest::TestProcessor processor;
    PlainEditor editor(processor);
    juce::Component holder, inner, outside, parent;
    holder.addAndMakeVisible(inner);
    editor.addAndMakeVisible(holder);

    kw::LookAndFeel look;
    // Each with… call returns a changed copy, so this one stays without a target for the last
    // check.
    const juce::PopupMenu::Options none;
    EXPECT_EQ(look.getParentComponentForMenuOptions(none.withTargetComponent(&inner)), &editor);
    EXPECT_EQ(look.getParentComponentForMenuOptions(none.withTargetComponent(&editor)), &editor);
    // A parent that the caller has set wins over the editor around the target.
    EXPECT_EQ(
        look.getParentComponentForMenuOptions(none.withTargetComponent(&inner).withParentComponent(&parent)),
        &parent);
    EXPECT_EQ(look.getParentComponentForMenuOptions(none.withTargetComponent(&outside)), nullptr);
    EXPECT_EQ(look.getParentComponentForMenuOptions(none), nullptr);
}

TEST(LookAndFeelText, SliderTextBoxIsCentredInThePlainFont)
{
    kw::LookAndFeel look;
    juce::Slider slider;
    // The caller owns the label that is returned, so the unique_ptr deletes it.
    std::unique_ptr<juce::Label> box(look.createSliderTextBox(slider));
    EXPECT_FLOAT_EQ(box->getFont().getHeight(), 14.0f);
    EXPECT_EQ(box->getJustificationType(), juce::Justification(juce::Justification::centred));
}
