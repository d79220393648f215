/*
 * Tests kw::ButtonGroup against the parameters of TestProcessor: how it lays out its buttons, what
 * it creates for each kind of parameter, and how values travel both ways. In one direction a value
 * set on the parameter or passed to showValue() changes which button is lit. In the other, real
 * pointer clicks go through a desktop window to the button, the parameter and the undo history.
 * The child order of the group is the value order, and the helpers rely on that to read a button
 * by its index.
 */
#include "ControlsTestSupport.h"

#include "kw/controls/ButtonGroup.h"

#include <gtest/gtest.h>

using namespace kwtest;

namespace
{
// The index must belong to an existing child that is an ArtButton, because the result of the cast
// is dereferenced without a test.
kw::ArtButton& buttonOf(kw::ButtonGroup& group, int i)
{
    return *dynamic_cast<kw::ArtButton*>(group.getChildComponent(i));
}

// Reads the toggle states in value order, so {false, true, false} means that the second value is
// shown. A group without buttons gives an empty list.
std::vector<bool> lit(kw::ButtonGroup& group)
{
    std::vector<bool> states;
    for (int i = 0; i < group.getNumChildComponents(); ++i)
        states.push_back(buttonOf(group, i).getToggleState());
    return states;
}

// Counts gestures and value changes that reach the parameter.
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWatch(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~ParameterWatch() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends) += 1; }

    juce::AudioProcessorParameter& parameter;
    int changes = 0, begins = 0, ends = 0;
};

// One layout case. The number of rectangles is also the expected number of buttons.
struct LayoutCase
{
    int width, height;
    bool vertical;
    std::vector<juce::Rectangle<int>> bounds;
};

// GoogleTest finds this by argument lookup and uses it to name the case in failure messages, where
// it would otherwise dump raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << (c.vertical ? " vertical" : "");
}

class ButtonGroupLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P(ButtonGroupLayout, SplitsTheLengthLastButtonTakingTheRest)
{
    const auto& c = GetParam();
    TestProcessor processor;
    kw::ButtonGroup group(processor.state, "mode", "Mode");
    // The size is set before the direction, so setVertical() has to lay the buttons out again by
    // itself for the vertical cases to pass.
    group.setSize(c.width, c.height);
    group.setVertical(c.vertical);

    ASSERT_EQ(group.getNumChildComponents(), (int) c.bounds.size());
    for (int i = 0; i < group.getNumChildComponents(); ++i)
        EXPECT_EQ(buttonOf(group, i).getBounds(), c.bounds[(size_t) i]) << i;
}

// The expected edges lie at i * length / 3, rounded down. A length of 100 is cut at 33 and 66,
// giving 33, 33 and 34; a length of 20 is cut at 6 and 13, giving 6, 7 and 7. Cases taller than
// wide are stacked even with the flag off, while the flag forces stacking on wide ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGroupLayout,
    ::testing::Values(LayoutCase{100, 20, false, {{0, 0, 33, 20}, {33, 0, 33, 20}, {66, 0, 34, 20}}},
                      LayoutCase{20, 100, false, {{0, 0, 20, 33}, {0, 33, 20, 33}, {0, 66, 20, 34}}},
                      // Square lies horizontally unless told otherwise.
                      LayoutCase{60, 60, false, {{0, 0, 20, 60}, {20, 0, 20, 60}, {40, 0, 20, 60}}},
                      LayoutCase{60, 60, true, {{0, 0, 60, 20}, {0, 20, 60, 20}, {0, 40, 60, 20}}},
                      LayoutCase{100, 20, true, {{0, 0, 100, 6}, {0, 6, 100, 7}, {0, 13, 100, 7}}},
                      LayoutCase{2, 20, false, {{0, 0, 2, 6}, {0, 6, 2, 7}, {0, 13, 2, 7}}}));

