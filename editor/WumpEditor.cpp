// The face: its controls built and torn down in their order, their layout, and paint, which draws the
// scene's actors back to front through the painter.

#include "editor/WumpEditor.h"

#include "editor/Easing.h"
#include "editor/WumpArtSource.h"
#include "dsp/WumpFacts.h"
#include "plugin/WumpProcessor.h"
#include "kw/art/Rounding.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
constexpr int designW = 560;
constexpr int designH = 420;

// "Wump" in ASCII, most significant first.
constexpr juce::int64 blinkSeed = 0x57756d70;

constexpr juce::uint32 slateDark = 0xff3a454e;
constexpr juce::uint32 slateLight = 0xffb8d2e4;
constexpr juce::uint32 slateBlue = 0xff6f8595;
constexpr juce::uint32 slateGrey = 0xff4d4f55;
constexpr juce::uint32 mortar = 0xff24221f;
constexpr juce::uint32 inkColour = 0xff1f1d1b;
constexpr juce::uint32 knobBody = 0xff2a2724;
constexpr juce::uint32 rim = 0xff4a453f;
constexpr juce::uint32 muted = 0xff9a918a;
constexpr juce::uint32 cream = 0xfff2e9dc;

// Positive entries brighten a brick and negative ones darken it. The length is repeated as the
// modulus in paintWalls, so the two have to change together.
constexpr float brickShades[11] = {0.0f,   0.06f, -0.05f, 0.1f,   -0.02f, 0.04f,
                                   -0.08f, 0.07f, 0.02f,  -0.04f, 0.09f};

// Indexed by Drummer::ArmsPose and Drummer::CymbalFrame.
const char* const armsLayerNames[] = {"armsHit",       "armsTomUp",     "armsTomMid",
                                      "armsCymbalHit", "armsCymbalMid", "armsSilence"};
const char* const cymbalLayerNames[] = {"cymbal", "cymbalL", "cymbalR"};
// paintDrummer indexes these tables with no range check. A pose or frame added before the last
// enum value without a name here stops the build instead of reading past the end.
static_assert(std::size(armsLayerNames) == (size_t) Drummer::ArmsPose::silence + 1);
static_assert(std::size(cymbalLayerNames) == (size_t) Drummer::CymbalFrame::tippedRight + 1);

// The layers without which the scene is not shown. State 2 has no room of its own in the list
// because roomLayerName gives it the panel, which sceneArtComplete tests separately. A newly
// painted layer belongs here too, since drawLayer skips an absent one without a sign.
const juce::StringArray& sceneLayerNames()
{
    static const juce::StringArray names{
        "room0",         "room20",      "room50", "room75",  "room100",   "lip50",      "lip75",
        "lip100",        "ripples",     "micL",   "micR",    "micShakeL", "micShakeR",  "kickLeg",
        "body",          "head0",       "head20", "head35",  "head50",    "head75",     "head100",
        "blink",         "wince",       "sweat",  "armsHit", "armsTomUp", "armsTomMid", "armsCymbalHit",
        "armsCymbalMid", "armsSilence", "kit",    "tomL",    "tomR",      "cymbal",     "cymbalL",
        "cymbalR",       "kickBoom",    "flash",  "hose",    "puff",      "lampLit",    "dial",
        "dialNeedle"};
    return names;
}

int densityForScale(float pixelScale)
{
    // The small allowance keeps rounding noise from asking for the next density: 2.0005 stays at
    // 2, while 2.01 goes to 3. Scales below 1 use density 1 and those above 3 use density 3.
    return juce::jlimit(1, 3, (int) std::ceil(pixelScale - 0.001f));
}

juce::String helpTextOfKnob()
{
    return juce::String(
               "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the "
               "fast attack. High: past the panel -- the room crushed on the hit and breathing back up "
               "after it. The loudness stays the same all the way round. ") +
           "Double-click" + " to reset.";
}
} // namespace

//==============================================================================
WumpEditor::RoundDial::~RoundDial() = default;

bool WumpEditor::RoundDial::hitTest(int x, int y)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return false;
    const float rx = (float) w * 0.5f;
    const float ry = (float) h * 0.5f;
    // The pixel's centre is measured in radii, so the test also holds for an ellipse. In a 100 x
    // 100 dial the corner pixel gives about 1.96 and misses; pixel (50, 0) gives about 0.98 and
    // hits. Without this the corners of the bounds would catch the mouse.
    const float dx = ((float) x + 0.5f - rx) / rx;
    const float dy = ((float) y + 0.5f - ry) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

//==============================================================================
WumpEditor::GrLamp::GrLamp(const juce::String& title, const juce::String& description,
                           const juce::String& helpText)
{
    setTitle(title);
    setDescription(description);
    setHelpText(helpText);
    setInterceptsMouseClicks(false, false);
}

WumpEditor::GrLamp::~GrLamp() = default;

