/*
 * Makes the processor for the framework's plug-in wrapper, which then owns it.
 */
#include "plugin/ClientProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ClientProcessor();
}