// The order in which the groups are constructed matters, because radio ids are handed out one
// after another: mode gets some id, bypass the next, and the second group on "mode" the one after
// that.
TEST(ButtonGroup, OneButtonPerValueWithRadioIdsEdgesAndReadings)
{
    TestProcessor processor;
    kw::ButtonGroup mode(processor.state, "mode", "Mode");
    kw::ButtonGroup bypass(processor.state, "bypass", "Bypass");
    kw::ButtonGroup missing(processor.state, "nope", "Nope");
    kw::ButtonGroup after(processor.state, "mode", "Mode again");

    EXPECT_EQ(mode.getTitle(), "Mode");
    EXPECT_EQ(mode.getDescription(), "Mode");
    EXPECT_TRUE(mode.isFocusContainer());
    EXPECT_FALSE(mode.isKeyboardFocusContainer());
    // The property holds the parameter's position in the processor, which follows the order of
    // testLayout(): gain 0, mode 1, bypass 2.
    EXPECT_EQ((int) mode.getProperties()["kwControlParameterIndex"], 1);
    EXPECT_EQ((int) bypass.getProperties()["kwControlParameterIndex"], 2);

    const char* names[] = {"Soft", "Hard", "Crush"};
    // Neighbouring buttons are joined, so the outer two are connected on one side and the middle
    // one on both.
    const int edges[] = {juce::Button::ConnectedOnRight,
                         juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                         juce::Button::ConnectedOnLeft};
    ASSERT_EQ(mode.getNumChildComponents(), 3);
    // Only the differences between ids are tested, since the first value depends on how many
    // groups were made earlier in the same run.
    const int id = buttonOf(mode, 0).getRadioGroupId();
    for (int i = 0; i < 3; ++i)
    {
        auto& b = buttonOf(mode, i);
        EXPECT_EQ(b.getButtonText(), names[i]);
        EXPECT_EQ(b.getTitle(), names[i]);
        EXPECT_EQ(b.getDescription(), juce::String("Mode: ") + names[i]);
        EXPECT_EQ(b.getRadioGroupId(), id);
        EXPECT_EQ(b.getConnectedEdgeFlags(), edges[i]);
        EXPECT_TRUE(b.getClickingTogglesState());
        EXPECT_TRUE(b.isVisible());
    }
    EXPECT_EQ(lit(mode), (std::vector<bool>{true, false, false}));

    ASSERT_EQ(bypass.getNumChildComponents(), 2);
    EXPECT_EQ(buttonOf(bypass, 0).getRadioGroupId(), id + 1);
    EXPECT_EQ(lit(bypass), (std::vector<bool>{true, false}));

    // A group without a parameter takes no id.
    EXPECT_EQ(missing.getNumChildComponents(), 0);
    EXPECT_FALSE(missing.getProperties().contains("kwControlParameterIndex"));
    // Runs the layout with no buttons to share the length among.
    missing.setSize(100, 20);
    EXPECT_EQ(buttonOf(after, 0).getRadioGroupId(), id + 2);

    mode.setGroupHelpText("Pick one");
    EXPECT_EQ(mode.getHelpText(), "Pick one");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttonOf(mode, i).getHelpText(), "Pick one");

    TestArt artTable;
    artTable.addStrip("button", {juce::Colours::red, juce::Colours::lime});
    auto& art = artTable.build();
    mode.setArt(&art);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttonOf(mode, i).art, &art);
}

TEST(ButtonGroup, ContinuousParameterGivesNoButtons)
{
    TestProcessor processor;
    kw::ButtonGroup group(processor.state, "gain", "Gain");
    group.setSize(100, 20);
    EXPECT_EQ(group.getNumChildComponents(), 0);
    EXPECT_EQ((int) group.getProperties()["kwControlParameterIndex"], 0);
    // Its attachment still listens, and finds nothing to light.
    auto& gain = *processor.state.getParameter("gain");
    // Sets the normalised value, so this is 50 on the 0 to 100 scale. Nothing is compared
    // afterwards; the call only has to return normally.
    gain.setValueNotifyingHost(0.5f);
}