void WumpEditor::GrLamp::setLevel(float level, float gainReductionDb)
{
    // Negative and NaN readings count as 0. Rounding to whole decibels keeps the accessible
    // description from changing at each small move: 3.2 and 3.4 both read as 3.
    const int n = kw::roundHalfEven(gainReductionDb > 0.0f ? (double) gainReductionDb : 0.0);
    if (n != shownDb)
    {
        shownDb = n;
        setDescription(n != 0 ? "Gain reduction: " + juce::String(n) + " decibels" : "Gain reduction: none");
    }
    // The comparison is with the last level taken, not the last one offered, so a slow drift of
    // 0.001 per tick still gets through once it has added up to 0.004.
    if (std::abs(level - glow) < 0.004f)
        return;
    glow = level;
    if (!sceneDraws)
        repaint();
}

void WumpEditor::GrLamp::paint(juce::Graphics& g)
{
    // On the scene face paintBlower draws the glow as the lampLit layer; the component then serves
    // only for its bounds and its accessible text.
    if (sceneDraws)
        return;
    const auto b = getLocalBounds().toFloat();
    const float m = std::min(b.getWidth(), b.getHeight());
    // The lens takes 0.44 of the shorter side and starts 0.28 in from the edge, and 0.28 + 0.44 +
    // 0.28 = 1 centres it. With 24 pixels it is 10.56 wide with 6.72 on either side.
    const float d = std::max(0.44f * m, 0.0f);
    const float left = b.getX() + (b.getWidth() - m) / 2.0f + 0.28f * m;
    const float top = b.getY() + (b.getHeight() - m) / 2.0f + 0.28f * m;

    if (glow > 0.0f)
    {
        // The halo goes from the widest ring inwards so that the overlaps build up towards the
        // lens. At full glow the alpha rises from 0.028 for ring 4 to 0.082 for ring 1.
        for (int n = 4; n >= 1; --n)
        {
            g.setColour(juce::Colour(slateLight).withAlpha((1.0f - 0.18f * (float) n) * 0.1f * glow));
            const float e = (0.6f * glow + 0.4f) * 0.08f * m * (float) n;
            const float size = std::max(d + 2.0f * e, 0.0f);
            g.fillEllipse(left - e, top - e, size, size);
        }
    }
    g.setColour(juce::Colour(slateDark).interpolatedWith(juce::Colour(slateLight), glow));
    g.fillEllipse(left, top, d, d);

    const float hd = std::max(0.4f * d, 0.0f);
    g.setColour(juce::Colours::white.withAlpha(0.3f * glow + 0.12f));
    g.fillEllipse(left + 0.18f * d, top + 0.18f * d, hd, hd);

    g.setColour(juce::Colour(inkColour).withAlpha(0.7f));
    g.drawEllipse(left, top, d, d, std::max(0.04f * m, 1.0f));
}

std::unique_ptr<juce::AccessibilityHandler> WumpEditor::GrLamp::createAccessibilityHandler()
{
    // Static text without actions tells a screen reader that the lamp can be read but not
    // operated; setLevel keeps the description it reads up to date.
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText,
                                                        juce::AccessibilityActions{});
}

//==============================================================================
void WumpEditor::SlateLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                             juce::Slider& slider)
{
    const float w = (float) std::max(width - 12, 0);
    const float h = (float) std::max(height - 12, 0);
    const float cx = (float) x + 6.0f + w / 2.0f;
    const float cy = (float) y + 6.0f + h / 2.0f;
    float r = std::min(w, h) / 2.0f;
    const float t = std::max(0.14f * r, 3.0f);
    // A stroke lies half on each side of its path, so the radius gives up half the thickness. A
    // width and height of 112 leave r = 50 and t = 7; the path then runs at 46.5 and its outer
    // edge at 50 again.
    r -= t / 2.0f;
    const bool enabled = slider.isEnabled();
    const juce::PathStrokeType stroke(t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour(juce::Colour(enabled ? slateDark : rim));
    g.strokePath(track, stroke);

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // An arc of no length would still leave a dot at the start, because the stroke has rounded
    // ends.
    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc(cx, cy, r, r, 0.0f, rotaryStartAngle, angle, true);
        g.setColour(juce::Colour(enabled ? slateBlue : muted));
        g.strokePath(value, stroke);
    }

    // The track's inner edge lies at r - 0.5t, so this radius leaves a gap of 0.9t between track
    // and body: 6.3 pixels for a thickness of 7.
    const float r2 = r - 1.4f * t;
    g.setColour(juce::Colour(knobBody));
    g.fillEllipse(cx - r2, cy - r2, 2.0f * r2, 2.0f * r2);
    g.setColour(juce::Colour(rim));
    g.drawEllipse(cx - r2, cy - r2, 2.0f * r2, 2.0f * r2, 1.5f);

    const float p = std::max(0.12f * r2, 3.0f);
    juce::Path pointer;
    // The pointer is built upright around the origin, starting 4 pixels inside the body's rim.
    // Rotating comes before moving to the centre; the other way round it would swing about the
    // component's corner.
    pointer.addRoundedRectangle(-p / 2.0f, 4.0f - r2, p, 0.45f * r2, p / 2.0f);
    g.setColour(juce::Colour(cream));
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(cx, cy));
}

//==============================================================================
WumpEditor::DialHover::DialHover(juce::Slider& d, kw::ValueWindow& w) : dial(d), window(w) {}

WumpEditor::DialHover::~DialHover() = default;

