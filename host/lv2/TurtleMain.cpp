// Writes the LV2 bundle's Turtle at build time:
//   wump_lv2_turtle <bundle folder> <binary file name> <licence URI>

#include "plugin/WumpProcessor.h"
#include "host/lv2/Lv2Turtle.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <bundle folder> <binary file name> <licence URI>\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    WumpProcessor processor;
    const Lv2Turtle turtle(processor, argv[2], argv[3]);
    if (!turtle.writeInto(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])))
    {
        std::fprintf(stderr, "%s: cannot write the Turtle into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
