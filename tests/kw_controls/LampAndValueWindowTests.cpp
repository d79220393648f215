/*
 * Checks the lamp and the value window from three sides: what they report to assistive tools, when
 * they ask for a repaint, and which colours land on chosen pixels. State goes in through setState,
 * setText or setDimmed and is read back through getters, a RepaintSpy counter or a rendered image.
 * The drawing tests sample coordinates worked out from the component's size, so a changed
 * proportion in the drawing code needs new numbers here. The last suite also covers the lane,
 * whose box background follows the same art rules as the value window's.
 */
#include "ControlsTestSupport.h"

#include "kw/controls/Lamp.h"
#include "kw/controls/Lane.h"
#include "kw/controls/ValueWindow.h"
#include "kw/look/Palette.h"

#include <gtest/gtest.h>

using namespace kwtest;

namespace
{
const juce::Colour edge(kw::palette::edge), amber(kw::palette::amber), green(kw::palette::green),
    accent(kw::palette::accent), background(kw::palette::background), ink(kw::palette::ink),
    dimInk(kw::palette::dimInk);
// The fill both the value window and the lane paint when the art gives them neither a bezel nor a
// panel.
const juce::Colour boxFill(0xff161413);

// The forwarding reference lets the temporary returned by createAccessibilityHandler bind here and
// live through all the checks. A failing ASSERT_NE leaves only this helper, which is enough to
// keep the lines below from dereferencing null.
template <typename Handler> void expectStaticText(Handler&& handler, const juce::String& title)
{
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ(handler->getTitle(), title);
    EXPECT_EQ(handler->getValueInterface(), nullptr);
    EXPECT_EQ(handler->getTextInterface(), nullptr);
    EXPECT_FALSE(handler->getActions().contains(juce::AccessibilityActionType::press));
}
} // namespace