void WumpEditor::DialHover::mouseEnter(const juce::MouseEvent&)
{
    // The text is set before the window shows, because value changes are not followed while it is
    // hidden.
    refresh();
    window.setVisible(true);
}

void WumpEditor::DialHover::mouseExit(const juce::MouseEvent&)
{
    // The framework holds back the exit of a drag that left the dial until the button comes up.
    window.setVisible(false);
}

void WumpEditor::DialHover::refresh()
{
    window.setText(dial.getTextFromValue(dial.getValue()), {});
}

//==============================================================================
WumpEditor::WumpEditor(WumpProcessor& p) : WumpEditor(p, wumpArtSource()) {}

// The scene starts from the knob's present value. The processor and the art source are kept by
// reference, so both have to outlive the editor.
WumpEditor::WumpEditor(WumpProcessor& p, const kw::ArtSource& source)
    : kw::EditorBase(p, source, designW, designH), processor(p),
      knob(p.apvts, p.parameters.wump.paramID, p.parameters.wump.name),
      lamp("Gain reduction", "Gain reduction: none",
           "Glows brighter the harder Wump is pressing the room down. Dark means no gain reduction."),
      dialValue("Wump"), dialHover(dial, dialValue), scene(art.documents, knobValue(), blinkSeed),
      warmCache(source)
{
    knob.slider.setHelpText(helpTextOfKnob());

    addAndMakeVisible(lamp);

    // Exactly one control is put on the face: the dial under the scene's art, or the plain knob
    // with its drawn look. The test is repeated on ticks, paints and layouts, which rely on
    // getting the same answer as here.
    const bool sceneFace = sceneArtComplete();
    if (sceneFace)
    {
        setUpDial();
    }
    else
    {
        knob.slider.setLookAndFeel(&slateLook);
        addAndMakeVisible(knob);
    }

    // Starting from the present count keeps blocks processed before the editor opened from passing
    // as new audio on the first tick.
    lastBlockCounter = processor.blockCounter.load();

    ticker.callback = [this]
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        float dt;
        // The step is kept between 1 and 100 ms: after a stall of two seconds the scene moves on
        // by 0.1 s instead of leaping. The first tick has no predecessor and takes the nominal
        // interval of its timer rate.
        if (lastTickMs > 0.0)
            dt = (float) juce::jlimit(0.001, 0.1, (now - lastTickMs) * 0.001);
        else
            dt = sceneArtComplete() ? 1.0f / 60.0f : 1.0f / 30.0f;
        lastTickMs = now;
        tick(dt);
    };
    ticker.startTimerHz(sceneFace ? 60 : 30);

    initialiseSize();
}

WumpEditor::~WumpEditor()
{
    // A decode under way finishes before anything goes.
    warmCache.stop(4000);
    ticker.stopTimer();
    // A look-and-feel must not go while a component still points to it, and the listener and
    // callbacks reach into other members. Unhooking them here keeps them from being called while
    // members are being destroyed.
    knob.slider.setLookAndFeel(nullptr);
    dial.setLookAndFeel(nullptr);
    dial.removeMouseListener(&dialHover);
    dial.onValueChange = nullptr;
    ticker.callback = nullptr;
    // The members go in reverse order: the ticker, the decoded art, the masks, the attachment, and only
    // then the dial and the look-and-feels that the controls used.
}

void WumpEditor::setUpDial()
{
    // The slider only takes the input; the dial that is seen is the art drawn by paintBlower.
    dial.setLookAndFeel(&invisibleLook);
    dial.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    dial.setTitle("Wump");
    dial.setDescription(knob.slider.getDescription());
    dial.setHelpText(
        knob.slider.getHelpText() +
        " On the face it is the dial on the blower: drag up or down. The bouncy castle goes down as "
        "it goes up.");
    dial.setMouseCursor(juce::MouseCursor::PointingHandCursor);

    auto* parameter = &processor.parameters.wump;
    // An attachment left from before would go on driving the dial beside the new one, so it is
    // dropped first.
    dialAttachment.reset();
    if (parameter != nullptr)
    {
        // The attachment installs the parameter's range and text conversion, on which
        // DialHover::refresh relies. It also sets a double-click value of its own, so the call
        // that sets knobDefault has to follow it.
        dialAttachment = std::make_unique<juce::SliderParameterAttachment>(*parameter, dial, nullptr);
        if (parameter->getParameterIndex() >= 0)
            dial.getProperties().set("kwControlParameterIndex", parameter->getParameterIndex());
        dial.setDoubleClickReturnValue(true, WumpFacts::knobDefault);
    }

    addAndMakeVisible(dial);
    lamp.sceneDraws = true;

    // The knob's value shows beside the dial while the pointer is on it; the plain face has its own box.
    // The scene is no panel to letter on: without a bezel of its own the window draws the library's box.
    dialValue.art = art.bezel != nullptr ? &art : nullptr;
    dialValue.setInterceptsMouseClicks(false, false);
    // Added without being made visible: DialHover shows it when the pointer enters the dial.
    addChildComponent(dialValue);
    dial.addMouseListener(&dialHover, false);
    // This also runs when the host moves the parameter, so a window that is open follows
    // automation as well as dragging.
    dial.onValueChange = [this]
    {
        if (dialValue.isVisible())
            dialHover.refresh();
    };

    dissolve.setUp(scene.layout.room, scene.layout.head);
}

