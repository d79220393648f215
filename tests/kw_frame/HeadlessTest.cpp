#include <gtest/gtest.h>

#include "tests/kw_frame/TestArt.h"
#include "tests/kw_frame/TestEditor.h"

#include <cstdlib>

namespace
{
// Runs before main() starts JUCE, so that this process has no display at all,
// like the LV2 build step that writes the plug-in's manifest.
const bool displayRemoved = []
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();
} // namespace

TEST(EditorBaseHeadless, FirstSizeWithoutAnyDisplayIsOneAndAHalfTimesTheDesign)
{
    ASSERT_TRUE(displayRemoved);
    ASSERT_TRUE(juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    auto& table = kwtest::ArtTable::create();
    table.png("logo1x_png", kwtest::solid(8, 8, juce::Colours::red));

    kwtest::TestProcessor processor;
    kwtest::TestEditor editor(processor, table.source());
    editor.initialiseSize();

    EXPECT_EQ(editor.getWidth(), 840);
    EXPECT_EQ(editor.getHeight(), 630);

    auto image = kwtest::canvas(840, 630);
    juce::Graphics g(image);
    editor.paintEntireComponent(g, true);
}
