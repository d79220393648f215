#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Started once for the whole run: tearing JUCE down and up again inside one
    // process is not reliable.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