bool WumpEditor::sceneArtComplete() const
{
    // One absent layer is enough to turn the whole editor to the plain face; a half-drawn scene is
    // never shown.
    for (const auto& name : sceneLayerNames())
    {
        const auto* layer = art.layer(name);
        if (layer == nullptr || layer->maxDensity < 1)
            return false;
    }
    return art.panel != nullptr && art.panel->maxDensity >= 1;
}

void WumpEditor::setRepaintObserver(std::function<void(juce::Rectangle<int>)> observer)
{
    repaintObserver = std::move(observer);
}

//==============================================================================
juce::String WumpEditor::roomLayerName(int state)
{
    if (state < 0 || state > 5)
        return {};
    // The base editor's background picture doubles as the room of this state, which lets drawRoom
    // skip it when it is already on screen.
    if (state == 2)
        return "panel";
    return "room" + juce::String(Castle::stateValues[(size_t) state]);
}

juce::String WumpEditor::headLayerName(int state)
{
    if (state < 0 || state > 5)
        return {};
    return "head" + juce::String(Castle::stateValues[(size_t) state]);
}

juce::String WumpEditor::lipLayerName(int state)
{
    // States 0 to 2 have no lip, and the empty name tells paintLips to draw nothing for them. A
    // fade from state 2 to 3 therefore shows only the incoming lip.
    if (state < 3 || state > 5)
        return {};
    return "lip" + juce::String(Castle::stateValues[(size_t) state]);
}

//==============================================================================
float WumpEditor::knobValue() const
{
    return processor.parameters.wumpValue.load();
}

juce::AffineTransform WumpEditor::faceTransform() const
{
    const auto face = faceArea();
    // Scaling comes first, so the face's offset stays in component pixels. At scale 2 with the
    // face at (10, 0), the design point (280, 210) lands on (570, 420).
    return juce::AffineTransform::scale(faceScale()).translated((float) face.getX(), (float) face.getY());
}

const juce::Image& WumpEditor::layerImage(const juce::String& name, float pixelScale) const
{
    // The function returns a reference, so an unknown layer needs an empty image that lives on
    // after the call.
    static const juce::Image none;
    // The warmed images serve only their own density. For another density, or while a layer is
    // still being decoded, the art store supplies the image, so painting never waits for the
    // cache.
    if (densityForScale(pixelScale) == warmCache.density())
        if (const auto* warmed = warmCache.find(name))
            return *warmed;
    const auto* layer = art.layer(name);
    return layer != nullptr ? layer->image(pixelScale) : none;
}

const juce::Image* WumpEditor::imageFor(juce::Graphics& g, const juce::String& name,
                                        const juce::AffineTransform& t) const
{
    const auto* layer = art.layer(name);
    if (layer == nullptr || layer->maxDensity < 1)
        return nullptr;
    // The layer's own scale picks the density of its image.
    return &layerImage(name, std::sqrt(std::abs(t.getDeterminant())) * art.densityFor(g));
}

void WumpEditor::drawLayer(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                           const juce::AffineTransform& t, float opacity)
{
    // The layer's own movement is in design units and therefore comes before the face transform.
    // Absent art, an empty rectangle or no opacity simply draws nothing.
    if (const auto* image = imageFor(g, name, t); image != nullptr && !rect.isEmpty() && opacity > 0.0f)
        painter.drawLayer(g, *image, rect, t.followedBy(faceTransform()), opacity);
}

void WumpEditor::drawMaskedLayer(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                                 juce::Rectangle<float> maskRect, const juce::Image& mask,
                                 const juce::AffineTransform& t)
{
    if (const auto* image = imageFor(g, name, t); image != nullptr && !rect.isEmpty())
        painter.drawMaskedLayer(g, *image, rect, maskRect, mask, t.followedBy(faceTransform()));
}

void WumpEditor::drawStateLayer(juce::Graphics& g, juce::String (*nameOf)(int),
                                const SceneLayout::PerState<juce::Rectangle<float>>& rectOf,
                                juce::Rectangle<float> maskRect, const juce::Image& toMask,
                                const juce::Image& fromMask, const juce::AffineTransform& t)
{
    const auto& castle = scene.castle;
    // The index is clamped, so a state outside 0..5 cannot read past the table; the name functions
    // give such a state no name, and nothing is drawn.
    auto rectOfState = [&](int state) { return rectOf[(size_t) juce::jlimit(0, 5, state)]; };

    if (fading())
    {
        // Each state is drawn in its own rectangle, but both masks are laid over the shared
        // maskRect. The noise thus stays in place even where the two rectangles differ.
        const auto from = nameOf(castle.fromState);
        if (from.isNotEmpty())
            drawMaskedLayer(g, from, rectOfState(castle.fromState), maskRect, fromMask, t);
        const auto to = nameOf(castle.toState);
        if (to.isNotEmpty())
            drawMaskedLayer(g, to, rectOfState(castle.toState), maskRect, toMask, t);
        return;
    }
    const auto to = nameOf(castle.toState);
    if (to.isNotEmpty())
        drawLayer(g, to, rectOfState(castle.toState), t, 1.0f);
}

