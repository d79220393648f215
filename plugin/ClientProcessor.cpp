/*
 * Tells a host that the latency changed as soon as it hands over its handler, keeping no state
 * between calls.
 */
#include "plugin/ClientProcessor.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

void ClientProcessor::setIComponentHandler(Steinberg::FUnknown* unknown)
{
    if (unknown == nullptr)
        return;
    Steinberg::Vst::IComponentHandler* handler = nullptr;
    if (unknown->queryInterface(Steinberg::Vst::IComponentHandler_iid, reinterpret_cast<void**>(&handler)) !=
            Steinberg::kResultOk ||
        handler == nullptr)
        return;
    handler->restartComponent(Steinberg::Vst::kLatencyChanged);
    // Gives back the reference that queryInterface added.
    handler->release();
}