TEST(ButtonGroup, ShowValueRoundsHalvesToEven)
{
    TestProcessor processor;
    kw::ButtonGroup group(processor.state, "mode", "Mode");

    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Values that
    // round outside 0 to 2, such as 3.0 or -0.6, leave every button dark. The cases share one
    // group, so 3.0 also shows that the button lit by 1.0 is switched off.
    const std::pair<float, std::vector<bool>> cases[] = {
        {1.5f, {false, false, true}},   {0.5f, {true, false, false}}, {0.49f, {true, false, false}},
        {2.5f, {false, false, true}},   {1.0f, {false, true, false}}, {3.0f, {false, false, false}},
        {-0.6f, {false, false, false}},
    };
    for (const auto& [value, expected] : cases)
    {
        SCOPED_TRACE(value);
        group.showValue(value);
        EXPECT_EQ(lit(group), expected);
    }

    // The parameter's own changes arrive through the attachment.
    auto& parameter = *processor.state.getParameter("mode");
    // For three choices, index 1 is 0.5 in normalised form.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(1.0f));
    EXPECT_EQ(lit(group), (std::vector<bool>{false, true, false}));
}

TEST(ButtonGroup, ClicksSetTheParameterAsOneUndoableGestureEach)
{
    if (!DesktopWindow::available())
        GTEST_SKIP() << "needs a display";

    TestProcessor processor;
    auto& parameter = *processor.state.getParameter("mode");
    auto group = std::make_unique<kw::ButtonGroup>(processor.state, "mode", "Mode");
    // At 300 pixels wide each button covers 100, so x = 50, 150 and 250 hit the middle of the
    // first, second and third.
    auto window = std::make_unique<DesktopWindow>(*group, juce::Rectangle<int>(60, 60, 300, 40));
    ParameterWatch watch(parameter);
    auto valueOf = [&] { return juce::roundToInt(parameter.convertFrom0to1(parameter.getValue())); };
    // The tree records parameter changes on its timer; copying the state flushes them.
    auto flush = [&] { processor.state.copyState(); };
    // Flushing before the history is cleared keeps any change still pending from the setup out of
    // the undo steps counted below.
    flush();
    processor.undo.clearUndoHistory();

    // The lit button stays lit and sends nothing.
    window->click({50.0f, 20.0f});
    flush();
    EXPECT_EQ(lit(*group), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(watch.changes, 0);
    EXPECT_EQ(watch.begins, 0);
    EXPECT_FALSE(processor.undo.canUndo());

    window->click({250.0f, 20.0f});
    // Needed after each click: the tree stores only the current value when it is flushed. With no
    // flush between the two clicks it could go from 0 straight to 1, and no undo step would lead
    // back to 2.
    flush();
    EXPECT_EQ(lit(*group), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(valueOf(), 2);
    EXPECT_EQ(watch.begins, 1);
    EXPECT_EQ(watch.ends, 1);
    EXPECT_EQ(watch.changes, 1);

    window->click({150.0f, 20.0f});
    flush();
    EXPECT_EQ(lit(*group), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(valueOf(), 1);
    EXPECT_EQ(watch.begins, 2);

    // Each click is its own step back.
    ASSERT_TRUE(processor.undo.undo());
    EXPECT_EQ(valueOf(), 2);
    EXPECT_EQ(lit(*group), (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(processor.undo.undo());
    EXPECT_EQ(valueOf(), 0);
    EXPECT_EQ(lit(*group), (std::vector<bool>{true, false, false}));

    // Once the group is gone the parameter's callbacks find nothing of it.
    window.reset();
    // The window has to go before the group, because its destructor still sends a pointer event to
    // the component and takes it off the desktop.
    group.reset();
    parameter.setValueNotifyingHost(parameter.convertTo0to1(2.0f));
    EXPECT_EQ(valueOf(), 2);
}
