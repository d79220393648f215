/*
 * Drives the two art-backed controls with synthetic mouse events and by painting them into images,
 * then checks state or pixel colours. Each art strip gives every frame its own flat colour, so one
 * sampled pixel tells which frame was drawn. The tests build a strip table, hand its art to the
 * control, set selection or toggle state without notification, and then click or render. Cases
 * without a usable strip check the fallback to ordinary JUCE drawing.
 */
#include "ControlsTestSupport.h"

#include "kw/controls/ArtButton.h"
#include "kw/controls/Selector.h"
#include "kw/look/Palette.h"

#include <gtest/gtest.h>

using namespace kwtest;

namespace
{
// The position in this list is the frame number, so an expected frame converts straight to an
// expected colour. Its six entries also limit the strip length a case may ask for, because the
// strips are copied from its beginning without a bounds check.
const std::vector<juce::Colour> frameColours{juce::Colours::red,     juce::Colours::lime,
                                             juce::Colours::blue,    juce::Colours::cyan,
                                             juce::Colours::magenta, juce::Colours::yellow};

// Ids start at 1 because a juce::ComboBox reserves id 0 for "nothing selected". With three items
// this gives A, B, C under ids 1, 2, 3, and with zero items the box stays empty.
void fill(kw::Selector& selector, int items)
{
    for (int i = 0; i < items; ++i)
        selector.addItem(juce::String::charToString((juce::juce_wchar)('A' + i)), i + 1);
}
} // namespace

TEST(Selector, CycleStepsAndWrapsAndRefusesRightClicks)
{
    kw::Selector selector("Range", kw::Selector::cycle);
    selector.setSize(60, 24);
    fill(selector, 3);
    // Starting on the last of three items makes the very first click exercise the wrap from index
    // 2 to 0. The silent notification type keeps this setup out of the change count.
    selector.setSelectedItemIndex(2, juce::dontSendNotification);
    int changes = 0;
    selector.onChange = [&] { ++changes; };

    EXPECT_EQ(selector.getTitle(), "Range");
    EXPECT_EQ(selector.getDescription(), "Range");
    EXPECT_EQ(selector.getName(), "");

    selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}));
    EXPECT_EQ(selector.getSelectedItemIndex(), 0);
    EXPECT_EQ(changes, 1); // synchronously
    EXPECT_FALSE(selector.isPopupActive());

    selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}));
    EXPECT_EQ(selector.getSelectedItemIndex(), 1);

    // A right click must neither step nor notify, so the index stays at 1 and the count stays at
    // the 2 left by the two left clicks.
    selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(selector.getSelectedItemIndex(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(selector.isPopupActive());

    // Nothing selected steps to the first item.
    selector.setSelectedItemIndex(-1, juce::dontSendNotification);
    selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}));
    EXPECT_EQ(selector.getSelectedItemIndex(), 0);

    // A disabled switch does not move (the framework still hands it the click).
    selector.setEnabled(false);
    selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}));
    EXPECT_EQ(selector.getSelectedItemIndex(), 0);
    EXPECT_FALSE(selector.isPopupActive());
}

TEST(Selector, PopupListAndEmptyCycleOpenTheList)
{
    struct Case
    {
        int mode;
        int items;
    };
    // Three ways to reach the list: the list mode itself, a cycle with nothing to step through,
    // and the value 7, which is cast to the mode type to show that an unlisted mode acts like the
    // list.
    for (const auto& c : {Case{kw::Selector::popupList, 3}, Case{kw::Selector::cycle, 0}, Case{7, 3}})
    {
        SCOPED_TRACE(juce::String(c.mode) + " with " + juce::String(c.items));
        kw::Selector selector("Range", (kw::Selector::Mode) c.mode);
        selector.setSize(60, 24);
        fill(selector, c.items);
        // Filling a combo box selects nothing, so this is -1 in each case, and opening the list
        // has to leave it so.
        const int before = selector.getSelectedItemIndex();

        // The right click goes first, while no list is open, so that a popup opened by it could
        // not be mistaken for one opened by the left click.
        selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}, juce::ModifierKeys::rightButtonModifier));
        EXPECT_FALSE(selector.isPopupActive());

        selector.mouseDown(mouseEventOn(selector, {30.0f, 12.0f}));
        EXPECT_TRUE(selector.isPopupActive());
        EXPECT_EQ(selector.getSelectedItemIndex(), before);
        // Closes the list before the selector goes out of scope, so that no open menu carries over
        // into the next case.
        selector.hidePopup();
    }
}

