#include "ControlsTestSupport.h"

#include "kw/art/LayoutDocuments.h"
#include "kw/controls/Knob.h"
#include "kw/look/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace kwtest;

namespace
{
// Children from back to front: slider, label, value window.
juce::Label& labelOf(kw::Knob& knob)
{
    return *dynamic_cast<juce::Label*>(knob.getChildComponent(1));
}

kw::ValueWindow& windowOf(kw::Knob& knob)
{
    return *dynamic_cast<kw::ValueWindow*>(knob.getChildComponent(2));
}

void hover(kw::Knob& knob)
{
    knob.mouseEnter(mouseEventOn(knob.slider, {10.0f, 10.0f}, {}));
}

// With no real pointer over the knob, an exit always counts as leaving it.
void leave(kw::Knob& knob)
{
    knob.mouseExit(mouseEventOn(knob.slider, {10.0f, 10.0f}, {}));
}

struct VisibilityCount : juce::ComponentListener
{
    explicit VisibilityCount(juce::Component& c) : component(c) { component.addComponentListener(this); }
    ~VisibilityCount() override { component.removeComponentListener(this); }
    void componentVisibilityChanged(juce::Component&) override { ++count; }

    juce::Component& component;
    int count = 0;
};

struct KnobWithArt : ::testing::Test
{
    TestProcessor processor;
    TestArt artTable;
    kw::ArtSet* art = nullptr;

    void SetUp() override
    {
        artTable.addStrip("knob", {juce::Colours::red, juce::Colours::blue});
        art = &artTable.build();
    }

    juce::RangedAudioParameter& gain() { return *processor.state.getParameter("gain"); }
};

struct LayoutCase
{
    int width, height;
    bool nameVisible;
    juce::Rectangle<int> label, slider, window;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << (c.nameVisible ? " named" : "");
}

class KnobLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P(KnobLayout, SplitsLabelSliderAndValueWindow)
{
    const auto& c = GetParam();
    TestProcessor processor;
    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setSize(c.width, c.height);
    knob.setNameVisible(c.nameVisible);

