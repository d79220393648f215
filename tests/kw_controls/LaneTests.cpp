/*
 * Checks how the lane stores, reports and draws its value and marks, and that the developer
 * readout stays out of sight. The value test feeds one lane a sequence of inputs and watches a
 * RepaintSpy; the drawing tests render lanes whose sizes give known band edges and sample the
 * pixels on either side of them. Those coordinates rest on an inset of 0.22 times the height, so a
 * new inset means new numbers throughout.
 */
#include "ControlsTestSupport.h"

#include "kw/controls/DevReadout.h"
#include "kw/controls/Lane.h"
#include "kw/look/Palette.h"

#include <gtest/gtest.h>

using namespace kwtest;

namespace
{
const juce::Colour bar(kw::palette::accent);
const juce::Colour markColour(juce::Colours::lime);

bool isBar(const juce::Image& image, int x, int y)
{
    return near(image.getPixelAt(x, y), bar);
}

// Used only to show that a colour is absent, so the wide tolerance makes the check stricter:
// slightly blended traces count as well.
bool anyNear(const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near(image.getPixelAt(x, y), colour, 30))
                return true;
    return false;
}

// Walks the size of the first image only, so both must come from a component of the same size.
bool sameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace

TEST(Lane, ValueIsClampedAndSmallStepsAreIgnored)
{
    kw::Lane lane("Level");
    lane.setVisible(true);
    lane.setSize(200, 20);
    auto* spy = new RepaintSpy(lane);
    lane.setCachedComponentImage(spy);

    EXPECT_EQ(lane.getTitle(), "Level");
    EXPECT_EQ(lane.getDescription(), "");
    EXPECT_TRUE(intercepts(lane).first);
    EXPECT_FALSE(intercepts(lane).second);
    EXPECT_EQ(lane.barColour, bar);
    EXPECT_FALSE(lane.bipolar);

    // The rows run in order on one lane, and each new value is compared with the stored one, not
    // with the last one passed in. After 0.501 is ignored, 0.503 is still measured against 0.5 and
    // gets through.
    struct Step
    {
        float value;
        const char* spoken;
        float stored;
        bool repaints;
        const char* description;
    };
    const Step steps[] = {
        {0.5f, "", 0.5f, true, ""},
        {0.501f, "", 0.5f, false, ""},
        {0.503f, "", 0.503f, true, ""},
        // Spoken words always count, and set the reading.
        {0.5035f, "half", 0.5035f, true, "Level: half"},
        // No words leave the reading as it was.
        {0.7f, "", 0.7f, true, "Level: half"},
        {1.7f, "", 1.0f, true, "Level: half"},
        {-0.2f, "", 0.0f, true, "Level: half"},
        {-5.0f, "", 0.0f, false, "Level: half"},
        {std::numeric_limits<float>::quiet_NaN(), "", 0.0f, false, "Level: half"},
    };
    // For -5 the clamped value equals the stored 0, so nothing repaints; NaN likewise leaves 0 in
    // place.
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.value);
        const int before = spy->count;
        lane.setValue(s.value, s.spoken);
        EXPECT_FLOAT_EQ(lane.getValue(), s.stored);
        EXPECT_EQ(spy->count > before, s.repaints);
        EXPECT_EQ(lane.getDescription(), s.description);
    }

    // Marks outside 0..3 change nothing.
    int before = spy->count;
    lane.setMark(4, 0.5f, markColour);
    lane.setMark(-1, 0.5f, markColour);
    EXPECT_EQ(spy->count, before);
    // Index 3 is the last valid one. It shows that the spy does see marks, so the unchanged count
    // above means something.
    lane.setMark(3, 0.5f, markColour);
    EXPECT_GT(spy->count, before);

    // This deletes the spy, so its count must not be read from here on.
    lane.setCachedComponentImage(nullptr);
    auto handler = lane.createAccessibilityHandler();
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ(handler->getValueInterface(), nullptr);
}