TEST(Selector, DrawsTheFrameOfTheSelectedItem)
{
    struct Case
    {
        int items;
        int layoutFrames; // 0: no key, one frame per item
        int selected;
        int frame;
    };
    // With 5 items on 3 frames, index 4 shows frame 2, the last one, where wrapping round would
    // give 1. No selection (-1) shows frame 0, with or without items.
    const Case cases[] = {
        {5, 3, 4, 2}, {5, 3, 1, 1}, {4, 0, 2, 2}, {4, 0, 3, 3}, {3, 0, -1, 0}, {0, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.items) + " items, frames " + juce::String(c.layoutFrames) +
                     ", selected " + juce::String(c.selected));
        // An empty selector still needs one image to draw, hence the minimum of 1. For {5, 3, ...}
        // the strip has 3 images, for {4, 0, ...} it has 4.
        const int strip = c.layoutFrames > 0 ? c.layoutFrames : juce::jmax(1, c.items);
        TestArt artTable;
        artTable.addStrip("range",
                          std::vector<juce::Colour>(frameColours.begin(), frameColours.begin() + strip));
        if (c.layoutFrames > 0)
            artTable.addDocument("art", "{\"frames\": {\"range\": " + juce::String(c.layoutFrames) + "}}");
        auto& art = artTable.build();

        kw::Selector selector("Range", kw::Selector::popupList);
        selector.setSize(60, 24);
        fill(selector, c.items);
        selector.setSelectedItemIndex(c.selected, juce::dontSendNotification);
        selector.setArt(&art, "range");
        ASSERT_TRUE(selector.hasArt());

        auto image = render(selector);
        // The centre is where the item's text would sit, so a match there also shows that no text
        // covers the frame. The second point shows that the frame reaches out towards the corner.
        EXPECT_TRUE(near(image.getPixelAt(30, 12), frameColours[(size_t) c.frame]));
        EXPECT_TRUE(near(image.getPixelAt(5, 5), frameColours[(size_t) c.frame]));
    }
}

TEST(Selector, TextIsHiddenOnlyOverArt)
{
    TestArt artTable;
    artTable.addStrip("selector", {juce::Colours::red, juce::Colours::lime, juce::Colours::blue});
    auto& art = artTable.build();

    kw::Selector selector("Range", kw::Selector::popupList);
    selector.setSize(60, 24);
    fill(selector, 2);
    selector.setSelectedItemIndex(1, juce::dontSendNotification);

    selector.setArt(&art, "selector");
    EXPECT_TRUE(selector.hasArt());
    EXPECT_EQ(selector.findColour(juce::ComboBox::textColourId), juce::Colour(0x00000000u));

    // The table holds no strip called "range", so switching to that name has to drop the art and
    // bring the visible text colour back.
    selector.setArt(&art, "range");
    EXPECT_FALSE(selector.hasArt());
    EXPECT_EQ(selector.findColour(juce::ComboBox::textColourId), juce::Colour(kw::palette::ink));
    // The framework's box, not a frame.
    const auto p = render(selector).getPixelAt(5, 12);
    EXPECT_FALSE(near(p, juce::Colours::red, 40) || near(p, juce::Colours::lime, 40));

    selector.setArt(nullptr, "selector");
    EXPECT_FALSE(selector.hasArt());
}

namespace
{
struct ButtonFrameCase
{
    int stripFrames;
    bool highlighted, down, toggled;
    int frame;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be reported as raw bytes.
void PrintTo(const ButtonFrameCase& c, std::ostream* os)
{
    *os << c.stripFrames << " frames" << (c.highlighted ? " hovered" : "") << (c.down ? " down" : "")
        << (c.toggled ? " on" : "");
}

class ArtButtonFrame : public ::testing::TestWithParam<ButtonFrameCase>
{
};
} // namespace

TEST_P(ArtButtonFrame, PicksUpDownAndHoverFrames)
{
    const auto& c = GetParam();
    TestArt artTable;
    artTable.addStrip("button",
                      std::vector<juce::Colour>(frameColours.begin(), frameColours.begin() + c.stripFrames));
    // The two-frame cases run without a layout entry, so they show what the button does when no
    // frame count is given.
    if (c.stripFrames != 2)
        artTable.addDocument("art", "{\"frames\": {\"button\": " + juce::String(c.stripFrames) + "}}");

    kw::ArtButton button("Go");
    // The button keeps a plain pointer. The table is declared before it and therefore outlives it.
    button.art = &artTable.build();
    button.setSize(40, 20);
    button.setToggleState(c.toggled, juce::dontSendNotification);

    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        // Calling the paint method directly lets hover and down be passed as arguments, with no
        // real mouse. The toggle state has no argument and is set on the button beforehand.
        button.paintButton(g, c.highlighted, c.down);
    }
    // A corner, clear of the text band.
    EXPECT_TRUE(near(image.getPixelAt(2, 2), frameColours[(size_t) c.frame]));
}

