/*
 * Opens audio devices through the framework's manager and turns snapshots of what runs into lines
 * for the bar. open(), describeChange() and followRate() leave their snapshot in lastSeen, so a
 * change is told once, and one made by followRate() is not told at all. running() also keeps the
 * last device that ran in lastRunning, which outlives that device so that stateToRemember() can
 * still save it. A remembered device that is absent while nothing runs is kept in
 * missingRemembered, which silentReason() puts ahead of the general causes until describeChange()
 * sees a device running.
 */
#include "standalone/PlayerDevices.h"

#include <cmath>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
const char* const jackType = "JACK";
const juce::String quoteOpen(juce::CharPointer_UTF8("\xe2\x80\x9c")),
    quoteClose(juce::CharPointer_UTF8("\xe2\x80\x9d"));

// A device counts as present when either list has it: false asks for the outputs, true for the
// inputs.
bool lists(juce::AudioIODeviceType& type, const juce::String& device)
{
    return type.getDeviceNames(false).contains(device) || type.getDeviceNames(true).contains(device);
}

#if JUCE_LINUX
// Opened the way the framework's JACK support opens it, so that both hold the same library.
void* openJack()
{
    for (const char* name : {"libjack.so.0", "libjack.so"})
        if (void* library = dlopen(name, RTLD_LAZY))
            return library;
    return nullptr;
}

// Without a server, the client the framework opens to look for one writes its failure to stderr at
// every start; the framework silences the library the same way once it opens a device. The
// library stays loaded, as the framework keeps it.
bool quietenJack()
{
    void* library = openJack();
    if (library == nullptr)
        return false;
    using Printer = void (*)(const char*);
    using Setter = void (*)(Printer);
    // A setter the library does not export is skipped, and the result still says that the library
    // was found. The plus turns the lambda into the plain function pointer the C side takes.
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<Setter>(dlsym(library, name)))
            set(+[](const char*) {});
    return true;
}
#endif
} // namespace

//==============================================================================
bool PlayerDevices::Running::sameDevice(const Running& other) const
{
    // Rate and block size are left out on purpose: describeChange() compares them itself, to tell
    // new settings on one device from another device.
    return type == other.type && output == other.output && input == other.input;
}

juce::String PlayerDevices::Running::name() const
{
    return type + " " + quoteOpen + (output.isNotEmpty() ? output : input) + quoteClose;
}

juce::String PlayerDevices::Running::describe() const
{
    return name() + " at " + kilohertz(rate);
}

juce::String PlayerDevices::kilohertz(double rate)
{
    const double k = rate / 1000.0;
    // 44100 gives 44.1, which is 0.1 from a whole number and so keeps one decimal; 48000 gives 48
    // and needs none.
    return juce::String(k, std::abs(k - std::round(k)) < 0.05 ? 0 : 1) + " kHz";
}

//==============================================================================
PlayerDevices::~PlayerDevices() = default;

void PlayerDevices::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes(types);
#if JUCE_LINUX
    // Has to happen before the types are scanned for devices, as the scan is what makes that
    // client. The result later lets jackProblem() tell a missing library from a missing server.
    jackLibraryFound = quietenJack();
    // First, so that with nothing remembered a running JACK server is the one chosen.
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName() == jackType)
            types.move(i, 0);
#endif
}

PlayerDevices::Notice PlayerDevices::open(const juce::XmlElement* remembered)
{
    // The last argument lets the manager fall back to a default device, so success here does not
    // mean the remembered one was opened. That is why what runs is compared with what was wanted
    // below.
    initialise(2, 2, remembered, true);
    const auto now = running();
    lastSeen = now;

    Running wanted;
    if (remembered != nullptr && remembered->hasTagName("DEVICESETUP"))
    {
        // A state may hold one name for both directions; it fills in for whichever of the two
        // separate names is absent.
        const auto both = remembered->getStringAttribute("audioDeviceName");
        wanted.type = remembered->getStringAttribute("deviceType");
        wanted.output = remembered->getStringAttribute("audioOutputDeviceName", both);
        wanted.input = remembered->getStringAttribute("audioInputDeviceName", both);
    }
    missingRemembered.clear();
    // Nothing to report when no device was remembered by name, or when the remembered one is what
    // runs.
    if (wanted.isEmpty() || (wanted.output.isEmpty() && wanted.input.isEmpty()) || now.sameDevice(wanted))
        return {};

    const auto why = wanted.name() + ", " + whyUnavailable(wanted);
    // With nothing to play on, the bar's line says so beside the file for as long as that lasts.
    if (now.isEmpty())
    {
        missingRemembered = "the remembered one, " + why;
        return {};
    }
    // Without the rate, which the first file may change at once.
    return {"Playing on " + now.name() + ": the remembered device, " + why + ".", true};
}

// Looks for the widest cause first: no such type, then a device that is listed but did not open,
// then one that is not listed. A JACK device with no server up ends as "is missing (no JACK server
// is running)".
juce::String PlayerDevices::whyUnavailable(const Running& wanted)
{
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : getAvailableDeviceTypes())
        if (t->getTypeName() == wanted.type)
            type = t;
    if (type == nullptr)
        return "is missing (this system has no " + wanted.type + ")";
    const auto device = wanted.output.isNotEmpty() ? wanted.output : wanted.input;
    if (lists(*type, device))
        return "would not open";
    const auto jack = wanted.type == jackType ? jackProblem() : juce::String();
    return jack.isNotEmpty() ? "is missing (" + jack + ")" : "is missing";
}