TEST(Lane, BarGrowsFromTheLeftOrFromTheCentre)
{
    // 111 x 25: inset 5.5, band 5.5..105.5 wide 100, 5.5..19.5 high.
    kw::Lane lane("Level");
    lane.setSize(111, 25);

    lane.setValue(0.25f, {});
    auto image = render(lane);
    // The bar runs from 5.5 to 5.5 + 0.25 * 100 = 30.5. Pixel 30 is half covered, so 29 and 31 are
    // sampled instead; rows 5 and 19 are avoided for the same reason.
    EXPECT_TRUE(isBar(image, 6, 12));
    EXPECT_TRUE(isBar(image, 29, 12));
    EXPECT_FALSE(isBar(image, 31, 12));
    EXPECT_TRUE(isBar(image, 20, 6));
    EXPECT_TRUE(isBar(image, 20, 18));
    EXPECT_FALSE(isBar(image, 20, 4));
    EXPECT_FALSE(isBar(image, 20, 20));

    // Bipolar 0.25: from 25 % to the centre of the band, 30.5..55.5.
    lane.bipolar = true;
    image = render(lane);
    EXPECT_FALSE(isBar(image, 29, 12));
    EXPECT_TRUE(isBar(image, 31, 12));
    EXPECT_TRUE(isBar(image, 54, 12));
    EXPECT_FALSE(isBar(image, 56, 12));

    // Above one half the bar grows to the right, here from the centre at 55.5 to the band's end at
    // 105.5.
    lane.setValue(1.0f, {});
    image = render(lane);
    EXPECT_FALSE(isBar(image, 54, 12));
    EXPECT_TRUE(isBar(image, 56, 12));
    EXPECT_TRUE(isBar(image, 104, 12));

    // At exactly one half the bipolar bar has no width, so not even a sliver may appear.
    lane.setValue(0.5f, {});
    EXPECT_FALSE(anyNear(render(lane), bar));
}

TEST(Lane, MarksSpanTheFullHeightOverTheBar)
{
    // 200 x 20: inset 4.4, band 191.2 wide; a mark at 0.5 covers x 99..101.
    kw::Lane lane("Level");
    lane.setSize(200, 20);
    lane.setValue(1.0f, {});
    lane.setMark(0, 0.5f, markColour);
    lane.setMark(2, 1.5f, juce::Colours::blue); // clamped to the band's right end, 195.6

    auto image = render(lane);
    // The band starts only at y 4.4, so finding the mark in row 0 and row 19 shows that it ignores
    // the inset vertically.
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_TRUE(near(image.getPixelAt(99, y), markColour)) << y;
        EXPECT_TRUE(near(image.getPixelAt(100, y), markColour)) << y;
        EXPECT_FALSE(near(image.getPixelAt(98, y), markColour, 30)) << y;
        EXPECT_FALSE(near(image.getPixelAt(101, y), markColour, 30)) << y;
    }
    // The bar is full, so it reaches right up to the mark and would cover pixels 99 and 100 if it
    // were painted last.
    EXPECT_TRUE(isBar(image, 98, 10));
    // The clamped mark covers 194.6 to 196.6, so pixel 195 lies wholly inside it.
    EXPECT_TRUE(near(image.getPixelAt(195, 0), juce::Colours::blue, 4));

    lane.clearMarks();
    image = render(lane);
    EXPECT_FALSE(anyNear(image, markColour));
    EXPECT_FALSE(anyNear(image, juce::Colours::blue));
    // Clearing the marks leaves the value alone: the bar shows again where the mark was.
    EXPECT_TRUE(isBar(image, 100, 10));

    // Ignored indices draw nothing either.
    const auto before = render(lane);
    lane.setMark(4, 0.5f, markColour);
    lane.setMark(-1, 0.5f, markColour);
    EXPECT_TRUE(sameImage(before, render(lane)));
}

// At a height of 20 the inset is 4.4 on each side, 8.8 in all, which is more than the width of 8.
// No band is left, so even a full bar and a valid mark must vanish.
TEST(Lane, TooNarrowForItsInsetShowsOnlyTheBox)
{
    kw::Lane lane("Level");
    lane.setSize(8, 20);
    lane.setValue(1.0f, {});
    lane.setMark(0, 0.5f, markColour);

    auto image = render(lane);
    EXPECT_FALSE(anyNear(image, bar));
    EXPECT_FALSE(anyNear(image, markColour));
    EXPECT_TRUE(near(image.getPixelAt(4, 10), juce::Colour(0xff161413)));
}

TEST(DevReadout, NeverShowsNeverTakesClicksNeverSpeaks)
{
    juce::Component parent;
    parent.setSize(100, 100);
    // getComponentAt finds nothing in an invisible parent, so the last check depends on this.
    parent.setVisible(true);
    kw::DevReadout readout;
    // Unlike addAndMakeVisible, this leaves the child's visibility as it was, so the check below
    // sees the readout's own default.
    parent.addChildComponent(readout);
    readout.setBounds(10, 10, 50, 50);

    EXPECT_FALSE(readout.isVisible());
    EXPECT_FALSE(readout.isAccessible());
    EXPECT_EQ(readout.getAccessibilityHandler(), nullptr);

    // Even when asked to show, the readout must paint nothing. The parent paints nothing itself,
    // so any pixel that is not transparent would come from the readout.
    readout.setVisible(true);
    auto image = render(parent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
    // The point lies inside the readout's bounds, 10 to 60 on both axes, yet the hit must go to
    // the parent.
    EXPECT_EQ(parent.getComponentAt(30, 30), &parent);
}
