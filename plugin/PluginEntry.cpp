#include "plugin/WumpProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WumpProcessor();
}
