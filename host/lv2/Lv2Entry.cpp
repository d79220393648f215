// The binary's two entry points: the plug-ins (stereo, then mono) and their editor.

#include "host/lv2/Lv2Bundle.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/Lv2Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
// The handle is the pointer that instantiate() returned, so the cast must name exactly the type
// that went into the void pointer. The host passes the same handle on to the editor through
// instance access, which is why instantiateUi() can use this too.
Lv2Plugin* pluginOf(LV2_Handle h)
{
    return static_cast<Lv2Plugin*>(h);
}

Lv2Ui* uiOf(LV2UI_Handle h)
{
    return static_cast<Lv2Ui*>(h);
}

// The host's flags and features are dropped: Lv2Plugin::save picks its own storage flags and took
// its URIDs from the features given at instantiation.
LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*)
{
    return pluginOf(h)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*)
{
    return pluginOf(h)->restore(retrieve, handle);
}

const LV2_State_Interface stateInterface{save, restore};

// The channel count is a template argument so that each descriptor can hold a plain function
// pointer, which has no room for a captured value.
template <int channels>
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    return new Lv2Plugin(rate, channels, features);
}

template <int channels> constexpr LV2_Descriptor descriptorFor(const char* uri)
{
    // The entries match LV2_Descriptor by position, so their order must stay. Deactivating does
    // nothing; the next activate() has run() prepare the processor again.
    return {uri,
            instantiate<channels>,
            [](LV2_Handle h, uint32_t port, void* data) { pluginOf(h)->connect(port, data); },
            [](LV2_Handle h) { pluginOf(h)->activate(); },
            [](LV2_Handle h, uint32_t samples) { pluginOf(h)->run(samples); },
            [](LV2_Handle) {},
            [](LV2_Handle h) { delete pluginOf(h); },
            [](const char* extension) -> const void*
            { return std::strcmp(extension, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; }};
}

const LV2_Descriptor stereo = descriptorFor<2>(Lv2Bundle::stereoUri);
const LV2_Descriptor mono = descriptorFor<1>(Lv2Bundle::monoUri);

LV2UI_Handle instantiateUi(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                           LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                           const LV2_Feature* const* features)
{
    void* parent = Lv2Bundle::feature(features, LV2_UI__parent);
    // The editor needs a window to embed in and one of the two port layouts it knows. Null tells
    // the host that there is no editor, and nothing has been allocated yet that would have to be
    // freed.
    if (parent == nullptr || widget == nullptr || pluginUri == nullptr ||
        (std::strcmp(pluginUri, Lv2Bundle::stereoUri) != 0 &&
         std::strcmp(pluginUri, Lv2Bundle::monoUri) != 0))
        return nullptr;

    Lv2Ui::Host host;
    host.write = write;
    host.controller = controller;
    host.resize = static_cast<const LV2UI_Resize*>(Lv2Bundle::feature(features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*>(Lv2Bundle::feature(features, LV2_UI__touch));
    // Instance access is optional and needs the editor in the plug-in's own process. Its data is
    // the plug-in's LV2_Handle, and the pointer taken from it is valid only while that instance
    // lives.
    if (auto* instance = Lv2Bundle::feature(features, LV2_INSTANCE_ACCESS_URI))
    {
        host.running = &pluginOf(instance)->getProcessor();
        host.knobPlaying = pluginOf(instance)->knobPlaying();
    }

    auto* ui = new Lv2Ui(parent, host);
    *widget = ui->widget();
    return ui;
}

const LV2UI_Idle_Interface idleInterface{[](LV2UI_Handle h) { return uiOf(h)->idle(); }};
// The host calls this one with the editor's handle, so the struct's own handle field stays null.
const LV2UI_Resize resizeInterface{nullptr, [](LV2UI_Feature_Handle h, int width, int height)
                                   { return uiOf(h)->resizeFromHost(width, height); }};

const LV2UI_Descriptor ui{Lv2Bundle::uiUri, instantiateUi, [](LV2UI_Handle h) { delete uiOf(h); },
                          [](LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format,
                             const void* buffer) { uiOf(h)->portEvent(port, size, format, buffer); },
                          [](const char* uri) -> const void*
                          {
                              if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
                                  return &idleInterface;
                              if (std::strcmp(uri, LV2_UI__resize) == 0)
                                  return &resizeInterface;
                              return nullptr;
                          }};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null, so the indices must leave no gap.
    switch (index)
    {
    case 0:
        return &stereo;
    case 1:
        return &mono;
    default:
        return nullptr;
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &ui : nullptr;
}
