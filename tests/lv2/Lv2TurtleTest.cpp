#include "plugin/WumpProcessor.h"
#include "host/lv2/Lv2Turtle.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
std::string printed(const juce::String& format, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, format.toRawUTF8(), (double) value);
    return text;
}
} // namespace

// Hosts print a control port's value through the port's render format with printf; the format
// written must make them print what the editor shows, or none be written.
TEST(Lv2Turtle, HostsPrintTheKnobAsThePluginDoes)
{
    WumpProcessor processor;
    auto* knob = processor.apvts.getParameter("wump");
    ASSERT_NE(knob, nullptr);
    const auto render = Lv2Turtle::renderFormat(*knob);
    EXPECT_EQ(render.toStdString(), "%g");
    for (const float value : {0.0f, 0.1f, 35.0f, 35.5f, 62.4f, 99.9f, 100.0f})
        EXPECT_EQ(printed(render, value), knob->getText(knob->convertTo0to1(value), 1024).toStdString())
            << value;
    EXPECT_TRUE(Lv2Turtle(processor, "Wump.so", "https://example.com/license")
                    .description()
                    .contains("units:render \"%g\""));

    using Attributes = juce::AudioParameterFloatAttributes;
    struct Case
    {
        const char* what;
        juce::NormalisableRange<float> range;
        Attributes attributes;
        const char* expected;
    };
    const Case cases[] = {
        {"the framework's own text, in hundredths, with a unit",
         {-24.0f, 24.0f, 0.01f},
         Attributes().withLabel("dB"),
         "%.2f dB"},
        {"a text no plain format makes",
         {0.0f, 100.0f, 1.0f},
         Attributes().withStringFromValueFunction([](float v, int) { return juce::String((int) v) + "%"; }),
         ""},
        // Agrees with "%g" and "%.0f" at both ends and at the default, not at 1.5.
        {"a text that truncates",
         {0.0f, 10.0f, 0.5f},
         Attributes().withStringFromValueFunction([](float v, int) { return juce::String((int) v); }),
         ""},
    };
    for (const auto& c : cases)
    {
        const juce::AudioParameterFloat parameter(juce::ParameterID{"p", 1}, "P", c.range, c.range.start,
                                                  c.attributes);
        EXPECT_EQ(Lv2Turtle::renderFormat(parameter).toStdString(), c.expected) << c.what;
    }
}
