#include "tools/render/RenderApp.h"

#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    // The processor's parameter tree and the picture's fonts want JUCE's message loop and GUI classes.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return RenderApp::run(args);
}
