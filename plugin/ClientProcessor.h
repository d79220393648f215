#pragma once

#include "plugin/WumpProcessor.h"

// WumpProcessor as the framework's plug-in clients create it, with what one host interface needs
// beyond the processor. A VST3 host that keeps the latency it has read (the framework's own hosting
// does) reads it again only when it prepares or is told that it changed, and would show 0 until the
// first prepare: it is told as soon as it can listen.
class ClientProcessor final : public WumpProcessor, public juce::VST3ClientExtensions
{
public:
    void setIComponentHandler(Steinberg::FUnknown* handler) override;
};