void WumpEditor::drawRoom(juce::Graphics& g, const juce::AffineTransform& t, bool overBackground)
{
    const auto room = scene.layout.room;
    if (fading())
    {
        // A composed room costs one plain draw. It serves only the room at rest; a moved one takes
        // the two passes below, as does a room for which dissolvedRoom returns null.
        if (painter.quick && t.isIdentity())
            if (const auto* composed = dissolvedRoom(g))
            {
                painter.drawLayer(g, *composed, room, faceTransform(), 1.0f);
                return;
            }
        // The outgoing room is drawn whole and only the incoming one is masked. With both masked,
        // two half-opaque passes would cover about 75 % in the middle of the edge and let the
        // background through.
        drawLayer(g, roomLayerName(scene.castle.fromState), room, t, 1.0f);
        drawMaskedLayer(g, roomLayerName(scene.castle.toState), room, room, dissolve.roomToMask, t);
        return;
    }
    // The panel under the scene is state 2's room already, unless the base editor was told to leave it out.
    if (scene.castle.toState == 2 && t.isIdentity() && !overBackground)
        return;
    drawLayer(g, roomLayerName(scene.castle.toState), room, t, 1.0f);
}

void WumpEditor::drawSquashedRoom(juce::Graphics& g, const std::vector<kw::paint::Painter::SquashBand>& bands)
{
    // Callers pass a fading room here only when dissolvedRoom succeeds; otherwise this would show
    // the incoming state alone, without its dissolve.
    const auto* composed = fading() ? dissolvedRoom(g) : nullptr;
    const auto& image =
        composed != nullptr ? *composed : layerImage(roomLayerName(scene.castle.toState), art.densityFor(g));
    painter.drawSquashed(g, image, scene.layout.room, faceTransform(), bands);
}

const juce::Image* WumpEditor::dissolvedRoom(juce::Graphics& g)
{
    if (!fading() || !dissolve.roomToMask.isValid())
        return nullptr;
    const float p = art.densityFor(g);
    const auto& from = layerImage(roomLayerName(scene.castle.fromState), p);
    // The composed picture replaces separate draws of both rooms, so it is used only where the
    // room's image falls exactly on device pixels and needs no filtering.
    if (!painter.landsOnWholePixels(g, from, scene.layout.room, faceTransform()))
        return nullptr;
    // The masks are rewritten in place while the image object stays the same, so the version is
    // what tells one fade step from the next.
    return painter.composeThroughMask(from, layerImage(roomLayerName(scene.castle.toState), p),
                                      dissolve.roomToMask, dissolve.roomMaskVersion);
}

juce::Rectangle<int> WumpEditor::opaqueRoomArea(juce::Graphics& g)
{
    // State 2's room is the base editor's panel, stretched over the face with any lettering on it.
    const auto room = scene.layout.room;
    if (!painter.quick)
        return {};
    // The base paint may be left out only if the room drawn instead gives the same picture. With
    // lettering on the panel, or a room that does not fill the face, something would go missing,
    // so the answer is an empty area.
    if (!fading() && scene.castle.toState == 2 &&
        (art.lettering != nullptr ||
         room != juce::Rectangle<float>(0.0f, 0.0f, (float) designW, (float) designH)))
        return {};

    // Blitted one to one onto whole device pixels, an opaque room leaves nothing of what lies under it.
    if (!(fading() && dissolvedRoom(g) != nullptr))
    {
        // Without a composed room, a fade rests on the outgoing room drawn in full, so it is that
        // image which has to be opaque, not the incoming one.
        const auto& image = layerImage(
            roomLayerName(fading() ? scene.castle.fromState : scene.castle.toState), art.densityFor(g));
        if (!painter.landsOnWholePixels(g, image, room, faceTransform()) || !painter.isOpaque(image))
            return {};
    }
    return room.transformedBy(faceTransform()).toNearestInt().getIntersection(faceArea());
}

void WumpEditor::paint(juce::Graphics& g)
{
    if (!sceneArtComplete())
    {
        kw::EditorBase::paint(g);
        paintWalls(g, plainWalls);
        return;
    }

    // The density is known only from the graphics context, so decoding is started from paint. The
    // cache's density is 0 before the first warm, which makes the first scene paint start it.
    const int needed = densityForScale(art.densityFor(g));
    if (needed != warmCache.density())
        warmArt(needed);

    // The order of these calls is the depth of the picture: the lips have to follow the drummer to
    // stand in front of him.
    paintCastle(g);
    paintMicrophones(g);
    paintDrummer(g);
    paintLips(g);
    paintBlower(g);
}

