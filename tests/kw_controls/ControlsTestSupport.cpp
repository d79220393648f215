/*
 * Implements the fixtures that the control tests draw on. Art is gathered in memory under resource
 * names, and build() turns it into a store and a set by way of a lookup callback that works only
 * during that call. Components can be rendered into an image for pixel checks or placed on the
 * desktop, where every pointer action goes through one send() function with its own advancing
 * clock.
 */
#include "ControlsTestSupport.h"

namespace kwtest
{
namespace
{
// The order of these calls fixes the parameter indices, which tests compare by number, so a new
// parameter belongs at the end.
juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{"gain", 1}, "Gain", juce::NormalisableRange<float>(0.0f, 100.0f, 0.1f), 35.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction([](float v, int)
                                                                          { return juce::String(v, 1); })));
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{"mode", 1}, "Mode",
                                                            juce::StringArray{"Soft", "Hard", "Crush"}, 0));
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"bypass", 1}, "Bypass", false));
    return layout;
}

// The resource callback is a plain function without a context argument, so build() leaves the
// current table here for it. Outside build() this is null and lookups find nothing.
TestArt* building = nullptr;
} // namespace

// The state keeps a pointer to the undo manager, so undo must stay declared before state in the
// class: it is then built first and destroyed last.
TestProcessor::TestProcessor() : state(*this, &undo, "PARAMS", testLayout()) {}

void TestArt::addStrip(const juce::String& layer, const std::vector<juce::Colour>& frames, int frameWidth,
                       int height)
{
    // Two frames at the default size make a 16x8 image, with the second frame covering x = 8 to
    // 15.
    juce::Image image(juce::Image::ARGB, frameWidth * (int) frames.size(), height, true);
    {
        juce::Graphics g(image);
        for (size_t i = 0; i < frames.size(); ++i)
        {
            g.setColour(frames[i]);
            g.fillRect((int) i * frameWidth, 0, frameWidth, height);
        }
    }
    addImage(layer, image);
}

// Stores the image losslessly under its density-1 name, so layer "button" becomes "button1x_png".
// Adding the same layer again replaces the earlier image.
void TestArt::addImage(const juce::String& layer, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    resources[(layer + "1x_png").toStdString()] = out.getMemoryBlock();
}

void TestArt::addDocument(const juce::String& stem, const juce::String& json)
{
    // The string is converted to UTF-8, and the stored size leaves out the terminating zero.
    const auto utf8 = json.toStdString();
    resources[(stem + "_json").toStdString()] = juce::MemoryBlock(utf8.data(), utf8.size());
}

// Returns a reference to a member, so the set must not be used after this object is gone. Calling
// it again replaces the store and refills the same set.
kw::ArtSet& TestArt::build()
{
    nameStrings.clear();
    names.clear();
    for (auto& [name, bytes] : resources)
        nameStrings.push_back(name);
    // A separate loop, because growing nameStrings can move its strings and leave pointers taken
    // earlier dangling.
    for (auto& name : nameStrings)
        names.push_back(name.c_str());

    kw::ArtSource source;
    source.names = names.data();
    source.count = (int) names.size();
    source.getResource = &TestArt::getResource;

    // Set only around the store's constructor, so the store must fetch all it needs from the
    // callback there.
    building = this;
    store = std::make_unique<kw::ArtStore>(source);
    building = nullptr;

    set.fill(*store);
    return set;
}

// Hands out a pointer into the table's own memory, without copying. A missing name gives null and
// a size of 0.
const char* TestArt::getResource(const char* name, int& numBytes)
{
    numBytes = 0;
    if (building == nullptr)
        return nullptr;

    auto it = building->resources.find(name);
    if (it == building->resources.end())
        return nullptr;

    numBytes = (int) it->second.getSize();
    return static_cast<const char*>(it->second.getData());
}

juce::Image render(juce::Component& c, float scale)
{
    // The size is at least 1x1, so an empty component still yields a usable image. A component 30
    // wide at scale 1.5 gives 45 pixels.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt(c.getWidth() * scale)),
                      juce::jmax(1, juce::roundToInt(c.getHeight() * scale)), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, true);
    return image;
}

std::pair<bool, bool> intercepts(const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks(self, children);
    return {self, children};
}

// The channels are promoted to int before subtracting, so 2 - 5 is -3 and does not wrap. A
// difference equal to the tolerance still counts as near.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

RepaintSpy::RepaintSpy(juce::Component& c) : component(c) {}

RepaintSpy::~RepaintSpy() = default;

bool RepaintSpy::invalidateAll()
{
    ++count;
    // Returning false ends the repaint request here, so it is counted but not passed on to the
    // parent or the window.
    return false;
}

bool RepaintSpy::invalidate(const juce::Rectangle<int>&)
{
    ++count;
    return false;
}

// Keeps a reference only, so the component must outlive this object. Adding it to the desktop
// creates the peer that send() needs.
DesktopWindow::DesktopWindow(juce::Component& c, juce::Rectangle<int> screenBounds)
    : component(c), time(juce::Time::currentTimeMillis())
{
    component.setBounds(screenBounds);
    component.addToDesktop(0);
    component.setVisible(true);
}

DesktopWindow::~DesktopWindow()
{
    // Leave the pointer nowhere, so the next test starts clean.
    send({-1000.0f, -1000.0f}, {});
    // Comes after the last event, because this destroys the peer.
    component.removeFromDesktop();
}

bool DesktopWindow::available()
{
    // DISPLAY is tested first, so the desktop is not touched when there is no display server.
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty() &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Sends one complete pointer state, position plus buttons held; presses and releases follow from
// the change since the previous event. Without a peer nothing is sent.
void DesktopWindow::send(juce::Point<float> local, juce::ModifierKeys mods)
{
    // Well apart in time, so no two presses count as a double-click.
    time += 1000;
    if (auto* peer = component.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time);
}

void DesktopWindow::move(juce::Point<float> local)
{
    send(local, {});
}

// Moves to the spot with no button held first, so the press is seen as happening there and not as
// a drag from the previous position.
void DesktopWindow::press(juce::Point<float> local, juce::ModifierKeys buttons)
{
    send(local, {});
    send(local, buttons);
}

// Continues a press: the same buttons must be passed, or the change would count as a release or a
// new press.
void DesktopWindow::drag(juce::Point<float> local, juce::ModifierKeys buttons)
{
    send(local, buttons);
}

void DesktopWindow::release(juce::Point<float> local)
{
    send(local, {});
}

void DesktopWindow::click(juce::Point<float> local)
{
    press(local);
    release(local);
}

// Builds an event that is not sent anywhere. Its press position and time equal the current ones,
// and it reports a single click without dragging.
juce::MouseEvent mouseEventOn(juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}
} // namespace kwtest