// Down or toggled on selects frame 1 and wins over hovering, as in {3, true, true, false, 1}.
// Hovering alone selects frame 2, which needs a third frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtButtonFrame,
    ::testing::Values(ButtonFrameCase{3, true, false, false, 2}, ButtonFrameCase{3, true, false, true, 1},
                      ButtonFrameCase{3, true, true, false, 1}, ButtonFrameCase{3, false, true, false, 1},
                      ButtonFrameCase{3, false, false, false, 0}, ButtonFrameCase{3, false, false, true, 1},
                      // Two frames: hovering changes nothing.
                      ButtonFrameCase{2, true, false, false, 0}, ButtonFrameCase{2, false, true, false, 1},
                      ButtonFrameCase{2, true, false, true, 1}));

TEST(ArtButton, WordsFrameIsClampedToTheStrip)
{
    TestArt artTable;
    artTable.addStrip("button", {juce::Colours::red, juce::Colours::lime});
    artTable.addStrip("words", {juce::Colours::blue, juce::Colours::cyan, juce::Colours::magenta});

    kw::ArtButton button("Go");
    button.art = &artTable.build();
    button.setSize(40, 20);
    EXPECT_EQ(button.getName(), "Go");
    EXPECT_EQ(button.getButtonText(), "Go");
    EXPECT_EQ(button.getTitle(), "Go");
    EXPECT_EQ(button.getDescription(), "Go");

    button.setWords(1, 3);
    EXPECT_TRUE(near(render(button).getPixelAt(20, 10), juce::Colours::cyan));
    // Index 4 lies past the last of three frames, so it is held at 2, which is magenta. Wrapping
    // round would give 1, the cyan already seen above.
    button.setWords(4, 3);
    EXPECT_TRUE(near(render(button).getPixelAt(20, 10), juce::Colours::magenta));
}

TEST(ArtButton, TextIsDarkOnlyWhenToggledOn)
{
    TestArt artTable;
    artTable.addStrip("button", {juce::Colours::blue, juce::Colours::lime});
    auto& art = artTable.build();
    const juce::Colour ink(kw::palette::ink), dark(kw::palette::background);

    struct Case
    {
        bool toggled, down;
        juce::Colour text, notText;
    };
    // The last case is the telling one: a held button shows the same frame as a toggled one but
    // keeps the light text, so the text colour follows the toggle state and not the frame.
    for (const auto& c :
         {Case{false, false, ink, dark}, Case{true, false, dark, ink}, Case{false, true, ink, dark}})
    {
        SCOPED_TRACE(juce::String((int) c.toggled) + (c.down ? " down" : ""));
        kw::ArtButton button("HI");
        button.art = &art;
        button.setSize(200, 100);
        button.setToggleState(c.toggled, juce::dontSendNotification);

        juce::Image image(juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g(image);
            button.paintButton(g, false, c.down);
        }
        int text = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                // A fatal check leaves the test at the first bad pixel instead of reporting up to
                // 20000 of them. The tolerance is tight so that blended glyph edges do not count
                // as either text colour.
                ASSERT_FALSE(near(p, c.notText, 6)) << x << "," << y;
                if (near(p, c.text, 6))
                {
                    ++text;
                    // The band 20, 30, 160 x 40.
                    EXPECT_TRUE(x >= 20 && x < 180 && y >= 30 && y < 70) << x << "," << y;
                }
            }
        // Without a minimum, a button that drew no text at all would pass the loop above.
        EXPECT_GT(text, 30);
    }
}

TEST(ArtButton, WithoutTheButtonStripItIsATextButton)
{
    TestArt artTable;
    artTable.addStrip("words", {juce::Colours::blue});
    kw::ArtButton button("Go");
    button.art = &artTable.build();
    // Frame 0 of 1 is a valid choice, so blue would appear if the words were drawn without the
    // button strip beneath them.
    button.setWords(0, 1);
    button.setSize(40, 20);

    // The look-and-feel's button, never the words strip.
    EXPECT_FALSE(near(render(button).getPixelAt(20, 10), juce::Colours::blue, 40));
}