PlayerDevices::Running PlayerDevices::running()
{
    auto* device = getCurrentAudioDevice();
    // A device that is open but not playing counts as none. Returning here leaves lastRunning as
    // it was, which stateToRemember() depends on.
    if (device == nullptr || !device->isPlaying())
        return {};
    const auto setup = getAudioDeviceSetup();
    lastRunning = {device->getTypeName(), setup.outputDeviceName, setup.inputDeviceName,
                   device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples()};
    return lastRunning;
}

// The tests run from the largest change to the smallest: stopped, started, replaced, and last the
// same device with new settings. Going from 256 to 512 frames on one device passes the first three
// and is told as "blocks of 512".
PlayerDevices::Notice PlayerDevices::describeChange()
{
    const auto before = lastSeen;
    const auto now = running();
    lastSeen = now;
    // Done ahead of the early return, since followRate() may already have put the running device
    // into lastSeen.
    if (!now.isEmpty())
        missingRemembered.clear();
    if (now.sameDevice(before) && now.rate == before.rate && now.block == before.block)
        return {};
    if (now.isEmpty())
        return {"The audio device, " + before.name() + ", stopped: choose one under Audio.", true};
    if (before.isEmpty())
        return {"Audio device: " + now.describe() + ".", false};
    if (!now.sameDevice(before))
        return {"Audio device: " + now.describe() + ", in place of " + before.name() + ".", false};
    return {"Audio device: " + now.describe() + ", blocks of " + juce::String(now.block) + ".", false};
}

juce::String PlayerDevices::silentReason()
{
    if (missingRemembered.isNotEmpty())
        return "no audio device: " + missingRemembered + "; choose one under Audio";
    return "no audio device" + whyNone() + ": choose one under Audio";
}

// Only outputs count as devices here, so a machine with inputs alone still says "none found". With
// a JACK library but no server and no outputs the result is " (none found; no JACK server is
// running)".
juce::String PlayerDevices::whyNone()
{
    juce::StringArray why;
    bool anyDevice = false;
    for (auto* type : getAvailableDeviceTypes())
        anyDevice = anyDevice || !type->getDeviceNames(false).isEmpty();
    if (!anyDevice)
        why.add("none found");
    if (const auto jack = jackProblem(); jack.isNotEmpty())
        why.add(jack);
    return why.isEmpty() ? juce::String() : " (" + why.joinIntoString("; ") + ")";
}

bool PlayerDevices::followRate(double rate)
{
    auto* device = getCurrentAudioDevice();
    if (device == nullptr || !device->isPlaying() || !(rate > 0.0))
        return false;
    // Rates within half a hertz count as equal, and a device already there is not reopened, which
    // would interrupt the sound.
    if (std::abs(device->getCurrentSampleRate() - rate) < 0.5)
        return true;
    bool offered = false;
    for (const double r : device->getAvailableSampleRates())
        offered = offered || std::abs(r - rate) < 0.5;
    // A device without this rate is left as it runs; the false tells the caller that the file will
    // not play at its own rate on it.
    if (!offered)
        return false;

    auto setup = getAudioDeviceSetup();
    setup.sampleRate = rate;
    const auto error = setAudioDeviceSetup(setup, true);
    // Asked for by the file, so it is no news for the bar.
    lastSeen = running();
    // The absence of an error is not enough: the device may have settled on another rate, so the
    // one it reports is checked too.
    return error.isEmpty() && std::abs(lastSeen.rate - rate) < 0.5;
}

std::unique_ptr<juce::XmlElement> PlayerDevices::stateToRemember()
{
    auto xml = createStateXml();
    // Called for its side effect: it brings lastRunning up to date if something runs, and
    // otherwise leaves the last device in it.
    running();
    const auto now = lastRunning;
    if (now.isEmpty())
        return xml;
    // The manager gives no state when it holds no explicit choice of device, so one is made here
    // to carry the device that ran.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement>("DEVICESETUP");

    Running remembered;
    remembered.type = xml->getStringAttribute("deviceType");
    remembered.output = xml->getStringAttribute("audioOutputDeviceName");
    remembered.input = xml->getStringAttribute("audioInputDeviceName");
    if (!now.sameDevice(remembered) || xml->hasAttribute("audioDeviceName"))
    {
        // The channels chosen belonged to the other device.
        for (const char* stale : {"audioDeviceName", "audioDeviceInChans", "audioDeviceOutChans"})
            xml->removeAttribute(stale);
    }
    // These first three attributes are the ones open() reads back, so the names must stay the same
    // in both places.
    xml->setAttribute("deviceType", now.type);
    xml->setAttribute("audioOutputDeviceName", now.output);
    xml->setAttribute("audioInputDeviceName", now.input);
    xml->setAttribute("audioDeviceRate", now.rate);
    xml->setAttribute("audioDeviceBufferSize", now.block);
    return xml;
}

juce::String PlayerDevices::jackProblem()
{
#if JUCE_LINUX
    for (auto* type : getAvailableDeviceTypes())
        if (type->getTypeName() == jackType)
        {
            // One output or one input is enough to call JACK usable.
            if (!type->getDeviceNames(false).isEmpty() || !type->getDeviceNames(true).isEmpty())
                return {};
            return jackLibraryFound ? "no JACK server is running" : "no JACK library is installed";
        }
#endif
    return {};
}