void WumpEditor::paintCastle(juce::Graphics& g)
{
    const auto& layout = scene.layout;
    const auto& castle = scene.castle;

    // Where an opaque room covers the face, what the base editor paints under it is never seen.
    const auto opaqueRoom = opaqueRoomArea(g);
    {
        juce::Graphics::ScopedSaveState state(g);
        // An empty area excludes nothing, and the base editor then paints the whole face.
        g.excludeClipRegion(opaqueRoom);
        if (!g.isClipEmpty())
            kw::EditorBase::paint(g);
    }

    const juce::AffineTransform identity;
    const auto room = layout.room;
    const float floorY = layout.floorY;
    // Only the part of the room above the floor line is squashed. A room from 0 with the floor at
    // 300 gives a height of 300; a floor above the room's top gives a height of 0.
    const juce::Rectangle<float> above(room.getX(), std::min(floorY, room.getY()), room.getWidth(),
                                       std::max(floorY - room.getY(), 0.0f));
    const auto aboveClip = above.transformedBy(faceTransform()).getSmallestIntegerContainer();
    // A fade's room composed once at the device's density squashes like any one opaque room.
    const bool oneRoomImage = !fading() || dissolvedRoom(g) != nullptr;
    const bool bouncing = castle.bounce.shown > 0.0f;
    std::vector<kw::paint::Painter::SquashBand> bands;
    // The bands need one image for the whole room, so a fade that could not be composed leaves
    // them empty and takes the clipped redraw below.
    if (bouncing && oneRoomImage)
        bands = painter.squashBands(g, aboveClip, castle.squashFactor(), floorY, room, faceTransform());
    if (!opaqueRoom.isEmpty() && oneRoomImage)
    {
        // An opaque room's rows are drawn plainly only where the squashed room will not cover them.
        {
            juce::Graphics::ScopedSaveState state(g);
            for (const auto& band : bands)
                g.excludeClipRegion(band.filled);
            drawRoom(g, identity, true);
        }
        drawSquashedRoom(g, bands);
    }
    else
    {
        // If the base paint was held back under the room, state 2 has no panel on screen to rely
        // on. The flag makes drawRoom draw it all the same.
        drawRoom(g, identity, !opaqueRoom.isEmpty());
        if (!bands.empty())
        {
            drawSquashedRoom(g, bands);
        }
        else if (bouncing)
        {
            juce::Graphics::ScopedSaveState state(g);
            // The clip keeps the squashed copy above the floor, so the room below it stays as it
            // was just drawn.
            g.reduceClipRegion(aboveClip);
            // A squash of at most 1.2 % moves rows, not pixels within them: nearest-row sampling keeps
            // the picture and costs a fraction of filtering the whole room.
            g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
            drawRoom(g, castle.squash());
        }
    }

    const float ripple = castle.ripple.shown;
    // A position of 1 is the ripples' rest and draws nothing. Before that they fade as they go: at
    // 0.5 the opacity is 0.5 to the power 1.5, about 0.35.
    if (ripple < 1.0f)
        drawLayer(g, "ripples", layout.ripples,
                  castle.rippleTransform(ripple).followedBy(castle.bounceOffset()),
                  std::pow(1.0f - ripple, 1.5f));
}

void WumpEditor::paintMicrophones(juce::Graphics& g)
{
    const auto& layout = scene.layout;
    const auto& microphones = scene.microphones;
    // Painting uses the shown copies, since it is their changes that call for repaints. With the
    // live values, a repaint for some other reason could draw half a microphone at a newer angle.
    const float angle = microphones.angle.shown;
    const float shake = microphones.shake.shown;

    const auto left = microphones.transform(Microphones::left, angle, scene.castle);
    drawLayer(g, "micL", layout.micL, left, 1.0f);
    // The shaken picture lies over the steady one under the same transform, so the shake's
    // strength serves as its opacity.
    if (shake > 0.0f)
        drawLayer(g, "micShakeL", layout.micShakeL, left, shake);
    const auto right = microphones.transform(Microphones::right, angle, scene.castle);
    drawLayer(g, "micR", layout.micR, right, 1.0f);
    if (shake > 0.0f)
        drawLayer(g, "micShakeR", layout.micShakeR, right, shake);
}

void WumpEditor::paintDrummer(juce::Graphics& g)
{
    const auto& layout = scene.layout;
    const auto& drummer = scene.drummer;
    // One offset for all of the drummer's layers keeps him and his kit together as the castle
    // bounces. Movements of single parts come before it, in their resting coordinates.
    const auto onCastle = scene.castle.bounceOffset();

    drawLayer(g, "kickLeg", layout.kickLeg, drummer.legTransform(drummer.legLift.shown).followedBy(onCastle),
              1.0f);
    drawLayer(g, "body", layout.body, onCastle, 1.0f);
    drawStateLayer(g, &WumpEditor::headLayerName, layout.headOfState, layout.head, dissolve.headToMask,
                   dissolve.headFromMask, onCastle);

    // Wince and blink are alternatives laid over the same head; a wince wins when both are set.
    if (drummer.wince)
        drawLayer(g, "wince", layout.wince, onCastle, 1.0f);
    else if (drummer.blink)
        drawLayer(g, "blink", layout.blink, onCastle, 1.0f);

    if (const float p = drummer.sweat.shown; p < 1.0f)
    {
        // The drop fades in over the first tenth of its way and then out: 0.05 gives 0.5, 0.5
        // gives 0.75, and the opacity nears 0 towards the end. At 1 it is at rest and is not
        // drawn.
        const float opacity = p < 0.1f ? p / 0.1f : 1.0f - p * p;
        drawLayer(g, "sweat", layout.sweat, drummer.sweatTransform(p).followedBy(onCastle), opacity);
    }

    drawLayer(g, armsLayerNames[(size_t) drummer.armsPose], layout.arms, onCastle, 1.0f);
    drawLayer(g, "kit", layout.kit, onCastle, 1.0f);
    drawLayer(g, "tomL", layout.tomL, onCastle, 1.0f);
    // A full bump lifts the tom by 1.4 design units; the minus sign is there because y grows
    // downwards.
    drawLayer(g, "tomR", layout.tomR,
              juce::AffineTransform::translation(0.0f, -1.4f * drummer.tomBump.shown).followedBy(onCastle),
              1.0f);
    drawLayer(g, cymbalLayerNames[(size_t) drummer.cymbalFrameShown], layout.cymbalArea, onCastle, 1.0f);
    if (const float boom = drummer.kickBoom.shown; boom > 0.0f)
        drawLayer(g, "kickBoom", layout.kickBoom, onCastle, boom);
    if (const float flash = drummer.flash.shown; flash > 0.0f)
        drawLayer(g, "flash", layout.flash, onCastle, flash);
}

