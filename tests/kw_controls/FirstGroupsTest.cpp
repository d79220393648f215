// Its own executable: radio group ids come from a process-wide counter, so
// this must make the first button groups of the process.

#include "ControlsTestSupport.h"

#include "kw/controls/ButtonGroup.h"

#include <gtest/gtest.h>

TEST(ButtonGroupIds, FirstTwoGroupsOfTheProcess)
{
    kwtest::TestProcessor processor;
    kw::ButtonGroup first(processor.state, "mode", "Mode");
    kw::ButtonGroup second(processor.state, "bypass", "Bypass");

    for (int i = 0; i < first.getNumChildComponents(); ++i)
        EXPECT_EQ(dynamic_cast<juce::Button*>(first.getChildComponent(i))->getRadioGroupId(), 39680);
    for (int i = 0; i < second.getNumChildComponents(); ++i)
        EXPECT_EQ(dynamic_cast<juce::Button*>(second.getChildComponent(i))->getRadioGroupId(), 39681);
    EXPECT_EQ(first.getNumChildComponents(), 3);
    EXPECT_EQ(second.getNumChildComponents(), 2);
}