TEST(Lamp, ReadingAndRepaintOnlyOnChange)
{
    kw::Lamp lamp("Clip");
    // JUCE drops repaints of an invisible component before they reach its cached image, so without
    // this the spy would count nothing.
    lamp.setVisible(true);
    lamp.setSize(20, 20);
    auto* spy = new RepaintSpy(lamp);
    // The lamp takes ownership of the spy; the raw pointer stays only for reading its count.
    lamp.setCachedComponentImage(spy);

    EXPECT_EQ(lamp.getTitle(), "Clip");
    EXPECT_EQ(lamp.getName(), "");
    EXPECT_EQ(lamp.getDescription(), "Clip: off");
    EXPECT_FALSE(intercepts(lamp).first);
    EXPECT_FALSE(intercepts(lamp).second);

    // The rows run in order on one lamp, so whether a row repaints depends on the state and words
    // the row above left behind.
    struct Step
    {
        int state;
        const char* spoken;
        const char* description;
        bool repaints;
    };
    const Step steps[] = {
        {0, "", "Clip: off", false},
        // Lit with no words still reads "off": the reading is the owner's, not the state's.
        {2, "", "Clip: off", true},
        {2, "", "Clip: off", false},
        {2, "hot", "Clip: hot", true},
        {2, "hot", "Clip: hot", false},
        {5, "hot", "Clip: hot", true},
        {0, "", "Clip: off", true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(juce::String(s.state) + " " + s.spoken);
        // Only a rise in the count is tested, so a change may invalidate the lamp more than once.
        const int before = spy->count;
        lamp.setState(s.state, s.spoken);
        // The state comes back as it was given, even 5, which is drawn in the same colour as 3.
        EXPECT_EQ(lamp.getState(), s.state);
        EXPECT_EQ(lamp.getDescription(), s.description);
        EXPECT_EQ(spy->count > before, s.repaints);
    }

    // This deletes the spy, so it must come after the last use of its count.
    lamp.setCachedComponentImage(nullptr);
    expectStaticText(lamp.createAccessibilityHandler(), "Clip");
}

namespace
{
// Expected radii at the render scale. For the 40 x 20 lamp the body radius is 15.2 / 2 = 7.6,
// times 5 gives 38; the rim of 1.2 straddles that edge, so it ends at 7.6 + 0.6 = 8.2, or 41; the
// halo ends at 10.4, or 52.
struct LampGeometry
{
    int width, height;
    float scale;
    juce::Point<int> centre;                // in rendered pixels
    float bodyRadius, rimOuter, haloRadius; // rendered pixels
    float rimSample;                        // a distance inside this rim, outside a thinner one
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the same namespace as
// the struct; otherwise a failing case is printed as raw bytes.
void PrintTo(const LampGeometry& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class LampDrawn : public ::testing::TestWithParam<LampGeometry>
{
};

juce::Colour pixelAt(const juce::Image& image, juce::Point<int> centre, float distance)
{
    // The pixel whose centre lies at that distance right of the centre.
    return image.getPixelAt(centre.x + juce::roundToInt(distance - 0.5f), centre.y);
}
} // namespace

TEST_P(LampDrawn, BodyRimAndHaloGeometry)
{
    const auto& c = GetParam();
    kw::Lamp lamp("Clip");
    lamp.setSize(c.width, c.height);

    auto off = render(lamp, c.scale);
    EXPECT_TRUE(near(off.getPixelAt(c.centre.x, c.centre.y), edge));
    // The rim reaches as far inward from the body's edge as outward, so its inner edge is 2 * 38 -
    // 41 = 35; two pixels further in, only the body shows.
    EXPECT_TRUE(near(pixelAt(off, c.centre, 2.0f * c.bodyRadius - c.rimOuter - 2.0f), edge));
    // Outside the body only the rim covers: the dark colour at 60 %.
    EXPECT_TRUE(near(pixelAt(off, c.centre, c.rimSample), background.withAlpha(0.6f), 6));
    EXPECT_EQ(pixelAt(off, c.centre, c.rimOuter + 1.5f).getAlpha(), 0);

    // Only 1 and 2 have colours of their own; the other nonzero states tried here, negative
    // included, take the accent.
    const std::pair<int, juce::Colour> lit[] = {
        {1, amber}, {2, green}, {3, accent}, {5, accent}, {-1, accent}};
    for (const auto& [state, colour] : lit)
    {
        SCOPED_TRACE(state);
        lamp.setState(state, {});
        auto image = render(lamp, c.scale);
        EXPECT_TRUE(near(image.getPixelAt(c.centre.x, c.centre.y), colour));
        // The halo: the colour at a quarter, reaching 0.14 m beyond the body.
        const auto halo = pixelAt(image, c.centre, (c.rimOuter + c.haloRadius) / 2.0f);
        // A quarter of 255 is 63.75. The sample lies midway between rim and halo edge, at 46.5 in
        // both cases, where nothing else is drawn.
        EXPECT_NEAR(halo.getAlpha(), 64, 3);
        // Dropping the alpha leaves the bare colour to compare. At a quarter alpha one step of
        // premultiplied rounding grows to about four, hence the wider tolerance.
        EXPECT_TRUE(near(halo.withAlpha(1.0f), colour, 6));
        EXPECT_EQ(pixelAt(image, c.centre, c.haloRadius + 1.5f).getAlpha(), 0);
    }
}

// In the second case the 1-pixel rim ends at 3.8 + 0.5 = 4.3, or 43 when drawn ten times larger. A
// rim of 0.6 would end at 41, so the sample at 41.5 tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, LampDrawn,
    ::testing::Values(
        // m = 20: body 15.2 across at (20, 10), rim 1.2, halo 20.8; drawn five times larger.
        LampGeometry{40, 20, 5.0f, {100, 50}, 38.0f, 41.0f, 52.0f, 40.5f},
        // m = 10: a rim of 0.6 would be thinner than the 1-pixel floor.
        LampGeometry{10, 10, 10.0f, {50, 50}, 38.0f, 43.0f, 52.0f, 41.5f}));

// A state outside 0 to 3 counts as 3, and the result is then held to the last frame: state 3 shows
// frame 3 of four, but frame 2 of three.
TEST(Lamp, ArtFrameFollowsTheStateAndTheLayoutsCount)
{
    const std::vector<juce::Colour> frames{juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                           juce::Colours::yellow};
    struct Case
    {
        const char* document;
        int frameCount;
        int state;
        int frame;
    };
    const Case cases[] = {
        {nullptr, 3, 0, 0},
        {nullptr, 3, 1, 1},
        {nullptr, 3, 5, 2}, // drawn as state 3, the last of three frames
        {nullptr, 3, -1, 2},
        {"{\"frames\": {\"lamp\": 4}}", 4, 3, 3},
        {"{\"frames\": {\"lamp\": 2}}", 2, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.frameCount) + " frames, state " + juce::String(c.state));
        TestArt artTable;
        // The strip gets exactly as many cells as the case counts, so each frame is one solid
        // colour and the middle pixel identifies it.
        artTable.addStrip("lamp", std::vector<juce::Colour>(frames.begin(), frames.begin() + c.frameCount));
        if (c.document != nullptr)
            artTable.addDocument("art", c.document);

        kw::Lamp lamp("Clip");
        // The lamp holds only a pointer to the art, so artTable is declared first and is destroyed
        // after it.
        lamp.art = &artTable.build();
        lamp.setSize(16, 16);
        lamp.setState(c.state, {});
        EXPECT_TRUE(near(render(lamp).getPixelAt(8, 8), frames[(size_t) c.frame]));
    }
}

TEST(ValueWindow, TextReadingAndRepaintOnlyOnChange)
{
    kw::ValueWindow window("Level");
    window.setVisible(true);
    window.setSize(100, 50);
    auto* spy = new RepaintSpy(window);
    window.setCachedComponentImage(spy);

    EXPECT_EQ(window.getTitle(), "Level");
    EXPECT_EQ(window.getName(), "");
    // On its own the window takes the pointer, unlike the lamp; inside a knob this is switched
    // off.
    EXPECT_TRUE(intercepts(window).first);
    EXPECT_FALSE(intercepts(window).second);

    // As with the lamp, the rows build on each other. Spoken words replace the text in the
    // reading, and when they are empty the text itself is read, so the fourth row changes the
    // reading while the text stays the same.
    struct Step
    {
        const char* text;
        const char* spoken;
        const char* description;
        bool repaints;
    };
    const Step steps[] = {
        {"", "", "Level: ", false},
        {"-3.0", "minus three", "Level: minus three", true},
        {"-3.0", "minus three", "Level: minus three", false},
        {"-3.0", "", "Level: -3.0", true},
        {"-3.0", "", "Level: -3.0", false},
        {"-4.0", "", "Level: -4.0", true},
        {"", "", "Level: ", true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(juce::String(s.text) + " / " + s.spoken);
        const int before = spy->count;
        window.setText(s.text, s.spoken);
        EXPECT_EQ(window.getText(), s.text);
        EXPECT_EQ(window.getDescription(), s.description);
        EXPECT_EQ(spy->count > before, s.repaints);
    }

    // The window starts undimmed, so the first call changes nothing and must not repaint.
    int before = spy->count;
    window.setDimmed(false);
    EXPECT_EQ(spy->count, before);
    window.setDimmed(true);
    EXPECT_GT(spy->count, before);
    before = spy->count;
    window.setDimmed(true);
    EXPECT_EQ(spy->count, before);

    window.setCachedComponentImage(nullptr);
    expectStaticText(window.createAccessibilityHandler(), "Level");
}

TEST(ValueWindow, EmptyTextDrawsOnlyTheBox)
{
    kw::ValueWindow window("Level");
    window.setSize(100, 50);
    auto image = render(window);

    EXPECT_TRUE(near(image.getPixelAt(50, 25), boxFill));
    EXPECT_TRUE(near(image.getPixelAt(50, 0), edge, 8));
    EXPECT_TRUE(near(image.getPixelAt(0, 25), edge, 8));
    // Two pixels are left out on each side for the border. ASSERT stops at the first wrong pixel
    // instead of reporting thousands.
    for (int y = 2; y < 48; ++y)
        for (int x = 2; x < 98; ++x)
            ASSERT_TRUE(near(image.getPixelAt(x, y), boxFill)) << x << "," << y;
}

TEST(ValueWindow, GlyphsFillTheTextBand)
{
    // A sheet of 14 square cells in the fallback order; "0" is the first, drawn red.
    const int cells = 14;
    // The other cells are blue, so picking the wrong one fails just as a misplaced glyph does.
    juce::Image sheet(juce::Image::ARGB, cells * 10, 10, true);
    {
        // The inner scope ends the Graphics, and with it the drawing, before the sheet is handed
        // on.
        juce::Graphics g(sheet);
        g.setColour(juce::Colours::red);
        g.fillRect(0, 0, 10, 10);
        g.setColour(juce::Colours::blue);
        g.fillRect(10, 0, 10 * (cells - 1), 10);
    }
    TestArt artTable;
    artTable.addImage("glyphs", sheet);
    auto& art = artTable.build();

    kw::ValueWindow window("Level");
    window.art = &art;
    window.setSize(100, 50);
    window.setText("0", {});
    auto image = render(window);

    // Band 6, 9.5, 88 x 31; one cell 31 wide, centred: 34.5 to 65.5.
    auto isGlyph = [&](int x, int y) { return near(image.getPixelAt(x, y), juce::Colours::red, 6); };
    // The glyph covers y 9.5 to 40.5, so rows 9 and 40 are half covered and blended. The samples
    // avoid them, as they avoid columns 34 and 65.
    EXPECT_TRUE(isGlyph(50, 10));
    EXPECT_TRUE(isGlyph(50, 39));
    EXPECT_FALSE(isGlyph(50, 8));
    EXPECT_FALSE(isGlyph(50, 41));
    EXPECT_TRUE(isGlyph(35, 25));
    EXPECT_TRUE(isGlyph(64, 25));
    EXPECT_FALSE(isGlyph(33, 25));
    EXPECT_FALSE(isGlyph(66, 25));
}

TEST(ValueWindow, FontTextStaysInTheBandAndDims)
{
    kw::ValueWindow window("Level");
    window.setSize(100, 50);
    window.setText("88", {});

    for (bool dimmed : {false, true})
    {
        SCOPED_TRACE(dimmed);
        window.setDimmed(dimmed);
        auto image = render(window);
        const auto colour = dimmed ? dimInk : ink;
        // Edges blend into the box; the strokes' cores carry the text colour itself.
        juce::Colour brightest = boxFill;
        int inked = 0;
        // The search for the brightest pixel includes the border, so it relies on the border being
        // darker than both text colours.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                if (p.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = p;
                if (p != boxFill && !near(p, boxFill, 2) && x > 1 && x < 98 && y > 1 && y < 48)
                {
                    ++inked;
                    // The half moves the test to the pixel's centre: row 9 sits at 9.5 and still
                    // counts as inside, row 40 at 40.5 does not.
                    EXPECT_TRUE(juce::Rectangle<float>(6.0f, 9.5f, 88.0f, 31.0f).contains(x + 0.5f, y + 0.5f))
                        << x << "," << y;
                }
            }
        EXPECT_TRUE(near(brightest, colour, 8)) << brightest.toDisplayString(true).toStdString();
        // Without this, a window that drew no text would pass the band check.
        EXPECT_GT(inked, 20);
    }
}

namespace
{
enum class Box
{
    valueWindow,
    lane
};

// With noArt the art pointer is null and the layer flags have no effect. An art set without either
// layer is a separate case, though both expect the drawn box.
struct BackgroundCase
{
    Box box;
    bool bezel, panel, noArt;
    juce::Colour centre;
};

void PrintTo(const BackgroundCase& c, std::ostream* os)
{
    *os << (c.box == Box::lane ? "lane" : "value window") << (c.noArt ? " no art" : "")
        << (c.bezel ? " bezel" : "") << (c.panel ? " panel" : "");
}

class BoxBackground : public ::testing::TestWithParam<BackgroundCase>
{
};
} // namespace

// A bezel wins even when a panel is present. A panel alone leaves the box unpainted, so the render
// stays transparent there.
TEST_P(BoxBackground, BezelDrawnBoxOrNothingOverAPanel)
{
    const auto& c = GetParam();
    TestArt artTable;
    if (c.bezel)
        artTable.addStrip("bezel", {juce::Colours::teal});
    if (c.panel)
        artTable.addStrip("panel", {juce::Colours::grey});
    auto* art = c.noArt ? nullptr : &artTable.build();

    std::unique_ptr<juce::Component> box;
    if (c.box == Box::valueWindow)
    {
        auto window = std::make_unique<kw::ValueWindow>("Level");
        // Set before the move, because juce::Component has no art member to reach through
        // afterwards.
        window->art = art;
        box = std::move(window);
    }
    else
    {
        auto lane = std::make_unique<kw::Lane>("Level");
        lane->art = art;
        box = std::move(lane);
    }
    box->setSize(100, 50);

    // Sample near a corner, clear of any bar.
    EXPECT_TRUE(near(render(*box).getPixelAt(10, 5), c.centre, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxBackground,
    ::testing::Values(BackgroundCase{Box::valueWindow, false, false, true, boxFill},
                      BackgroundCase{Box::valueWindow, false, false, false, boxFill},
                      BackgroundCase{Box::valueWindow, true, true, false, juce::Colours::teal},
                      BackgroundCase{Box::valueWindow, false, true, false, juce::Colours::transparentBlack},
                      BackgroundCase{Box::lane, false, false, true, boxFill},
                      BackgroundCase{Box::lane, true, false, false, juce::Colours::teal},
                      BackgroundCase{Box::lane, false, true, false, juce::Colours::transparentBlack}));