// The castle's sagging front wall, in front of the drummer, dissolves in step with the room.
void WumpEditor::paintLips(juce::Graphics& g)
{
    const auto& layout = scene.layout;
    const auto& castle = scene.castle;
    const auto onCastle = castle.bounceOffset();
    if (fading())
    {
        const auto from = lipLayerName(castle.fromState);
        // The mask spans the room, not the lip, so each point of the lip dissolves with the room
        // at the same place. Unlike the outgoing room, the outgoing lip is masked too: the next
        // state may have none to cover it.
        if (from.isNotEmpty())
            drawMaskedLayer(g, from, layout.lipOfState(castle.fromState), layout.room, dissolve.roomFromMask,
                            onCastle);
        const auto to = lipLayerName(castle.toState);
        if (to.isNotEmpty())
            drawMaskedLayer(g, to, layout.lipOfState(castle.toState), layout.room, dissolve.roomToMask,
                            onCastle);
    }
    else
    {
        const auto to = lipLayerName(castle.toState);
        if (to.isNotEmpty())
            drawLayer(g, to, layout.lipOfState(castle.toState), onCastle, 1.0f);
    }
}

void WumpEditor::paintBlower(juce::Graphics& g)
{
    const auto& layout = scene.layout;
    const auto& blower = scene.blower;
    const juce::AffineTransform identity;

    if (const float air = blower.activity.shown; air > 0.0f)
    {
        // The hose's opacity also depends on the castle, while the puff follows the blower's
        // activity alone.
        drawLayer(g, "hose", layout.hose, identity, air * scene.castle.hoseFactor());
        drawLayer(g, "puff", layout.puff, identity, air);
    }
    if (const float glow = blower.lampGlow.shown; glow > 0.0f)
        drawLayer(g, "lampLit", layout.lampLit, identity, glow);

    // The needle art shows the needle at the dial's own angle.
    drawLayer(g, "dial", layout.dial, identity, 1.0f);
    const auto centre = layout.dialCentre;
    // The needle is turned by the difference from the angle it has in the art. If the art shows it
    // at -40 degrees and it should stand at 10, it turns by 50 about the dial's centre.
    drawLayer(g, "dialNeedle", layout.dialNeedle,
              juce::AffineTransform::rotation(juce::degreesToRadians(blower.needleAngle - layout.dialAngle),
                                              centre.x, centre.y),
              1.0f);
}

void WumpEditor::layoutFace(juce::Rectangle<int>)
{
    if (sceneArtComplete())
    {
        const auto face = faceTransform();
        const auto& layout = scene.layout;
        // The bounds are widened to whole pixels so that they hold all of the scaled area; hitTest
        // then narrows the dial to its ellipse.
        dial.setBounds(layout.dialHit.transformedBy(face).getSmallestIntegerContainer());
        lamp.setBounds(layout.lampLit.transformedBy(face).getSmallestIntegerContainer());
        dialValue.setBounds(layout.dialValue.transformedBy(face).getSmallestIntegerContainer());
        return;
    }
    // On the plain face each control has a rectangle in design units to fall back on. The walls
    // are no component, so their area is kept for paint.
    knob.setBounds(faceRect("knob", {155.0f, 92.0f, 250.0f, 250.0f}));
    lamp.setBounds(faceRect("lamp", {268.0f, 50.0f, 24.0f, 24.0f}));
    plainWalls = faceRect("walls", {0.0f, 372.0f, 504.0f, 48.0f}).toFloat();
}

void WumpEditor::repaintDesign(juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;
    // Two pixels more on each side take in edges softened by filtering, which would otherwise
    // leave traces behind a moving layer. The cut with the face then keeps the request inside it.
    const auto area = r.transformedBy(faceTransform())
                          .getSmallestIntegerContainer()
                          .expanded(2)
                          .getIntersection(faceArea());
    if (area.isEmpty())
        return;
    if (repaintObserver)
        repaintObserver(area);
    repaint(area);
}

