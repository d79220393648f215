/*
 * Wraps a JUCE properties file in typed getters and setters, with a text key for each value.
 * Several getters check or limit what they read, since the file may be absent or hold unusable
 * text. Setters change only the copy in memory; a changed value marks the file for writing, and
 * JUCE's timer or save() puts it on disk. The constructor and defaultFile() both take their rules
 * from options().
 */
#include "standalone/PlayerSettings.h"

#include "dsp/WumpFacts.h"

#include <cmath>

namespace
{
// Changing one of these strings orphans the value already stored under it, which then reads as its
// default.
const char* const recordingKey = "recording";
const char* const folderKey = "lastFolder";
const char* const knobKey = "knob";
const char* const bypassKey = "bypass";
const char* const loopKey = "loop";
const char* const widthKey = "editorWidth";
const char* const heightKey = "editorHeight";
const char* const audioKey = "audioSetup";
} // namespace

PlayerSettings::PlayerSettings(const juce::File& settingsFile) : properties(settingsFile, options()) {}

juce::PropertiesFile::Options PlayerSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Wump";
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    // JUCE resolves folderName against the home directory here; an absolute path replaces that
    // base, so the file lands in the user's application data folder.
    o.folderName = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                       .getChildFile("Wump")
                       .getFullPathName();
#else
    o.folderName = "Wump";
#endif
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // Written shortly after a change as well as at the end, so that a crash loses little.
    o.millisecondsBeforeSaving = 2000;
    return o;
}

juce::File PlayerSettings::defaultFile()
{
    return options().getDefaultFile();
}

juce::File PlayerSettings::getRecording() const
{
    const auto path = properties.getValue(recordingKey);
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void PlayerSettings::setRecording(const juce::File& f)
{
    properties.setValue(recordingKey, f == juce::File() ? juce::String() : f.getFullPathName());
}

juce::File PlayerSettings::getLastFolder() const
{
    const auto path = properties.getValue(folderKey);
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void PlayerSettings::setLastFolder(const juce::File& f)
{
    properties.setValue(folderKey, f == juce::File() ? juce::String() : f.getFullPathName());
}

float PlayerSettings::getKnob(float fallback) const
{
    if (!properties.containsKey(knobKey))
        return fallback;
    const double v = properties.getDoubleValue(knobKey, fallback);
    // jlimit lets NaN through, so the finite test is what keeps it from the caller; finite values
    // out of range move to the nearest limit.
    return std::isfinite(v) ? (float) juce::jlimit(WumpFacts::knobMin, WumpFacts::knobMax, v) : fallback;
}

void PlayerSettings::setKnob(float value)
{
    properties.setValue(knobKey, (double) value);
}

bool PlayerSettings::getBypass() const
{
    return properties.getBoolValue(bypassKey, false);
}

void PlayerSettings::setBypass(bool b)
{
    properties.setValue(bypassKey, b);
}

bool PlayerSettings::getLoop() const
{
    return properties.getBoolValue(loopKey, true);
}

void PlayerSettings::setLoop(bool b)
{
    properties.setValue(loopKey, b);
}

juce::Rectangle<int> PlayerSettings::getEditorSize() const
{
    const int w = properties.getIntValue(widthKey, 0);
    const int h = properties.getIntValue(heightKey, 0);
    // A stored width of 800 with no height gives 0 by 0, so a caller never gets half a size.
    if (w <= 0 || h <= 0)
        return {};
    return {w, h};
}

void PlayerSettings::setEditorSize(int width, int height)
{
    properties.setValue(widthKey, width);
    properties.setValue(heightKey, height);
}

std::unique_ptr<juce::XmlElement> PlayerSettings::getAudioSetup() const
{
    return properties.getXmlValue(audioKey);
}

void PlayerSettings::setAudioSetup(const juce::XmlElement* xml)
{
    // Null deletes the entry, so getAudioSetup() returns null afterwards.
    if (xml != nullptr)
        properties.setValue(audioKey, xml);
    else
        properties.removeValue(audioKey);
}

bool PlayerSettings::save()
{
    // Also true when nothing had changed and no write was needed.
    return properties.saveIfNeeded();
}