    EXPECT_EQ(labelOf(knob).isVisible(), c.nameVisible);
    if (c.nameVisible)
    {
        EXPECT_EQ(labelOf(knob).getBounds(), c.label);
    }
    EXPECT_EQ(knob.slider.getBounds(), c.slider);
    EXPECT_EQ(windowOf(knob).getBounds(), c.window);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobLayout,
                         ::testing::Values(
                             // Ten pixels high: the label takes all of it, the slider nothing.
                             LayoutCase{60, 10, true, {0, 0, 60, 10}, {0, 10, 60, 0}, {11, 10, 37, 0}},
                             LayoutCase{100, 118, true, {0, 0, 100, 18}, {0, 18, 100, 100}, {19, 78, 62, 24}},
                             // Without the name the window is placed against the full height.
                             LayoutCase{100, 118, false, {}, {0, 0, 100, 118}, {19, 71, 62, 28}}));

TEST(Knob, AttachedKnobTakesTheParameterAndTellsTheHostItsIndex)
{
    TestProcessor processor;
    kw::Knob gain(processor.state, "gain", "Gain");
    kw::Knob mode(processor.state, "mode", "Mode");

    EXPECT_EQ((int) gain.getProperties()["kwControlParameterIndex"], 0);
    EXPECT_EQ((int) mode.getProperties()["kwControlParameterIndex"], 1);
    EXPECT_DOUBLE_EQ(gain.slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(gain.slider.getMaximum(), 100.0);
    EXPECT_NEAR(gain.slider.getValue(), 35.0, 1e-4);
    EXPECT_TRUE(gain.slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR(gain.slider.getDoubleClickReturnValue(), 35.0, 1e-4);
    EXPECT_EQ(gain.slider.getTextFromValue(42.0), "42.0");
    EXPECT_EQ(gain.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(gain.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(gain.slider.isTextBoxEditable());
    EXPECT_EQ(gain.slider.getTextBoxWidth(), 72);
    EXPECT_EQ(gain.slider.getTextBoxHeight(), 18);
    EXPECT_EQ(gain.slider.getTitle(), "Gain");
    EXPECT_EQ(gain.slider.getDescription(), "Gain");
    EXPECT_EQ(labelOf(gain).getText(), "Gain");
    EXPECT_FALSE(intercepts(labelOf(gain)).first);
    EXPECT_EQ(windowOf(gain).getTitle(), "Gain");
    EXPECT_FALSE(windowOf(gain).isVisible());
    EXPECT_FALSE(intercepts(windowOf(gain)).first);

    // Host automation reaches the slider through the attachment.
    auto& parameter = *processor.state.getParameter("gain");
    parameter.setValueNotifyingHost(parameter.convertTo0to1(80.0f));
    EXPECT_NEAR(gain.slider.getValue(), 80.0, 1e-4);
}

TEST(Knob, UnknownParameterGivesAWorkingUnattachedKnob)
{
    TestProcessor processor;
    kw::Knob knob(processor.state, "nope", "Nope");
    knob.setSize(100, 118);

    EXPECT_FALSE(knob.getProperties().contains("kwControlParameterIndex"));
    EXPECT_DOUBLE_EQ(knob.slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(knob.slider.getMaximum(), 10.0);

    knob.slider.setValue(7.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 7.0);
    for (auto* p : processor.getParameters())
        EXPECT_EQ(p->getValue(), p->getDefaultValue());
}

TEST_F(KnobWithArt, ArtDropsTheValueBoxAndThePanelHidesTheName)
{
    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setSize(100, 118);

    knob.setArt(art, "knob");
    EXPECT_TRUE(knob.hasKnobArt());
    EXPECT_EQ(knob.slider.getProperties()["kwKnobArt"].toString(), "knob");
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE(labelOf(knob).isVisible());
    EXPECT_EQ(windowOf(knob).art, art);

    TestArt withPanel;
    withPanel.addStrip("knob", {juce::Colours::red});
    withPanel.addStrip("panel", {juce::Colours::grey});
    knob.setArt(&withPanel.build(), "knob");
    EXPECT_FALSE(labelOf(knob).isVisible());
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(0, 0, 100, 118));

    // A name the art set lacks is the plain look again.
    knob.setArt(art, "dial");
    EXPECT_FALSE(knob.hasKnobArt());
    EXPECT_TRUE(labelOf(knob).isVisible());
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(knob.slider.isTextBoxEditable());

    knob.setArt(nullptr, "knob");
    EXPECT_FALSE(knob.hasKnobArt());
}

namespace
{
struct SweepCase
{
    const char* knobJson; // the "knob" member of a layout document, or null for none
    float ownerStart, ownerEnd;
    float expectedStart, expectedEnd;
};

void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << (c.knobJson != nullptr ? c.knobJson : "no keys");
}

class KnobSweep : public ::testing::TestWithParam<SweepCase>
{
};

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float frameworkStart = 1.2f * pi;
constexpr float frameworkEnd = 2.8f * pi;
constexpr float degree = pi / 180.0f;
} // namespace

TEST_P(KnobSweep, TakesTheSweepFromTheLayout)
{
    const auto& c = GetParam();
    TestProcessor processor;
    TestArt artTable;
    artTable.addStrip("knob", {juce::Colours::red});
    if (c.knobJson != nullptr)
        artTable.addDocument("art", juce::String("{\"knob\": ") + c.knobJson + "}");
    auto& art = artTable.build();

    kw::Knob knob(processor.state, "gain", "Gain");
    knob.slider.setRotaryParameters(c.ownerStart, c.ownerEnd, false);
    knob.setArt(&art, "knob");

    const auto sweep = knob.slider.getRotaryParameters();
    EXPECT_NEAR(sweep.startAngleRadians, c.expectedStart, 1e-5);
    EXPECT_NEAR(sweep.endAngleRadians, c.expectedEnd, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnobSweep,
    ::testing::Values(
        // Seven o'clock to five o'clock through twelve: 210 to 510 degrees.
        SweepCase{"{\"startDegrees\": -150, \"endDegrees\": 150}", frameworkStart, frameworkEnd,
                  7.0f * pi / 6.0f, 17.0f * pi / 6.0f},
        // An end below the start collapses onto it: nothing to sweep, so the sweep stays.
        SweepCase{"{\"startDegrees\": 200, \"endDegrees\": 100}", frameworkStart, frameworkEnd,
                  frameworkStart, frameworkEnd},
        // Two turns below zero are lifted by 4 pi together.
        SweepCase{"{\"startDegrees\": -400, \"endDegrees\": -300}", frameworkStart, frameworkEnd,
                  320.0f * degree, 420.0f * degree},
        // One key alone is no sweep.
        SweepCase{"{\"startDegrees\": -150}", frameworkStart, frameworkEnd, frameworkStart, frameworkEnd},
        // Without keys the owner's sweep stays, lifted above zero.
        SweepCase{nullptr, -1.0f, 1.0f, 2.0f * pi - 1.0f, 2.0f * pi + 1.0f},
        // A sweep no number of turns could lift is left alone instead of looping for ever.
        SweepCase{"{\"startDegrees\": -1e30, \"endDegrees\": -1e29}", frameworkStart, frameworkEnd,
                  frameworkStart, frameworkEnd}));

TEST_F(KnobWithArt, PopupFollowsArtAndTheOwnersWish)
{
    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setSize(100, 118);

    // Plain knob: no window, whatever the owner wishes.
    hover(knob);
    EXPECT_FALSE(windowOf(knob).isVisible());
    knob.setValuePopupEnabled(true);
    hover(knob);
    EXPECT_FALSE(windowOf(knob).isVisible());

    // The wish was kept: knob art activates the window, shown on the next hover only.
    knob.setArt(art, "knob");
    EXPECT_FALSE(windowOf(knob).isVisible());
    hover(knob);
    EXPECT_TRUE(windowOf(knob).isVisible());
    EXPECT_EQ(windowOf(knob).getText(), "35.0");
    EXPECT_EQ(windowOf(knob).getDescription(), "Gain: 35.0");

    leave(knob);
    EXPECT_FALSE(windowOf(knob).isVisible());

    // Switching the window off hides it at once; a later setArt keeps it off.
    hover(knob);
    knob.setValuePopupEnabled(false);
    EXPECT_FALSE(windowOf(knob).isVisible());
    knob.setArt(art, "knob");
    hover(knob);
    EXPECT_FALSE(windowOf(knob).isVisible());

    // Back on, then art without the knob's layer hides it at once.
    knob.setValuePopupEnabled(true);
    hover(knob);
    EXPECT_TRUE(windowOf(knob).isVisible());
    knob.setArt(art, "dial");
    EXPECT_FALSE(windowOf(knob).isVisible());
    hover(knob);
    EXPECT_FALSE(windowOf(knob).isVisible());
}

TEST_F(KnobWithArt, ShownWindowFollowsEveryValueChange)
{
    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setSize(100, 118);
    knob.setArt(art, "knob");
    hover(knob);

    gain().setValueNotifyingHost(gain().convertTo0to1(80.0f));
    EXPECT_EQ(windowOf(knob).getText(), "80.0");

    knob.slider.setValue(12.3, juce::sendNotificationSync);
    EXPECT_EQ(windowOf(knob).getText(), "12.3");
    EXPECT_EQ(windowOf(knob).getDescription(), "Gain: 12.3");
    EXPECT_NEAR(gain().convertFrom0to1(gain().getValue()), 12.3f, 1e-3);
}

TEST_F(KnobWithArt, DragLeavingTheKnobKeepsTheWindowUntilRelease)
{
    if (!DesktopWindow::available())
        GTEST_SKIP() << "needs a display";

    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setArt(art, "knob");
    DesktopWindow window(knob, {60, 60, 100, 118});

    window.move({50.0f, 60.0f});
    ASSERT_TRUE(windowOf(knob).isVisible());

    // From the slider onto the label strip and back: still the knob, and no flicker.
    VisibilityCount flips(windowOf(knob));
    window.move({50.0f, 8.0f});
    window.move({50.0f, 60.0f});
    EXPECT_TRUE(windowOf(knob).isVisible());
    EXPECT_EQ(flips.count, 0);

    window.press({50.0f, 60.0f});
    window.drag({50.0f, 40.0f});
    window.drag({300.0f, 300.0f});
    EXPECT_TRUE(windowOf(knob).isVisible());
    EXPECT_GT(knob.slider.getValue(), 35.0);
    EXPECT_EQ(windowOf(knob).getText(), knob.slider.getTextFromValue(knob.slider.getValue()));

    window.release({300.0f, 300.0f});
    EXPECT_FALSE(windowOf(knob).isVisible());

    // Without a drag, leaving hides it at once.
    window.move({50.0f, 60.0f});
    EXPECT_TRUE(windowOf(knob).isVisible());
    window.move({300.0f, 300.0f});
    EXPECT_FALSE(windowOf(knob).isVisible());

    // The label lets the pointer through: entering over the name counts as entering the knob.
    window.move({50.0f, 8.0f});
    EXPECT_TRUE(windowOf(knob).isVisible());
}

TEST_F(KnobWithArt, DraggingTurnsAttachedAndUnattachedKnobs)
{
    if (!DesktopWindow::available())
        GTEST_SKIP() << "needs a display";

    for (const char* id : {"gain", "nope"})
    {
        SCOPED_TRACE(id);
        kw::Knob knob(processor.state, id, "Knob");
        knob.setNameVisible(false);
        DesktopWindow window(knob, {60, 60, 100, 100});
        const double before = knob.slider.getValue();

        window.press({50.0f, 40.0f});
        window.drag({50.0f, 20.0f});
        window.release({50.0f, 20.0f});

        EXPECT_GT(knob.slider.getValue(), before);
    }
    EXPECT_GT(gain().convertFrom0to1(gain().getValue()), 35.0f);
}

TEST(Knob, LookAndFeelDrawsTheNamedStripAndThePlainLook)
{
    TestProcessor processor;
    TestArt artTable;
    artTable.addStrip("dial", {juce::Colours::red, juce::Colours::blue});
    artTable.addDocument("art", "{\"frames\": {\"dial\": 2}}");
    auto& art = artTable.build();
    kw::LookAndFeel look;
    look.art = &art;

    kw::Knob knob(processor.state, "gain", "Gain");
    knob.setLookAndFeel(&look);
    knob.setSize(100, 118);

    // Plain: the vector knob over its value box, no strip.
    auto plain = render(knob);
    EXPECT_FALSE(near(plain.getPixelAt(50, 60), juce::Colours::red, 40));

    // The layer's name reaches the look-and-feel through the slider's property.
    knob.setArt(&art, "dial");
    EXPECT_TRUE(near(render(knob).getPixelAt(50, 68), juce::Colours::red));
    auto& gain = *processor.state.getParameter("gain");
    gain.setValueNotifyingHost(gain.convertTo0to1(80.0f));
    EXPECT_TRUE(near(render(knob).getPixelAt(50, 68), juce::Colours::blue));

    knob.setLookAndFeel(nullptr);
}
