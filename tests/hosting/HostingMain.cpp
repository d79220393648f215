#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

// This executable carries its own copy of JUCE (built with the hosting classes), so it has a
// main of its own: JUCE is started once, on this thread as the message thread.
//
// JUCE's LV2 host searches only the per-user and system folders. The run gets a home of its own
// whose ~/.lv2 holds just the freshly built bundle, so no installed copy can stand in for it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // A home per process: CTest runs the cases as parallel processes, and each removes its home at exit.
    // A name merely free when looked at could be taken by two of them, and the first to finish would
    // delete the bundle from under the other.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("wump-hosting-home-" + juce::String((int) getpid()));
    home.deleteRecursively(false);
    const auto lv2 = home.getChildFile(".lv2");
    lv2.createDirectory();
    juce::File(WUMP_LV2_BUNDLE).createSymbolicLink(lv2.getChildFile("Wump.lv2"), true);
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively(false);
    return result;
}