//==============================================================================
void WumpEditor::tick(float dt)
{
    if (sceneArtComplete())
        updateScene(dt);
    else
        updatePlainLamp(dt);
}

void WumpEditor::updateScene(float dt)
{
    // The values the audio thread raised since the last take, each seen once; only when a block came.
    WumpScene::Published published;
    // The count is compared for inequality only, so a wrap to negative numbers does no harm.
    const int32_t counter = processor.blockCounter.load();
    published.newAudio = counter != lastBlockCounter;
    lastBlockCounter = counter;
    if (published.newAudio)
    {
        // Reading and clearing in one step matters: with a load followed by a store, a peak raised
        // by the audio thread in between would be wiped unseen.
        published.grPeakDb = processor.grPeakDb.exchange(0.0f);
        published.lowBandPeak = processor.lowBandPeak.exchange(0.0f);
        published.midBandPeak = processor.midBandPeak.exchange(0.0f);
        published.highBandPeak = processor.highBandPeak.exchange(0.0f);
    }
    published.knob = knobValue();

    // The step comes first because the lamp, the masks and the list of regions all read what it
    // has just moved.
    scene.step(published, dt);
    lamp.setLevel(scene.blower.lampLevel, scene.grShown());
    // Rewriting the masks touches each of their pixels, so it is done only when the fade has
    // moved. It happens before the repaint requests, so the next paint finds them ready.
    if (scene.castle.fadeStepped())
        dissolve.follow(scene.castle.fade);
    for (const auto& r : scene.regions())
        repaintDesign(r);
}

void WumpEditor::updatePlainLamp(float dt)
{
    float db = processor.grPeakDb.exchange(0.0f);
    processor.lowBandPeak.store(0.0f);
    processor.midBandPeak.store(0.0f);
    processor.highBandPeak.store(0.0f);
    const int32_t counter = processor.blockCounter.load();
    // Without a new block there is no current reading, so the lamp is steered towards dark when
    // the audio stops.
    if (counter == lastBlockCounter)
        db = 0.0f;
    lastBlockCounter = counter;

    // The exponent lifts small amounts so that light compression is visible: 5 dB of 20 gives
    // 0.25, which becomes about 0.44. From 20 dB on the lamp is at its brightest.
    const float target = std::pow(juce::jlimit(0.0f, 1.0f, db / 20.0f), 0.6f);
    // The lamp rises with a time constant of 30 ms and falls with one of 180 ms, so that a short
    // hit remains visible.
    const float tau = target > plainLampLevel ? 0.03f : 0.18f;
    plainLampLevel = easing::smoothTowards(plainLampLevel, target, dt, tau);
    lamp.setLevel(plainLampLevel, db);
}

void WumpEditor::paintWalls(juce::Graphics& g, juce::Rectangle<float> r) const
{
    if (r.isEmpty())
        return;
    // All sizes follow from the height: 48 design units make four courses of 12. At twice the
    // height, bricks and joints double as well.
    const float u = r.getHeight() / 48.0f;
    const float rowHeight = 12.0f * u;
    const float pitch = 34.0f * u;
    const float q = std::max(2.0f * u, 1.0f);

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(r.toNearestInt());
    g.setColour(juce::Colour(mortar));
    g.fillRect(r);

    int k = 0;
    // Starting half a joint down and drawing each brick one joint short leaves the mortar colour
    // showing between them.
    for (float y = r.getY() + q / 2.0f; y < r.getY() + r.getHeight(); y += rowHeight, ++k)
    {
        int j = 0;
        // Odd rows start 17 units further left, half of the 34-unit pitch, so the upright joints
        // alternate. The clip cuts off what sticks out at both ends.
        for (float x = r.getX() - ((k % 2) != 0 ? 17.0f * u : 0.0f); x < r.getX() + r.getWidth();
             x += pitch, ++j)
        {
            // The shade depends only on row and column, so the wall looks the same at each
            // repaint. Row 1, column 2 gives 13 % 11 = 2, hence -0.05, and the brick is darkened
            // by 0.1.
            const float s = brickShades[(7 * k + 3 * j) % 11];
            auto colour = juce::Colour(slateGrey);
            colour = s >= 0.0f ? colour.brighter(2.0f * s) : colour.darker(-2.0f * s);
            g.setColour(colour.interpolatedWith(juce::Colour(slateDark), 0.25f));
            g.fillRect(x + q / 2.0f, y, pitch - q, rowHeight - q);
        }
    }

    // A shadow falls from the top edge and has faded out after 18 units; it is drawn last so that
    // it lies over bricks and mortar alike.
    g.setGradientFill(juce::ColourGradient(juce::Colour(inkColour), 0.0f, r.getY(),
                                           juce::Colour(inkColour).withAlpha(0.0f), 0.0f,
                                           r.getY() + 18.0f * u, false));
    g.fillRect(r.getX(), r.getY(), r.getWidth(), std::max(18.0f * u, 0.0f));
}

//==============================================================================
void WumpEditor::warmArt(int density)
{
    // warm() records the density at once, before an image has arrived, so the test in paint does
    // not start the decoding again on the next repaint.
    warmCache.warm(density);
    // The painter holds on to the images it drew: those of the density before can go.
    painter.forget();
}
