#pragma once

// Fixtures shared by the control tests: a small processor with a parameter
// tree, an embedded art table made at run time, pixel helpers, a repaint spy
// and a desktop window that takes real pointer events.

#include "kw/art/ArtSet.h"
#include "kw/art/ArtSource.h"
#include "kw/art/ArtStore.h"
#include "tests/common/QuietProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kwtest
{
// A float parameter "gain" (0..100, step 0.1, default 35, one decimal), a
// choice "mode" (Soft, Hard, Crush) and a bool "bypass", with an undo manager.
class TestProcessor : public wumptest::QuietProcessor
{
public:
    TestProcessor();

    const juce::String getName() const override { return "Test"; }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
};

// An embedded resource table built in memory: PNG strips of solid-colour
// frames and layout documents, served through a kw::ArtSource.
class TestArt
{
public:
    // One PNG per layer: frames of frameWidth x height pixels, left to right.
    void addStrip(const juce::String& layer, const std::vector<juce::Colour>& frames, int frameWidth = 8,
                  int height = 8);
    void addImage(const juce::String& layer, const juce::Image& image);
    // stem "common" or "art".
    void addDocument(const juce::String& stem, const juce::String& json);

    // Builds the store and the art set. The set stays valid while this object lives.
    kw::ArtSet& build();

private:
    std::map<std::string, juce::MemoryBlock> resources;
    std::vector<std::string> nameStrings;
    std::vector<const char*> names;
    std::unique_ptr<kw::ArtStore> store;
    kw::ArtSet set;

    static const char* getResource(const char* name, int& numBytes);
};

// Renders the component and its children into an ARGB image, magnified by scale.
juce::Image render(juce::Component&, float scale = 1.0f);

// Whether the component takes clicks on itself (first) and on its children (second).
std::pair<bool, bool> intercepts(const juce::Component&);

// Colours within a small tolerance per channel (premultiplied readings of opaque pixels).
bool near(juce::Colour a, juce::Colour b, int tolerance = 3);

// Counts repaint requests that reach the component (it must be visible).
class RepaintSpy : public juce::CachedComponentImage
{
public:
    explicit RepaintSpy(juce::Component& c);
    ~RepaintSpy() override;

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>&) override;
    void releaseResources() override {}

    int count = 0;

private:
    juce::Component& component;
};

// Puts a component on the desktop and feeds its peer pointer events as the
// operating system would, through the main mouse source.
class DesktopWindow
{
public:
    DesktopWindow(juce::Component& c, juce::Rectangle<int> screenBounds);
    ~DesktopWindow();

    static bool available();

    void move(juce::Point<float> local);
    void press(juce::Point<float> local, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void drag(juce::Point<float> local, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void release(juce::Point<float> local);
    void click(juce::Point<float> local);

private:
    juce::Component& component;
    juce::int64 time;

    void send(juce::Point<float> local, juce::ModifierKeys mods);
};

// A mouse event on a component from the main mouse source, for calling handlers directly.
juce::MouseEvent mouseEventOn(juce::Component& c, juce::Point<float> position,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
} // namespace kwtest
