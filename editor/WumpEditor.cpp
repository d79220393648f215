#include "editor/WumpEditor.h"

#include "editor/WumpArtSource.h"
#include "engine/WumpProcessor.h"
#include "kw/art/PngCheck.h"
#include "kw/art/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int designW = 560;
constexpr int designH = 420;

// Four ASCII letters, most significant first.
constexpr int fourLetters(char a, char b, char c, char d)
{
    return int((juce::uint32(juce::uint8(a)) << 24) | (juce::uint32(juce::uint8(b)) << 16) |
               (juce::uint32(juce::uint8(c)) << 8) | juce::uint32(juce::uint8(d)));
}

constexpr int blinkSeed = fourLetters('W', 'u', 'm', 'p');
constexpr int roomSeed = fourLetters('R', 'O', 'O', 'M');
constexpr int headSeed = fourLetters('H', 'E', 'A', 'D');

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

constexpr float brickShades[11] = {0.0f,   0.06f, -0.05f, 0.1f,   -0.02f, 0.04f,
                                   -0.08f, 0.07f, 0.02f,  -0.04f, 0.09f};

const char* const armsPoseNames[6] = {"armsHit",       "armsTomUp",     "armsTomMid",
                                      "armsCymbalHit", "armsCymbalMid", "armsSilence"};
const char* const cymbalFrameNames[3] = {"cymbal", "cymbalL", "cymbalR"};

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

juce::Rectangle<float> widen(juce::Rectangle<float> r, float n)
{
    return {r.getX() - n, r.getY() - n, std::max(r.getWidth() + 2.0f * n, 0.0f),
            std::max(r.getHeight() + 2.0f * n, 0.0f)};
}

juce::Rectangle<float> unite(juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a.getUnion(b);
}

float bandDb(float peak)
{
    if (!(peak > 0.0f))
        return -100.0f;
    return std::max(20.0f * std::log10(peak), -100.0f);
}

float decay(float dt, float tau)
{
    return std::exp(-dt / tau);
}

// Repaint rules: whether the shown copy s takes the value v.
bool followA(float v, float& s, float threshold, bool paced)
{
    if ((std::abs(v - s) > threshold && paced) || (v != s && (v == 0.0f || v == 1.0f)))
    {
        s = v;
        return true;
    }
    return false;
}

bool followB(float v, float& s, float threshold)
{
    if (std::abs(v - s) > threshold || (v != s && v == 0.0f))
    {
        s = v;
        return true;
    }
    return false;
}

bool followC(float v, float& s, float threshold)
{
    if (std::abs(v - s) > threshold || (v != s && (v == 0.0f || v == 1.0f)))
    {
        s = v;
        return true;
    }
    return false;
}

bool followD(float v, float& s, float threshold, bool paced)
{
    if ((std::abs(v - s) > threshold && paced) || (v != s && v == 0.0f))
    {
        s = v;
        return true;
    }
    return false;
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
    const int n = kw::roundHalfEven(gainReductionDb > 0.0f ? (double) gainReductionDb : 0.0);
    if (n != shownDb)
    {
        shownDb = n;
        setDescription(n != 0 ? "Gain reduction: " + juce::String(n) + " decibels" : "Gain reduction: none");
    }
    if (std::abs(level - glow) < 0.004f)
        return;
    glow = level;
    if (!sceneDraws)
        repaint();
}

void WumpEditor::GrLamp::paint(juce::Graphics& g)
{
    if (sceneDraws)
        return;
    const auto b = getLocalBounds().toFloat();
    const float m = std::min(b.getWidth(), b.getHeight());
    const float d = std::max(0.44f * m, 0.0f);
    const float left = b.getX() + (b.getWidth() - m) / 2.0f + 0.28f * m;
    const float top = b.getY() + (b.getHeight() - m) / 2.0f + 0.28f * m;

    if (glow > 0.0f)
    {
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
    r -= t / 2.0f;
    const bool enabled = slider.isEnabled();
    const juce::PathStrokeType stroke(t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc(cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour(juce::Colour(enabled ? slateDark : rim));
    g.strokePath(track, stroke);

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc(cx, cy, r, r, 0.0f, rotaryStartAngle, angle, true);
        g.setColour(juce::Colour(enabled ? slateBlue : muted));
        g.strokePath(value, stroke);
    }

    const float r2 = r - 1.4f * t;
    g.setColour(juce::Colour(knobBody));
    g.fillEllipse(cx - r2, cy - r2, 2.0f * r2, 2.0f * r2);
    g.setColour(juce::Colour(rim));
    g.drawEllipse(cx - r2, cy - r2, 2.0f * r2, 2.0f * r2, 1.5f);

    const float p = std::max(0.12f * r2, 3.0f);
    juce::Path pointer;
    pointer.addRoundedRectangle(-p / 2.0f, 4.0f - r2, p, 0.45f * r2, p / 2.0f);
    g.setColour(juce::Colour(cream));
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(cx, cy));
}

//==============================================================================
WumpEditor::WumpEditor(WumpProcessor& p) : WumpEditor(p, wumpArtSource()) {}

WumpEditor::WumpEditor(WumpProcessor& p, const kw::ArtSource& source)
    : kw::EditorBase(p, source, designW, designH), processor(p), artSource(source),
      knob(p.apvts, "wump", "Wump"),
      lamp("Gain reduction", "Gain reduction: none",
           "Glows brighter the harder Wump is pressing the room down. Dark means no gain reduction."),
      random(blinkSeed), artPool(1)
{
    knob.slider.setHelpText(helpTextOfKnob());

    addAndMakeVisible(lamp);

    const bool scene = sceneArtComplete();
    if (scene)
    {
        setUpDial();
    }
    else
    {
        knob.slider.setLookAndFeel(&slateLook);
        addAndMakeVisible(knob);
    }

    lastBlockCounter = processor.blockCounter.load();

    ticker.callback = [this]
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        float dt;
        if (lastTickMs > 0.0)
            dt = (float) juce::jlimit(0.001, 0.1, (now - lastTickMs) * 0.001);
        else
            dt = sceneArtComplete() ? 1.0f / 60.0f : 1.0f / 30.0f;
        lastTickMs = now;
        tick(dt);
    };
    ticker.startTimerHz(scene ? 60 : 30);

    initialiseSize();
}

WumpEditor::~WumpEditor()
{
    artPool.removeAllJobs(true, 4000);
    ticker.stopTimer();
    knob.slider.setLookAndFeel(nullptr);
    dial.setLookAndFeel(nullptr);
    ticker.callback = nullptr;
    // The members go in reverse order: the ticker, the pool, the cache, the masks, the attachment, and
    // only then the dial and the look-and-feels that the controls used.
}

void WumpEditor::setUpDial()
{
    dial.setLookAndFeel(&blankLook);
    dial.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    dial.setTitle("Wump");
    dial.setDescription(knob.slider.getDescription());
    dial.setHelpText(
        knob.slider.getHelpText() +
        " On the face it is the dial on the blower: drag up or down. The bouncy castle goes down as "
        "it goes up.");
    dial.setMouseCursor(juce::MouseCursor::PointingHandCursor);

    auto* parameter = processor.apvts.getParameter("wump");
    dialAttachment.reset();
    if (parameter != nullptr)
    {
        dialAttachment = std::make_unique<juce::SliderParameterAttachment>(*parameter, dial, nullptr);
        if (parameter->getParameterIndex() >= 0)
            dial.getProperties().set("kwControlParameterIndex", parameter->getParameterIndex());
        dial.setDoubleClickReturnValue(true, parameter->convertFrom0to1(parameter->getDefaultValue()));
    }

    addAndMakeVisible(dial);
    lamp.sceneDraws = true;

    float knobValue = 35.0f;
    if (auto* raw = processor.apvts.getRawParameterValue("wump"))
        knobValue = raw->load();
    heldState = toState = fromState = quantiseState(knobValue, 2);
    needleAngle = (knobValue - 35.0f) * 2.2f + layoutX("dialAngle");

    auto halfSize = [](juce::Rectangle<float> r)
    {
        return std::make_pair(std::max(kw::roundHalfEven(r.getWidth() * 0.5), 8),
                              std::max(kw::roundHalfEven(r.getHeight() * 0.5), 8));
    };

    const auto [rw, rh] = halfSize(layoutRect("room"));
    buildNoiseMask(roomNoise, rw, rh, roomSeed, 5, 3);
    roomToMask = juce::Image(juce::Image::SingleChannel, rw, rh, true, juce::SoftwareImageType());
    roomFromMask = juce::Image(juce::Image::SingleChannel, rw, rh, true, juce::SoftwareImageType());
    ++roomMaskVersion;

    const auto [hw, hh] = halfSize(layoutRect("head"));
    buildNoiseMask(headNoise, hw, hh, headSeed, 3, 2);
    headToMask = juce::Image(juce::Image::SingleChannel, hw, hh, true, juce::SoftwareImageType());
    headFromMask = juce::Image(juce::Image::SingleChannel, hw, hh, true, juce::SoftwareImageType());
}

bool WumpEditor::sceneArtComplete() const
{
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
int WumpEditor::quantiseState(float value, int current)
{
    auto midpoint = [](int k)
    { return (float) (stateValues[(size_t) k - 1] + stateValues[(size_t) k]) * 0.5f; };

    int i = 0;
    for (int k = 1; k <= 5; ++k)
    {
        if (value >= midpoint(k))
            i = k;
        else
            break;
    }
    if (current < i && value < midpoint(i) + 1.5f)
        return std::max(current, i - 1);
    if (i < current && value > midpoint(i + 1) - 1.5f)
        return std::min(i + 1, current);
    return i;
}

juce::String WumpEditor::roomLayerName(int state)
{
    if (state < 0 || state > 5)
        return {};
    if (state == 2)
        return "panel";
    return "room" + juce::String(stateValues[(size_t) state]);
}

juce::String WumpEditor::headLayerName(int state)
{
    if (state < 0 || state > 5)
        return {};
    return "head" + juce::String(stateValues[(size_t) state]);
}

juce::String WumpEditor::lipLayerName(int state)
{
    if (state < 3 || state > 5)
        return {};
    return "lip" + juce::String(stateValues[(size_t) state]);
}

void WumpEditor::buildNoiseMask(juce::Image& image, int w, int h, int seed, int cells, int octaves)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    image = juce::Image(juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    std::vector<float> field((size_t) (w * h), 0.0f);
    juce::Random generator(seed);

    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };

    for (int octave = 0; octave < octaves; ++octave)
    {
        const int cellsX = cells * (1 << octave);
        const int cellsY = std::max(cellsX * h / w, 2);
        const int stride = cellsX + 1;
        std::vector<float> grid((size_t) (stride * (cellsY + 1)));
        for (auto& v : grid)
            v = generator.nextFloat();
        const float weight = std::ldexp(1.0f, -octave);

        for (int y = 0; y < h; ++y)
        {
            const float fy = (float) y / (float) h * (float) cellsY;
            const int iy = (int) fy;
            const float ty = s(fy - (float) iy);
            for (int x = 0; x < w; ++x)
            {
                const float fx = (float) x / (float) w * (float) cellsX;
                const int ix = (int) fx;
                const float tx = s(fx - (float) ix);
                auto g = [&](int row, int col) { return grid[(size_t) (row * stride + col)]; };
                const float top = lerp(g(iy, ix), g(iy, ix + 1), tx);
                const float bottom = lerp(g(iy + 1, ix), g(iy + 1, ix + 1), tx);
                field[(size_t) (y * w + x)] += lerp(top, bottom, ty) * weight;
            }
        }
    }

    // Equalise: each pixel's grey is its rank, so the dissolve sweeps evenly through the levels.
    std::vector<float> sorted(field);
    std::sort(sorted.begin(), sorted.end());
    const int n = w * h;
    const double scale = 255.0 / (double) std::max(n - 1, 1);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* line = data.getLinePointer(y);
        for (int x = 0; x < w; ++x)
        {
            const float v = field[(size_t) (y * w + x)];
            const auto rank = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
            line[x * data.pixelStride] =
                (juce::uint8) juce::jlimit(0, 255, kw::roundHalfEven((double) rank * scale));
        }
    }
}

void WumpEditor::updateDissolve(const juce::Image& noise, juce::Image& toMask, juce::Image& fromMask, float t)
{
    if (!noise.isValid() || !toMask.isValid() || !fromMask.isValid())
        return;
    const int w = std::min({noise.getWidth(), toMask.getWidth(), fromMask.getWidth()});
    const int h = std::min({noise.getHeight(), toMask.getHeight(), fromMask.getHeight()});
    const float threshold = t * 1.2f * 255.0f - 25.5f;
    // The noise holds grey levels: each maps to its mask level once.
    std::array<juce::uint8, 256> levelOf;
    for (int level = 0; level < 256; ++level)
        levelOf[(size_t) level] = (juce::uint8) juce::jlimit(
            0, 255, kw::roundHalfEven(((double) threshold - (double) (float) level) * 6.0 + 128.0));

    const juce::Image::BitmapData source(noise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(toMask, juce::Image::BitmapData::writeOnly);
    juce::Image::BitmapData from(fromMask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = source.getLinePointer(y);
        auto* outTo = to.getLinePointer(y);
        auto* outFrom = from.getLinePointer(y);
        for (int x = 0; x < w; ++x)
        {
            const auto a = levelOf[in[x * source.pixelStride]];
            outTo[x * to.pixelStride] = a;
            outFrom[x * from.pixelStride] = (juce::uint8) (255 - a);
        }
    }
}

float WumpEditor::smoothTowards(float a, float b, float dt, float tau)
{
    const float r = a + (1.0f - std::exp(-dt / tau)) * (b - a);
    return std::abs(r - b) <= 0.001f ? b : r;
}

//==============================================================================
juce::Rectangle<float> WumpEditor::layoutRect(const char* key) const
{
    // The layout documents never change under an editor: each key is read from them once.
    const std::string_view name(key != nullptr ? key : "");
    const auto known = layoutCache.find(name);
    if (known != layoutCache.end())
        return known->second;
    const auto r = art.documents.rect(juce::String::fromUTF8(name.data(), (int) name.size()), {});
    layoutCache.emplace(std::string(name), r);
    return r;
}

juce::Rectangle<float> WumpEditor::layoutRect(const juce::String& key) const
{
    return layoutRect(key.toRawUTF8());
}

float WumpEditor::layoutX(const char* key) const
{
    return layoutRect(key).getX();
}

float WumpEditor::stateLayoutValue(const char* prefix) const
{
    const juce::String stem(prefix);
    const float to =
        layoutRect(stem + juce::String(stateValues[(size_t) juce::jlimit(0, 5, toState)])).getX();
    if (fading())
    {
        const float from =
            layoutRect(stem + juce::String(stateValues[(size_t) juce::jlimit(0, 5, fromState)])).getX();
        return from + (to - from) * fade;
    }
    return to;
}

juce::AffineTransform WumpEditor::faceTransform() const
{
    const auto face = faceArea();
    return juce::AffineTransform::scale(faceScale()).translated((float) face.getX(), (float) face.getY());
}

juce::AffineTransform WumpEditor::bounceOffset() const
{
    if (bounceShown > 0.0f)
        return juce::AffineTransform::translation(0.0f, 1.6f * bounceShown);
    return {};
}

juce::AffineTransform WumpEditor::squash() const
{
    return juce::AffineTransform::scale(1.0f, 1.0f - 0.012f * bounceShown, 0.0f, layoutRect("floorY").getY());
}

juce::AffineTransform WumpEditor::micTransform(int side, float wobble) const
{
    const float sign = side == 0 ? -1.0f : 1.0f;
    const float degrees = (stateLayoutValue("micLean") + 0.9f * wobble) * sign;
    const auto foot = layoutRect(side == 0 ? "micFootL" : "micFootR").getPosition();
    return juce::AffineTransform::rotation(juce::degreesToRadians(degrees), foot.x, foot.y)
        .translated(0.0f, stateLayoutValue("micSink"))
        .followedBy(bounceOffset());
}

juce::AffineTransform WumpEditor::legTransform(float lift) const
{
    const auto hip = layoutRect("hip").getPosition();
    const auto amount = layoutRect("legLift").getPosition();
    return juce::AffineTransform::rotation(juce::degreesToRadians(lift * amount.x), hip.x, hip.y)
        .translated(0.0f, -lift * amount.y)
        .followedBy(bounceOffset());
}

juce::AffineTransform WumpEditor::rippleTransform(float progress) const
{
    const float r = juce::jlimit(0.0f, 1.0f, progress) * 0.45f + 0.75f;
    const auto centre = layoutRect("kitCentre").getPosition();
    return juce::AffineTransform::scale(r, 0.4f * r + 0.6f, centre.x, centre.y);
}

juce::AffineTransform WumpEditor::sweatTransform(float progress) const
{
    const float a = juce::jlimit(0.0f, 1.0f, progress);
    const float s = 0.3f * a + 0.9f;
    const auto centre = layoutRect("headCentre").getPosition();
    return juce::AffineTransform::scale(s, s, centre.x, centre.y)
        .translated(0.0f, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)));
}

//==============================================================================
namespace
{
// Side of the square tiles, in image pixels, by which layers are searched for visible pixels.
constexpr int tileSide = 8;

int densityForScale(float pixelScale)
{
    return juce::jlimit(1, 3, (int) std::ceil(pixelScale - 0.001f));
}

bool onWholePixels(float v)
{
    return std::abs(v - std::round(v)) < 0.001f;
}

// Where a device pixel samples a mask stretched by `scale` from `offset` along one axis, as the framework's
// smooth resampling finds it: the two neighbouring mask pixels and the weight of the second in 256ths, one
// edge pixel alone beyond the mask's outer pixel centres.
struct Tap
{
    int first, second, weight;
};

std::vector<Tap> maskTaps(int firstPixel, int pixels, float scale, float offset, int maskPixels)
{
    std::vector<Tap> taps((size_t) std::max(pixels, 0));
    for (int i = 0; i < pixels; ++i)
    {
        const int position = (int) ((((float) (firstPixel + i) + 0.5f) - offset) / scale * 256.0f) - 128;
        const int low = position >> 8;
        if (low >= 0 && low < maskPixels - 1)
            taps[(size_t) i] = {low, low + 1, position & 255};
        else
        {
            const int edge = juce::jlimit(0, maskPixels - 1, low);
            taps[(size_t) i] = {edge, edge, 0};
        }
    }
    return taps;
}

// A pixel sampled between four, weighted in 256ths along each axis, rounded as the framework's smooth
// resampling rounds it. p00 and p01 are each the left of two neighbouring pixels, on a row and the next.
inline void averageFour(const juce::uint8* p00, const juce::uint8* p01, juce::uint32 fx, juce::uint32 fy,
                        juce::uint8* dest)
{
#if defined(__SSE2__)
    // Each row's two pixels are weighed across first, exactly: (256 - fx) p + fx q stays below 2^16. Only
    // the weighing down needs 32 bits; the sum is the same integer either way.
    const auto zero = _mm_setzero_si128();
    auto top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p00)), zero);
    auto bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p01)), zero);
    const auto across = _mm_set_epi16((short) fx, (short) fx, (short) fx, (short) fx, (short) (256 - fx),
                                      (short) (256 - fx), (short) (256 - fx), (short) (256 - fx));
    top = _mm_mullo_epi16(top, across);
    bottom = _mm_mullo_epi16(bottom, across);
    const auto rows = _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom));
    const auto down = _mm_set_epi16((short) fy, (short) fy, (short) fy, (short) fy, (short) (256 - fy),
                                    (short) (256 - fy), (short) (256 - fy), (short) (256 - fy));
    const auto low = _mm_mullo_epi16(rows, down), high = _mm_mulhi_epu16(rows, down);
    auto sum = _mm_add_epi32(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(256 * 128)), 16);
    const auto bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    const auto packed = (juce::uint32) _mm_cvtsi128_si32(bytes);
    std::memcpy(dest, &packed, 4);
#else
    const juce::uint32 w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w11 = fx * fy,
                       w01 = (256 - fx) * fy;
    for (int i = 0; i < 4; ++i)
        dest[i] = (juce::uint8)((256u * 128u + w00 * p00[i] + w10 * p00[4 + i] + w11 * p01[4 + i] +
                                 w01 * p01[i]) >>
                                16);
#endif
}

// What a blit of its own costs, in pixels blended: sparing fewer clear pixels than this is not worth one.
constexpr int pixelsPerBlit = 480;

// The visible strips of an image as fewer, larger rectangles that each are worth a blit of their own:
// within a row of tiles, runs closer than a blit's worth are joined, and a lone run grows the lone
// rectangle above it while that wastes less than a blit. The rectangles never overlap.
std::vector<juce::Rectangle<int>> blitAreas(const std::vector<juce::Rectangle<int>>& strips, int height)
{
    std::vector<juce::Rectangle<int>> areas, open, runs;
    for (int ty = 0; ty < height; ty += tileSide)
    {
        runs.clear();
        for (const auto& r : strips)
            if (r.getY() <= ty && ty < r.getBottom())
                runs.push_back(r.withY(ty).withHeight(std::min(tileSide, r.getBottom() - ty)));
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.getX() < b.getX(); });
        std::vector<juce::Rectangle<int>> joined;
        for (const auto& r : runs)
        {
            if (!joined.empty() && (r.getX() - joined.back().getRight()) * r.getHeight() < pixelsPerBlit)
                joined.back() = joined.back().getUnion(r);
            else
                joined.push_back(r);
        }
        if (open.size() == 1 && joined.size() == 1 && open[0].getBottom() == ty)
        {
            const auto merged = open[0].getUnion(joined[0]);
            if ((double) merged.getWidth() * merged.getHeight() <
                (double) open[0].getWidth() * open[0].getHeight() +
                    (double) joined[0].getWidth() * joined[0].getHeight() + pixelsPerBlit)
            {
                open[0] = merged;
                continue;
            }
        }
        areas.insert(areas.end(), open.begin(), open.end());
        open = joined;
    }
    areas.insert(areas.end(), open.begin(), open.end());
    return areas;
}

// The scratch image, made larger when it cannot hold the area; it never shrinks, so painting
// stops allocating once the largest area has been seen.
juce::Image& grownToHold(juce::Image& scratch, juce::Rectangle<int> area)
{
    if (!scratch.isValid() || scratch.getWidth() < area.getWidth() || scratch.getHeight() < area.getHeight())
        scratch = juce::Image(juce::Image::ARGB,
                              std::max(area.getWidth(), scratch.isValid() ? scratch.getWidth() : 0),
                              std::max(area.getHeight(), scratch.isValid() ? scratch.getHeight() : 0), false,
                              juce::SoftwareImageType());
    return scratch;
}

// Whether the framework draws an image under this image-to-device transform as a plain copy of its
// pixels: any translation when sampling the nearest pixel, else one that is whole, or within an eighth
// of a pixel of it.
bool blitsOneToOne(const juce::AffineTransform& t, bool nearest)
{
    constexpr float error = 0.002f;
    if (!(std::abs(t.mat00 - 1.0f) < error && std::abs(t.mat11 - 1.0f) < error && std::abs(t.mat01) < error &&
          std::abs(t.mat10) < error))
        return false;
    if (nearest)
        return true;
    const auto tx = (int) (t.getTranslationX() * 256.0f);
    const auto ty = (int) (t.getTranslationY() * 256.0f);
    return ((tx | ty) & 224) == 0;
}

// Where the framework's nearest-pixel blit puts an image's top left under this image-to-device transform.
juce::Point<int> nearestBlitPosition(const juce::AffineTransform& t)
{
    return {((int) (t.getTranslationX() * 256.0f) + 128) >> 8,
            ((int) (t.getTranslationY() * 256.0f) + 128) >> 8};
}
} // namespace

const juce::Image& WumpEditor::layerImage(const juce::String& name, float pixelScale) const
{
    static const juce::Image none;
    if (densityForScale(pixelScale) == warmDensity)
    {
        const auto cached = warmCache.find(name);
        if (cached != warmCache.end() && cached->second.isValid())
            return cached->second;
    }
    const auto* layer = art.layer(name);
    return layer != nullptr ? layer->image(pixelScale) : none;
}

const WumpEditor::ImageFacts& WumpEditor::factsOf(const juce::Image& image) const
{
    auto& facts = imageFacts[image.getPixelData()];
    if (facts.image.isValid())
        return facts;

    facts.image = image;
    const int w = image.getWidth(), h = image.getHeight();
    if (image.getFormat() != juce::Image::ARGB)
    {
        facts.opaque = image.getFormat() == juce::Image::RGB;
        return facts;
    }

    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    bool opaque = true;
    std::vector<bool> row;
    for (int ty = 0; ty < h; ty += tileSide)
    {
        const int rows = std::min(tileSide, h - ty);
        row.assign((size_t) (w + tileSide - 1) / tileSide, false);
        for (int y = ty; y < ty + rows; ++y)
        {
            const auto* line = data.getLinePointer(y);
            for (int x = 0; x < w; ++x)
            {
                const auto alpha =
                    reinterpret_cast<const juce::PixelARGB*>(line + x * data.pixelStride)->getAlpha();
                opaque = opaque && alpha == 255;
                if (alpha != 0)
                    row[(size_t) (x / tileSide)] = true;
            }
        }
        // Each run of tiles with something to show, as one strip.
        for (size_t i = 0; i < row.size();)
        {
            if (!row[i])
            {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < row.size() && row[j])
                ++j;
            const int x0 = (int) i * tileSide;
            const juce::Rectangle<int> strip(x0, ty, std::min(w, (int) j * tileSide) - x0, rows);
            // A strip under one of the same width grows it instead.
            auto same = std::find_if(facts.visible.begin(), facts.visible.end(),
                                     [&](const juce::Rectangle<int>& r) {
                                         return r.getX() == strip.getX() &&
                                                r.getWidth() == strip.getWidth() &&
                                                r.getBottom() == strip.getY();
                                     });
            if (same != facts.visible.end())
                same->setHeight(same->getHeight() + rows);
            else
                facts.visible.push_back(strip);
            i = j;
        }
    }
    facts.opaque = opaque;
    // A clear rim: then the samples on the image's edges, where the framework weighs them by how much
    // of each pixel the image covers, hold next to nothing.
    bool clearRim = w >= 2 && h >= 2;
    for (int y = 0; y < h && clearRim; ++y)
        for (int x = 0; x < w && clearRim; ++x)
        {
            if (y >= 1 && y < h - 1 && x == 1)
                x = w - 1;
            clearRim = data.getPixelColour(x, y).getAlpha() == 0;
        }
    facts.clearRim = clearRim;
    for (const auto& r : facts.visible)
        facts.visibleBounds = facts.visibleBounds.getUnion(r);
    // Worth clipping to only when it leaves out a good part of the image.
    double area = 0.0;
    for (const auto& r : facts.visible)
        area += (double) r.getWidth() * r.getHeight();
    facts.sparse = area < 0.8 * (double) w * h;
    for (const auto& r : blitAreas(facts.visible, h))
        facts.blits.push_back({r, image.getClippedImage(r)});
    return facts;
}

void WumpEditor::drawLayer(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                           const juce::AffineTransform& t, float opacity) const
{
    const auto* layer = art.layer(name);
    if (layer == nullptr || layer->maxDensity < 1 || rect.isEmpty() || !(opacity > 0.0f))
        return;

    // A small repaint region touches few layers: the rest are not worth setting up.
    const auto toComponent = t.followedBy(faceTransform());
    if (!g.clipRegionIntersects(rect.transformedBy(toComponent).getSmallestIntegerContainer().expanded(1)))
        return;

    const float k = std::sqrt(std::abs(t.getDeterminant()));
    const float p = art.densityFor(g);
    const float pixelScale = k * p;
    const int n = densityForScale(pixelScale);
    const auto& image = layerImage(name, pixelScale);
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    // An unturned layer whose pixels land one to one on the device's is blitted, not resampled.
    const bool nearest = t.mat01 == 0.0f && t.mat10 == 0.0f &&
                         std::abs(pixelScale - (float) n) < 0.002f * (float) n &&
                         layer->slots[(size_t) n - 1].data != nullptr;

    const auto& facts = factsOf(image);
    const auto placed = juce::AffineTransform::scale(rect.getWidth() / (float) image.getWidth(),
                                                     rect.getHeight() / (float) image.getHeight())
                            .translated(rect.getX(), rect.getY())
                            .followedBy(toComponent);
    const float physical = faceScale() > 0.0f ? p / faceScale() : 1.0f;
    if (quickPaint && !nearest && drawResampled(g, image, facts, placed.scaled(physical), physical, opacity))
        return;

    if (quickPaint && nearest && facts.sparse && drawBlits(g, facts, rect, toComponent, physical, opacity))
        return;

    juce::Graphics::ScopedSaveState state(g);
    // Only the tiles that show anything are drawn: the rest would leave every pixel as it was.
    if (facts.sparse && quickPaint)
    {
        // A blit cuts its clip region out of a table of the whole image, one hole at a time: for a blit
        // a ragged region costs more than the empty tiles it spares, so it keeps only their bounds.
        if (blitsOneToOne(placed.scaled(physical), nearest))
        {
            if (!g.reduceClipRegion(
                    facts.visibleBounds.toFloat().transformedBy(placed).getSmallestIntegerContainer()))
                return;
        }
        else
        {
            juce::RectangleList<int> visible;
            for (const auto& r : facts.visible)
                visible.add(r.toFloat().expanded(2.0f).transformedBy(placed).getSmallestIntegerContainer());
            if (!g.reduceClipRegion(visible))
                return;
        }
    }
    g.addTransform(toComponent);
    g.setOpacity(std::min(opacity, 1.0f));

    if (nearest)
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(image, rect, juce::RectanglePlacement::stretchToFit);
}

bool WumpEditor::drawBlits(juce::Graphics& g, const ImageFacts& facts, juce::Rectangle<float> rect,
                           const juce::AffineTransform& toComponent, float physical, float opacity) const
{
    // The parts of a sparse layer that show anything, each blitted to where the framework's nearest-pixel
    // blit of the whole image puts it. Device pixels must be whole multiples of component pixels.
    const auto& image = facts.image;
    if (facts.blits.empty() || !onWholePixels(physical) || physical < 0.999f || image.getWidth() <= 0 ||
        image.getHeight() <= 0)
        return false;
    const auto fit = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit(image.getBounds().toFloat(), rect);
    const auto t = fit.followedBy(toComponent.followedBy(juce::AffineTransform::scale(physical)));
    if (!blitsOneToOne(t, true))
        return false;
    const auto at = nearestBlitPosition(t);

    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.setOpacity(std::min(opacity, 1.0f));
    for (const auto& [area, part] : facts.blits)
        if (g.clipRegionIntersects(area + at))
            g.drawImageAt(part, at.x + area.getX(), at.y + area.getY());
    return true;
}

bool WumpEditor::drawResampled(juce::Graphics& g, const juce::Image& image, const ImageFacts& facts,
                               const juce::AffineTransform& toDevice, float physical, float opacity) const
{
    // The framework's smooth resampling, done here for an image with a clear rim, so that only the pixels
    // near something visible are sampled, and the empty ones are skipped. Device pixels must be whole
    // multiples of component pixels, and the image must not shrink much, so that a device pixel on the
    // image's edge reaches little further in than the rim.
    const auto& t = toDevice;
    if (image.getFormat() != juce::Image::ARGB || !facts.clearRim || !onWholePixels(physical) ||
        physical < 0.999f || t.mat00 * t.mat00 + t.mat10 * t.mat10 < 0.5f ||
        t.mat01 * t.mat01 + t.mat11 * t.mat11 < 0.5f || t.isSingularity())
        return false;

    const auto deviceClip = g.getClipBounds()
                                .toFloat()
                                .transformedBy(juce::AffineTransform::scale(physical))
                                .getSmallestIntegerContainer();
    const auto bounds =
        image.getBounds().toFloat().transformedBy(t).getSmallestIntegerContainer().getIntersection(
            deviceClip);
    if (bounds.isEmpty())
        return true;

    // The values shown change at most every other tick, while the room behind them may be repainted on
    // every one: a layer under the transform of its last resampling, inside the pixels sampled then, is
    // blitted from that.
    auto& kept = keptResamplings[image.getPixelData()];
    const int bandRows = 12 * (int) std::lround(physical);
    if (!(kept.image.isValid() && kept.toDevice == t && kept.bandRows == bandRows &&
          kept.sampled.contains(bounds)))
    {
        kept.toDevice = t;
        kept.bandRows = bandRows;
        kept.sampled = bounds;
        kept.area = {};
        juce::RectangleList<int> work;
        for (const auto& r : facts.visible)
            work.add(r.expanded(2).toFloat().transformedBy(t).getSmallestIntegerContainer().getIntersection(
                bounds));
        if (!work.isEmpty())
            resample(image, t, work, kept);
    }
    if (kept.area.isEmpty())
        return true;

    // Blitted in bands of rows, each cut into the runs of columns that hold anything: blending clear pixels
    // costs as much as blending any others, and a blit of its own costs about as much as blending some
    // hundreds of them.
    const auto area = kept.area;
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.setOpacity(std::min(opacity, 1.0f));
    const int w = area.getWidth(), shortestGap = std::max(8, pixelsPerBlit / bandRows);
    for (int top = 0, band = 0; top < area.getHeight(); top += bandRows, ++band)
    {
        const int rows = std::min(bandRows, area.getHeight() - top);
        if (!g.clipRegionIntersects({area.getX(), area.getY() + top, w, rows}))
            continue;
        const auto* drawn = kept.drawnColumns.data() + (size_t) band * (size_t) w;
        for (int x = 0; x < w;)
        {
            if (drawn[x] == 0)
            {
                ++x;
                continue;
            }
            int end = x + 1, gap = 0;
            for (int i = end; i < w && gap < shortestGap; ++i)
            {
                if (drawn[i] != 0)
                {
                    end = i + 1;
                    gap = 0;
                }
                else
                    ++gap;
            }
            g.drawImageAt(kept.image.getClippedImage({x, top, end - x, rows}), area.getX() + x,
                          area.getY() + top);
            x = end;
        }
    }
    return true;
}

void WumpEditor::resample(const juce::Image& image, const juce::AffineTransform& t,
                          const juce::RectangleList<int>& work, KeptResampling& kept)
{
    const auto area = work.getBounds();
    kept.area = area;
    auto& scratch = grownToHold(kept.image, area);
    const int bandRows = kept.bandRows;
    auto& drawnColumns = kept.drawnColumns;
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(scratch, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memset(out.getLinePointer(y), 0, (size_t) area.getWidth() * 4);

    const auto inverse = t.inverted();
    const int maxX = image.getWidth() - 1, maxY = image.getHeight() - 1;
    const auto stepX = (juce::int64) std::llround(inverse.mat00 * 65536.0f);
    const auto stepY = (juce::int64) std::llround(inverse.mat10 * 65536.0f);
    const size_t line = (size_t) source.lineStride;
    const int bands = (area.getHeight() + bandRows - 1) / bandRows;
    drawnColumns.assign((size_t) bands * (size_t) area.getWidth(), 0);
    for (const auto& r : work)
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            float sx = (float) r.getX() + 0.5f, sy = (float) y + 0.5f;
            inverse.transformPoint(sx, sy);
            auto u = (juce::int64)(sx * 65536.0f), v = (juce::int64)(sy * 65536.0f);
            auto* dest = out.getLinePointer(y - area.getY()) + (size_t) (r.getX() - area.getX()) * 4;
            auto* drawn = drawnColumns.data() +
                          (size_t) ((y - area.getY()) / bandRows) * (size_t) area.getWidth() -
                          area.getX();
            for (int x = r.getX(); x < r.getRight(); ++x, u += stepX, v += stepY, dest += 4)
            {
                const int hx = (int) (u >> 8) - 128, hy = (int) (v >> 8) - 128;
                const int lx = hx >> 8, ly = hy >> 8;
                // Beyond the pixels next to the rim the framework samples the clear rim alone.
                if (lx < 0 || ly < 0 || lx >= maxX || ly >= maxY)
                    continue;
                const auto* p00 = source.getLinePointer(ly) + (size_t) lx * 4;
                const auto* p01 = p00 + line;
                constexpr int a = juce::PixelARGB::indexA;
                if ((p00[a] | p00[4 + a] | p01[a] | p01[4 + a]) == 0)
                    continue;
                averageFour(p00, p01, (juce::uint32)(hx & 255), (juce::uint32)(hy & 255), dest);
                drawn[x] = 1;
            }
        }
}

void WumpEditor::drawMaskedLayer(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                                 juce::Rectangle<float> maskRect, const juce::Image& mask,
                                 const juce::AffineTransform& t) const
{
    if (!mask.isValid())
        return;
    if (quickPaint && drawMaskedBlit(g, name, rect, maskRect, mask, t))
        return;
    juce::Graphics::ScopedSaveState state(g);
    // The mask is resampled over the whole clip: first cut that down to where the layer lands.
    if (quickPaint &&
        !g.reduceClipRegion(
            rect.transformedBy(t.followedBy(faceTransform())).getSmallestIntegerContainer().expanded(1)))
        return;
    const auto placement = juce::AffineTransform::scale(maskRect.getWidth() / (float) mask.getWidth(),
                                                        maskRect.getHeight() / (float) mask.getHeight())
                               .translated(maskRect.getX(), maskRect.getY())
                               .followedBy(t)
                               .followedBy(faceTransform());
    g.reduceClipRegion(mask, placement);
    drawLayer(g, name, rect, t, 1.0f);
}

bool WumpEditor::drawMaskedBlit(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                                juce::Rectangle<float> maskRect, const juce::Image& mask,
                                const juce::AffineTransform& t) const
{
    // A layer blitted one to one through a mask stretched without turning: the mask is resampled, and the
    // layer's pixels weighed by it, here, as the framework's clip and image fill would, into one image
    // that is then blitted. Anything else takes the framework's way.
    const auto* layer = art.layer(name);
    if (layer == nullptr || layer->maxDensity < 1 || rect.isEmpty() || maskRect.isEmpty() ||
        mask.getFormat() != juce::Image::SingleChannel || mask.getWidth() < 1 || mask.getHeight() < 1 ||
        t.mat00 != 1.0f || t.mat11 != 1.0f || t.mat01 != 0.0f || t.mat10 != 0.0f)
        return false;
    const float p = art.densityFor(g);
    const int n = densityForScale(p);
    const float c = faceScale();
    if (std::abs(p - (float) n) >= 0.002f * (float) n || layer->slots[(size_t) n - 1].data == nullptr ||
        !(c > 0.0f))
        return false;
    const float physical = p / c;
    if (!onWholePixels(physical) || physical < 0.999f)
        return false;
    const auto& image = layerImage(name, p);
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;

    const auto toDevice = t.followedBy(faceTransform()).scaled(physical);
    const auto placed = juce::AffineTransform::scale(rect.getWidth() / (float) image.getWidth(),
                                                     rect.getHeight() / (float) image.getHeight())
                            .translated(rect.getX(), rect.getY())
                            .followedBy(toDevice);
    if (!blitsOneToOne(placed, true))
        return false;
    const auto at = nearestBlitPosition(placed);
    const int ix = at.x, iy = at.y;
    const juce::Rectangle<int> imageArea(ix, iy, image.getWidth(), image.getHeight());

    const auto maskArea = maskRect.transformedBy(toDevice);
    const float sx = maskArea.getWidth() / (float) mask.getWidth(),
                sy = maskArea.getHeight() / (float) mask.getHeight();
    const auto deviceClip = g.getClipBounds()
                                .toFloat()
                                .transformedBy(juce::AffineTransform::scale(physical))
                                .getSmallestIntegerContainer();
    const auto area =
        imageArea.getIntersection(deviceClip).getIntersection(maskArea.getSmallestIntegerContainer());
    if (area.isEmpty())
        return true;

    // Pixels only part covered by the mask's rectangle are weighed by that cover as well; this way
    // takes them only when the layer shows nothing there.
    const juce::Rectangle<int> inner((int) std::ceil(maskArea.getX()), (int) std::ceil(maskArea.getY()),
                                     (int) std::floor(maskArea.getRight()) - (int) std::ceil(maskArea.getX()),
                                     (int) std::floor(maskArea.getBottom()) -
                                         (int) std::ceil(maskArea.getY()));
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    auto shows = [&](int x, int y) { return source.getPixelColour(x - ix, y - iy).getAlpha() != 0; };
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const bool rowInside = y >= inner.getY() && y < inner.getBottom();
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (rowInside && x == inner.getX() && inner.getRight() < area.getRight())
                x = std::max(x, inner.getRight());
            else if (rowInside && x >= inner.getX() && x < inner.getRight())
                continue;
            if (shows(x, y))
                return false;
        }
    }

    auto& scratch = grownToHold(resampleScratch, area);
    const auto columns = maskTaps(area.getX(), area.getWidth(), sx, maskArea.getX(), mask.getWidth());
    const auto rows = maskTaps(area.getY(), area.getHeight(), sy, maskArea.getY(), mask.getHeight());
    {
        const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out(scratch, juce::Image::BitmapData::writeOnly);
        auto levelAt = [&](int x, const Tap& row, const juce::uint8* m0, const juce::uint8* m1)
        {
            const auto& tap = columns[(size_t) x];
            const auto w = (juce::uint32) tap.weight, v = (juce::uint32) row.weight;
            return (int) ((32768u + (256u - w) * (256u - v) * m0[tap.first * m.pixelStride] +
                           w * (256u - v) * m0[tap.second * m.pixelStride] +
                           w * v * m1[tap.second * m.pixelStride] +
                           (256u - w) * v * m1[tap.first * m.pixelStride]) >>
                          16);
        };
        for (int y = 0; y < area.getHeight(); ++y)
        {
            const int deviceY = area.getY() + y;
            auto* dest = reinterpret_cast<juce::PixelARGB*>(out.getLinePointer(y));
            const bool rowInside = deviceY >= inner.getY() && deviceY < inner.getBottom();
            const auto& row = rows[(size_t) y];
            const auto* m0 = m.getLinePointer(row.first);
            const auto* m1 = m.getLinePointer(row.second);
            const auto* src = reinterpret_cast<const juce::PixelARGB*>(source.getLinePointer(deviceY - iy));
            int previous = -1;
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const int deviceX = area.getX() + x;
                if (!rowInside || deviceX < inner.getX() || deviceX >= inner.getRight())
                {
                    dest[x].setARGB(0, 0, 0, 0);
                    previous = -1;
                    continue;
                }
                auto pixel = src[deviceX - ix];
                if (pixel.getAlpha() == 0)
                {
                    // Nothing to weigh; the level is found later only if a run of 254 needs it.
                    dest[x] = pixel;
                    previous = -2;
                    continue;
                }
                const int alpha = levelAt(x, row, m0, m1);
                if (previous == -2)
                    previous = x > 0 && deviceX > inner.getX() ? levelAt(x - 1, row, m0, m1) : -1;
                // A run of 254 or 255 copies the layer after its first pixel; a first pixel of 255 copies
                // too.
                if (alpha == 0)
                    pixel.setARGB(0, 0, 0, 0);
                else if (alpha < 254 || (alpha == 254 && previous != 254))
                {
                    const auto even = ((pixel.getEvenBytes() * (juce::uint32) alpha) >> 8) & 0x00ff00ffu;
                    const auto odd = ((pixel.getOddBytes() * (juce::uint32) alpha) >> 8) & 0x00ff00ffu;
                    pixel.setARGB((juce::uint8)(odd >> 16), (juce::uint8)(even >> 16), (juce::uint8) odd,
                                  (juce::uint8) even);
                }
                dest[x] = pixel;
                previous = alpha;
            }
        }
    }

    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.drawImageAt(scratch.getClippedImage(area.withZeroOrigin()), area.getX(), area.getY());
    return true;
}

void WumpEditor::drawStateLayer(juce::Graphics& g, juce::String (*nameOf)(int), juce::Rectangle<float> rect,
                                juce::Rectangle<float> maskRect, const juce::Image& toMask,
                                const juce::Image& fromMask, const juce::AffineTransform& t) const
{
    auto rectOf = [&](const juce::String& name) { return rect.isEmpty() ? layoutRect(name) : rect; };

    if (fading())
    {
        const auto from = nameOf(fromState);
        if (from.isNotEmpty())
            drawMaskedLayer(g, from, rectOf(from), maskRect, fromMask, t);
        const auto to = nameOf(toState);
        if (to.isNotEmpty())
            drawMaskedLayer(g, to, rectOf(to), maskRect, toMask, t);
        return;
    }
    const auto to = nameOf(toState);
    if (to.isNotEmpty())
        drawLayer(g, to, rectOf(to), t, 1.0f);
}

void WumpEditor::drawRoom(juce::Graphics& g, const juce::AffineTransform& t, bool overBackground) const
{
    const auto room = layoutRect("room");
    if (fading())
    {
        if (quickPaint && t.isIdentity())
            if (const auto* composed = dissolvedRoom(g))
            {
                drawRoomImage(g, *composed, t);
                return;
            }
        drawLayer(g, roomLayerName(fromState), room, t, 1.0f);
        drawMaskedLayer(g, roomLayerName(toState), room, room, roomToMask, t);
        return;
    }
    // The panel under the scene is state 2's room already, unless the base editor was told to leave it out.
    if (toState == 2 && t.isIdentity() && !overBackground)
        return;
    drawLayer(g, roomLayerName(toState), room, t, 1.0f);
}

std::vector<WumpEditor::SquashBand> WumpEditor::squashBands(juce::Graphics& g, juce::Rectangle<int> clip,
                                                            float floorY) const
{
    // The squash about the floor line, sampled by rows: each band of rows whose displacement rounds to
    // the same whole number of device pixels is the room shifted down by that many, a plain blit.
    std::vector<SquashBand> bands;
    const float s = 1.0f - 0.012f * bounceShown;
    const float p = art.densityFor(g);
    if (!(p > 0.0f) || !(s < 1.0f) || !(s > 0.0f) || clip.isEmpty())
        return bands;
    const float rowsPerPixel = s / ((1.0f - s) * p);
    const auto face = faceArea();
    const float c = faceScale();
    const float roomTop = (float) face.getY() + layoutRect("room").getY() * c;

    int lower = clip.getBottom();
    for (int k = 0; lower > clip.getY() && k < 1000; ++k)
    {
        const float edge = floorY - ((float) k + 0.5f) * rowsPerPixel;
        const int upper = std::max(clip.getY(), (int) std::lround((float) face.getY() + edge * c));
        if (upper < lower)
        {
            SquashBand band;
            band.rows = {clip.getX(), upper, clip.getWidth(), lower - upper};
            band.shift = (float) k / p;
            // Rows that the shifted room fills completely.
            const int top = std::max(upper, (int) std::ceil(roomTop + band.shift * c - 0.001f));
            band.filled = {clip.getX(), top, clip.getWidth(), std::max(lower - top, 0)};
            bands.push_back(band);
        }
        lower = std::min(lower, upper);
    }
    return bands;
}

void WumpEditor::drawSquashedRoom(juce::Graphics& g, const std::vector<SquashBand>& bands) const
{
    const auto name = roomLayerName(toState);
    const auto room = layoutRect("room");
    const auto* composed = fading() ? dissolvedRoom(g) : nullptr;
    for (const auto& band : bands)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(band.rows);
        const auto shift = juce::AffineTransform::translation(0.0f, band.shift);
        if (composed != nullptr)
            drawRoomImage(g, *composed, shift);
        else
            drawLayer(g, name, room, shift, 1.0f);
    }
}

void WumpEditor::drawRoomImage(juce::Graphics& g, const juce::Image& image,
                               const juce::AffineTransform& t) const
{
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(t.followedBy(faceTransform()));
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(image, layoutRect("room"), juce::RectanglePlacement::stretchToFit);
}

bool WumpEditor::roomLandsOnWholePixels(juce::Graphics& g, const juce::Image& image) const
{
    const auto room = layoutRect("room");
    const float p = art.densityFor(g);
    const float c = faceScale();
    const int n = densityForScale(p);
    if (room.isEmpty() || !(c > 0.0f) || std::abs(p - (float) n) >= 0.002f * (float) n)
        return false;
    if (!image.isValid() || std::abs((float) image.getWidth() - room.getWidth() * p) > 0.01f ||
        std::abs((float) image.getHeight() - room.getHeight() * p) > 0.01f)
        return false;
    const auto area = room.transformedBy(faceTransform());
    const float physical = p / c;
    for (const float v : {area.getX(), area.getY(), area.getRight(), area.getBottom()})
        if (!onWholePixels(v) || !onWholePixels(v * physical))
            return false;
    return true;
}

const juce::Image* WumpEditor::dissolvedRoom(juce::Graphics& g) const
{
    if (!fading() || !roomToMask.isValid())
        return nullptr;
    const float p = art.densityFor(g);
    const auto& from = layerImage(roomLayerName(fromState), p);
    const auto& to = layerImage(roomLayerName(toState), p);
    if (!roomLandsOnWholePixels(g, from) || !to.isValid() || to.getBounds() != from.getBounds() ||
        !factsOf(from).opaque || !factsOf(to).opaque)
        return nullptr;
    if (quickPaint && (from.getFormat() != juce::Image::RGB || to.getFormat() != juce::Image::RGB))
        return nullptr;

    auto& d = dissolved;
    if (d.image.isValid() && d.from == from.getPixelData() && d.to == to.getPixelData() &&
        d.maskVersion == roomMaskVersion && d.quick == quickPaint)
        return &d.image;

    d.from = from.getPixelData();
    d.to = to.getPixelData();
    d.maskVersion = roomMaskVersion;
    d.quick = quickPaint;
    if (quickPaint)
    {
        dissolve(from, to, roomToMask, d.image);
    }
    else
    {
        // The plain way: the framework's own layering, once, into an image of the device's pixels.
        d.image = juce::Image(juce::Image::ARGB, from.getWidth(), from.getHeight(), false,
                              juce::SoftwareImageType());
        juce::Graphics layered(d.image);
        layered.drawImageAt(from, 0, 0);
        layered.reduceClipRegion(roomToMask, juce::AffineTransform::scale(
                                                 (float) from.getWidth() / (float) roomToMask.getWidth(),
                                                 (float) from.getHeight() / (float) roomToMask.getHeight()));
        layered.drawImageAt(to, 0, 0);
    }
    return &d.image;
}

void WumpEditor::dissolve(const juce::Image& from, const juce::Image& to, const juce::Image& mask,
                          juce::Image& out)
{
    const int w = from.getWidth(), h = from.getHeight();
    const int mw = mask.getWidth(), mh = mask.getHeight();
    if (!out.isValid() || out.getFormat() != juce::Image::RGB || out.getWidth() != w || out.getHeight() != h)
        out = juce::Image(juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0)
        return;

    const auto columns = maskTaps(0, w, (float) w / (float) mw, 0.0f, mw);
    const auto rows = maskTaps(0, h, (float) h / (float) mh, 0.0f, mh);

    // Pixels that sample between the same two mask columns, as spans: where those columns agree, the
    // whole span has one level.
    struct Span
    {
        int begin, end, first, second;
    };
    std::vector<Span> spans;
    for (int x = 0; x < w; ++x)
    {
        const auto& tap = columns[(size_t) x];
        if (spans.empty() || spans.back().first != tap.first || spans.back().second != tap.second)
            spans.push_back({x, x + 1, tap.first, tap.second});
        else
            spans.back().end = x + 1;
    }

    const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData a(from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(to, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o(out, juce::Image::BitmapData::writeOnly);
    std::vector<juce::uint32> column((size_t) mw);
    constexpr size_t stride = 3;

    for (int y = 0; y < h; ++y)
    {
        const auto& row = rows[(size_t) y];
        const auto* m0 = m.getLinePointer(row.first);
        const auto* m1 = m.getLinePointer(row.second);
        for (int u = 0; u < mw; ++u)
            column[(size_t) u] = (juce::uint32)(m0[u * m.pixelStride] * (256 - row.weight) +
                                                m1[u * m.pixelStride] * row.weight);

        const auto* lineA = a.getLinePointer(y);
        const auto* lineB = b.getLinePointer(y);
        auto* line = o.getLinePointer(y);
        // Pixels at one level, as the clip hands them to the image fill: level 0 leaves the outgoing room,
        // 255 copies the incoming one, and anything between blends, except that a run of 254 copies after
        // blending its first pixel.
        int previous = -1;
        auto copy = [](juce::uint8* dst, const juce::uint8* src, size_t bytes)
        {
            // Most runs inside a ramp are a pixel or two long.
            if (bytes <= 4 * stride)
                for (size_t i = 0; i < bytes; ++i)
                    dst[i] = src[i];
            else
                std::memcpy(dst, src, bytes);
        };
        auto put = [&](int begin, int end, int alpha)
        {
            const size_t offset = (size_t) begin * stride, bytes = (size_t) (end - begin) * stride;
            if (alpha == 0)
                copy(line + offset, lineA + offset, bytes);
            else if (alpha == 255 || (alpha == 254 && previous == 254))
                copy(line + offset, lineB + offset, bytes);
            else
            {
                const int blended = alpha == 254 ? begin + 1 : end;
                for (int i = begin; i < blended; ++i)
                {
                    juce::PixelARGB pixel;
                    pixel.set(*reinterpret_cast<const juce::PixelRGB*>(lineA + (size_t) i * stride));
                    pixel.blend(*reinterpret_cast<const juce::PixelRGB*>(lineB + (size_t) i * stride),
                                (juce::uint32) alpha);
                    reinterpret_cast<juce::PixelRGB*>(line + (size_t) i * stride)->set(pixel);
                }
                if (blended < end)
                    copy(line + (size_t) blended * stride, lineB + (size_t) blended * stride,
                         (size_t) (end - blended) * stride);
            }
            previous = alpha;
        };

        for (size_t i = 0; i < spans.size();)
        {
            const auto& span = spans[i];
            const auto c0 = column[(size_t) span.first], c1 = column[(size_t) span.second];
            if (c0 == c1)
            {
                // Flat: this span and any flat ones after it at the same level go as one.
                const int alpha = (int) ((c0 + 128u) >> 8);
                int end = span.end;
                for (++i; i < spans.size(); ++i)
                {
                    const auto& next = spans[i];
                    const auto n0 = column[(size_t) next.first];
                    if (n0 != column[(size_t) next.second] || (int) ((n0 + 128u) >> 8) != alpha)
                        break;
                    end = next.end;
                }
                put(span.begin, end, alpha);
                continue;
            }
            auto levelAt = [&](int x)
            {
                const auto weight = (juce::uint32) columns[(size_t) x].weight;
                return (int) ((c0 * (256u - weight) + c1 * weight + 32768u) >> 16);
            };
            for (int x = span.begin, alpha = levelAt(x); x < span.end;)
            {
                int end = x + 1, next = -1;
                while (end < span.end && (next = levelAt(end)) == alpha)
                    ++end;
                put(x, end, alpha);
                x = end;
                alpha = next;
            }
            ++i;
        }
    }
}

juce::Rectangle<int> WumpEditor::opaqueRoomArea(juce::Graphics& g) const
{
    // State 2's room is the base editor's panel, stretched over the face with any lettering on it.
    const auto room = layoutRect("room");
    if (!quickPaint)
        return {};
    if (!fading() && toState == 2 &&
        (art.lettering != nullptr ||
         room != juce::Rectangle<float>(0.0f, 0.0f, (float) designW, (float) designH)))
        return {};

    // Blitted one to one onto whole device pixels, an opaque room leaves nothing of what lies under it.
    if (!(fading() && dissolvedRoom(g) != nullptr))
    {
        const auto& image = layerImage(roomLayerName(fading() ? fromState : toState), art.densityFor(g));
        if (!roomLandsOnWholePixels(g, image) || !factsOf(image).opaque)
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

    const int needed = densityForScale(art.densityFor(g));
    if (needed != warmDensity)
        warmArt(needed);

    // Where an opaque room covers the face, what the base editor paints under it is never seen.
    const auto opaqueRoom = opaqueRoomArea(g);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(opaqueRoom);
        if (!g.isClipEmpty())
            kw::EditorBase::paint(g);
    }

    const auto B = bounceOffset();
    const juce::AffineTransform identity;

    const auto room = layoutRect("room");
    const float floorY = layoutRect("floorY").getY();
    const juce::Rectangle<float> above(room.getX(), std::min(floorY, room.getY()), room.getWidth(),
                                       std::max(floorY - room.getY(), 0.0f));
    const auto aboveClip = above.transformedBy(faceTransform()).getSmallestIntegerContainer();
    // A fade's room composed once at the device's density squashes like any one opaque room.
    const bool oneRoomImage = !fading() || dissolvedRoom(g) != nullptr;
    const auto bands =
        bounceShown > 0.0f && oneRoomImage ? squashBands(g, aboveClip, floorY) : std::vector<SquashBand>();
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
        drawRoom(g, identity, !opaqueRoom.isEmpty());
        if (!bands.empty())
        {
            drawSquashedRoom(g, bands);
        }
        else if (bounceShown > 0.0f)
        {
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(aboveClip);
            // A squash of at most 1.2 % moves rows, not pixels within them: nearest-row sampling keeps
            // the picture and costs a fraction of filtering the whole room.
            g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
            drawRoom(g, squash());
        }
    }

    if (rippleShown < 1.0f)
        drawLayer(g, "ripples", layoutRect("ripples"), rippleTransform(rippleShown).followedBy(B),
                  std::pow(1.0f - rippleShown, 1.5f));

    const auto micL = micTransform(0, micAngleShown);
    drawLayer(g, "micL", layoutRect("micL"), micL, 1.0f);
    if (micShakeShown > 0.0f)
        drawLayer(g, "micShakeL", layoutRect("micShakeL"), micL, micShakeShown);
    const auto micR = micTransform(1, micAngleShown);
    drawLayer(g, "micR", layoutRect("micR"), micR, 1.0f);
    if (micShakeShown > 0.0f)
        drawLayer(g, "micShakeR", layoutRect("micShakeR"), micR, micShakeShown);

    drawLayer(g, "kickLeg", layoutRect("kickLeg"), legTransform(legLiftShown), 1.0f);
    drawLayer(g, "body", layoutRect("body"), B, 1.0f);

    const auto head = layoutRect("head");
    drawStateLayer(g, &WumpEditor::headLayerName, head, head, headToMask, headFromMask, B);

    if (wince)
        drawLayer(g, "wince", layoutRect("wince"), B, 1.0f);
    else if (blink)
        drawLayer(g, "blink", layoutRect("blink"), B, 1.0f);

    if (sweatShown < 1.0f)
    {
        const float p = sweatShown;
        const float opacity = p < 0.1f ? p / 0.1f : 1.0f - p * p;
        drawLayer(g, "sweat", layoutRect("sweat"), sweatTransform(p).followedBy(B), opacity);
    }

    drawLayer(g, armsPoseNames[juce::jlimit(0, 5, armsPose)], layoutRect("arms"), B, 1.0f);
    drawLayer(g, "kit", layoutRect("kit"), B, 1.0f);
    drawLayer(g, "tomL", layoutRect("tomL"), B, 1.0f);
    drawLayer(g, "tomR", layoutRect("tomR"),
              juce::AffineTransform::translation(0.0f, -1.4f * tomBumpShown).followedBy(B), 1.0f);
    drawLayer(g, cymbalFrameNames[juce::jlimit(0, 2, cymbalFrameShown)], layoutRect("cymbalArea"), B, 1.0f);
    if (kickBoomShown > 0.0f)
        drawLayer(g, "kickBoom", layoutRect("kickBoom"), B, kickBoomShown);
    if (flashShown > 0.0f)
        drawLayer(g, "flash", layoutRect("flash"), B, flashShown);

    // The castle's sagging front wall dissolves in step with the room.
    if (fading())
    {
        const auto from = lipLayerName(fromState);
        if (from.isNotEmpty())
            drawMaskedLayer(g, from, layoutRect(from), room, roomFromMask, B);
        const auto to = lipLayerName(toState);
        if (to.isNotEmpty())
            drawMaskedLayer(g, to, layoutRect(to), room, roomToMask, B);
    }
    else
    {
        const auto to = lipLayerName(toState);
        if (to.isNotEmpty())
            drawLayer(g, to, layoutRect(to), B, 1.0f);
    }

    if (blowerShown > 0.0f)
    {
        float hose = hoseFactors[(size_t) juce::jlimit(0, 5, toState)];
        if (fade < 1.0f)
        {
            const float from = hoseFactors[(size_t) juce::jlimit(0, 5, fromState)];
            hose = from + (hose - from) * fade;
        }
        drawLayer(g, "hose", layoutRect("hose"), identity, blowerShown * hose);
        drawLayer(g, "puff", layoutRect("puff"), identity, blowerShown);
    }
    if (lampGlowShown > 0.0f)
        drawLayer(g, "lampLit", layoutRect("lampLit"), identity, lampGlowShown);

    drawLayer(g, "dial", layoutRect("dial"), identity, 1.0f);
    const auto centre = layoutRect("dialCentre").getPosition();
    drawLayer(g, "dialNeedle", layoutRect("dialNeedle"),
              juce::AffineTransform::rotation(juce::degreesToRadians(needleAngle - layoutX("dialAngle")),
                                              centre.x, centre.y),
              1.0f);
}

void WumpEditor::layoutFace(juce::Rectangle<int>)
{
    if (sceneArtComplete())
    {
        const auto face = faceTransform();
        dial.setBounds(layoutRect("dialHit").transformedBy(face).getSmallestIntegerContainer());
        lamp.setBounds(layoutRect("lampLit").transformedBy(face).getSmallestIntegerContainer());
        return;
    }
    knob.setBounds(faceRect("knob", {155.0f, 92.0f, 250.0f, 250.0f}));
    lamp.setBounds(faceRect("lamp", {268.0f, 50.0f, 24.0f, 24.0f}));
    plainWalls = faceRect("walls", {0.0f, 372.0f, 504.0f, 48.0f}).toFloat();
}

void WumpEditor::repaintDesign(juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;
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

WumpEditor::Hit WumpEditor::detectHit(HitDetector& detector, float levelDb, double interval)
{
    Hit result;
    if (!newAudio || !active)
    {
        detector.envDb -= 60.0f * tickDt;
        if (!active)
            detector.envDb = detector.peakDb = -100.0f;
        return result;
    }
    detector.peakDb = std::max(detector.peakDb - 2.0f * tickDt, levelDb);
    if (levelDb > -50.0f && levelDb > detector.envDb + 4.0f && levelDb > detector.peakDb - 12.0f &&
        clock - detector.lastHitTime >= interval)
    {
        detector.lastHitTime = clock;
        result.hit = true;
        result.velocity = juce::jlimit(0.35f, 1.0f, 1.0f - (detector.peakDb - levelDb) / 12.0f);
        result.riseDb = levelDb - detector.envDb;
        result.strong = levelDb >= detector.peakDb - 1.5f;
    }
    detector.envDb = std::max(detector.envDb - 60.0f * tickDt, levelDb);
    return result;
}

void WumpEditor::updateScene(float dt)
{
    tickDt = dt;
    bool roomDirty = false;
    bool drummerDirty = false;

    // 1. Time and audio.
    clock += dt;
    parity = !parity;
    const int32_t counter = processor.blockCounter.load();
    newAudio = counter != lastBlockCounter;
    lastBlockCounter = counter;

    // 2. Levels.
    float low = -100.0f, mid = -100.0f, high = -100.0f, loudest = -100.0f;
    if (newAudio)
    {
        idleTicks = 0;
        grTaken = processor.grPeakDb.exchange(0.0f);
        low = bandDb(processor.lowBandPeak.exchange(0.0f));
        mid = bandDb(processor.midBandPeak.exchange(0.0f));
        high = bandDb(processor.highBandPeak.exchange(0.0f));
        loudest = std::max({low, mid, high});
    }
    else
    {
        idleTicks = std::min(idleTicks + 1, 1000);
        if (idleTicks > 10)
            grTaken = 0.0f;
    }

    // 3.
    if (loudest > -60.0f)
        lastLoudTime = clock;

    // 4. Activity.
    active = idleTicks <= 10 && clock - lastLoudTime <= 0.5;
    float grTarget = 0.0f;
    if (active)
    {
        activeTime += dt;
        grTarget = grTaken;
    }

    // 5. Displayed gain reduction.
    const float grBefore = grShown;
    grShown = std::max(grShown - 40.0f * dt, grTarget);
    if (grShown < 0.05f)
        grShown = 0.0f;
    lamp.setLevel(1.0f - std::exp(-std::max(grShown, 0.0f) / 6.0f), grShown);

    // 6. Hits.
    const Hit kick = detectHit(kickDetector, low, 0.09);
    Hit tom = detectHit(tomDetector, mid, 0.07);
    Hit cymbal = detectHit(cymbalDetector, high, 0.09);
    if (tom.hit && cymbal.hit)
    {
        if (cymbal.riseDb <= tom.riseDb)
            cymbal = Hit{};
        else
            tom = Hit{};
    }
    const bool anyHit = kick.hit || tom.hit || cymbal.hit;
    const bool strong = (kick.hit && kick.strong) || (tom.hit && tom.strong) || (cymbal.hit && cymbal.strong);
    float velocity = 0.0f;
    for (const Hit* h : std::array<const Hit*, 3>{&kick, &tom, &cymbal})
        if (h->hit)
            velocity = std::max(velocity, h->velocity);
    if (kick.hit)
        lastKickTime = clock;

    // 7. Dial.
    float knobValue = 35.0f;
    if (auto* raw = processor.apvts.getRawParameterValue("wump"))
        knobValue = raw->load();
    const float angle = (knobValue - 35.0f) * 2.2f + layoutX("dialAngle");
    if (!(angle == needleAngle))
    {
        needleAngle = angle;
        repaintDesign(widen(layoutRect("dial"), 2.0f));
    }

    // 8. Castle state.
    heldState = quantiseState(knobValue, heldState);
    bool fadeStep = fade < 1.0f;
    if (!fadeStep && heldState != toState)
    {
        fromState = toState;
        toState = heldState;
        fade = 0.0f;
        fadeStep = true;
    }
    if (fadeStep)
    {
        fade = std::min(fade + 4.0f * dt, 1.0f);
        updateDissolve(roomNoise, roomToMask, roomFromMask, fade);
        ++roomMaskVersion;
        updateDissolve(headNoise, headToMask, headFromMask, fade);
        roomDirty = true;
    }

    // 9. Arms.
    if (tom.hit || cymbal.hit)
    {
        armsTimer = 0.0f;
        lastHitWasCymbal = cymbal.hit;
    }
    else if (armsTimer < 0.17f)
    {
        armsTimer += dt;
    }
    int pose;
    if (armsTimer < 0.17f)
    {
        if (lastHitWasCymbal)
            pose = armsTimer < 0.11f ? 3 : 4;
        else
            pose = armsTimer < 0.11f ? 0 : 2;
    }
    else
    {
        pose = clock - lastLoudTime > 1.2 ? 5 : 1;
    }
    if (pose != armsPose)
    {
        armsPose = pose;
        drummerDirty = true;
    }

    // 10. Kick leg.
    const float sinceKick = (float) (clock - lastKickTime);
    const float liftTarget = (active && sinceKick >= 0.07f && clock - lastKickTime < 2.5) ? 1.0f : 0.0f;
    if (kick.hit)
        legLift = 0.0f;
    else
        legLift = smoothTowards(legLift, liftTarget, dt, 0.12f);
    if (followA(legLift, legLiftShown, 0.01f, parity || kick.hit))
        drummerDirty = true;

    // 11. Kick boom.
    if (kick.hit)
        kickBoom = 1.0f;
    else
        kickBoom *= decay(dt, 0.09f);
    if (kickBoom < 0.02f)
        kickBoom = 0.0f;
    if (followB(kickBoom, kickBoomShown, 0.02f))
        drummerDirty = true;

    // 12. Ripples.
    if (kick.hit)
        ripple = 0.0f;
    else if (ripple < 1.0f)
        ripple = std::min(ripple + dt / 0.6f, 1.0f);
    if (ripple != rippleShown && (parity || kick.hit || ripple == 1.0f))
    {
        const auto rect = layoutRect("ripples");
        juce::Rectangle<float> region;
        if (rippleShown != 1.0f)
            region = rect.transformedBy(rippleTransform(rippleShown));
        rippleShown = ripple;
        region = unite(region, rect.transformedBy(rippleTransform(ripple)));
        repaintDesign(widen(region, 2.0f));
    }

    // 13. Tom bump.
    if (tom.hit)
        tomBump = tom.velocity;
    else
        tomBump *= decay(dt, 0.1f);
    if (tomBump < 0.05f)
        tomBump = 0.0f;
    if (followB(tomBump, tomBumpShown, 0.05f))
        drummerDirty = true;

    // 14. Flash.
    if (tom.hit)
        lastTomTime = clock;
    const double age = clock - lastTomTime;
    flash = age < 0.05 ? 1.0f : (float) std::max(1.0 - (age - 0.05) / 0.08, 0.0);
    if (followC(flash, flashShown, 0.05f))
        drummerDirty = true;

    // 15. Cymbal.
    if (cymbal.hit)
    {
        cymbalTime = 0.0;
        cymbalSway = cymbal.velocity;
    }
    else
    {
        cymbalSway *= decay(dt, 0.35f);
        cymbalTime += dt;
    }
    if (cymbalSway < 0.2f)
    {
        cymbalSway = 0.0f;
        cymbalFrame = 0;
    }
    else
    {
        const double phase = cymbalTime * 9.0;
        cymbalFrame = phase - std::floor(phase) < 0.5 ? 1 : 2;
    }
    if (cymbalFrame != cymbalFrameShown)
    {
        cymbalFrameShown = cymbalFrame;
        drummerDirty = true;
    }

    // 16. Bounce: the harder the compressor works, the more a hit bounces the castle.
    if (anyHit)
        bounce = std::max(bounce, (juce::jlimit(0.0f, 1.0f, grShown / 18.0f) * 0.7f + 0.3f) * velocity);
    else
        bounce *= decay(dt, 0.15f);
    if (bounce < 0.03f)
        bounce = 0.0f;
    if (followD(bounce, bounceShown, 0.02f, parity || anyHit))
        roomDirty = true;

    // 17. Microphone wobble: a 3 Hz spring, damping ratio 0.25, stepped semi-implicitly.
    if (anyHit)
        micVelocity += 6.0f * velocity;
    {
        float x = micAngle;
        float v = micVelocity;
        v = v + (-355.30576f * x - 9.424778f * v) * dt;
        x = x + v * dt;
        if (std::abs(x) < 0.01f && std::abs(v) < 0.05f)
            x = v = 0.0f;
        micAngle = x;
        micVelocity = v;
    }

    // 18. Microphone shake.
    if (strong)
        micShake = 1.0f;
    else
        micShake *= decay(dt, 0.15f);
    if (micShake < 0.03f)
        micShake = 0.0f;
    const bool micMoved = (parity || anyHit) && (std::abs(micAngle - micAngleShown) > 0.02f ||
                                                 std::abs(micShake - micShakeShown) > 0.03f);
    if (micMoved || (micAngle == 0.0f && micAngleShown != 0.0f) ||
        (micShake == 0.0f && micShakeShown != 0.0f))
    {
        const auto left = layoutRect("micL");
        const auto right = layoutRect("micR");
        auto regionAt = [&](float wobble) {
            return unite(left.transformedBy(micTransform(0, wobble)),
                         right.transformedBy(micTransform(1, wobble)));
        };
        auto region = regionAt(micAngleShown);
        micAngleShown = micAngle;
        micShakeShown = micShake;
        region = unite(region, regionAt(micAngle));
        repaintDesign(widen(region, 3.0f));
    }

    // 19. Sweat.
    const float sweatInterval =
        knobValue < 20.0f ? 1.0e6f : 3.0f - (juce::jlimit(35.0f, 100.0f, knobValue) - 35.0f) * 2.1f / 65.0f;
    if (strong && clock - lastSweatTime >= (double) sweatInterval)
    {
        lastSweatTime = clock;
        sweat = 0.0f;
    }
    if (sweat < 1.0f)
        sweat = std::min(sweat + 2.0f * dt, 1.0f);
    if (sweat != sweatShown)
    {
        const auto rect = layoutRect("sweat");
        juce::Rectangle<float> region;
        if (sweatShown != 1.0f)
            region = rect.transformedBy(sweatTransform(sweatShown));
        sweatShown = sweat;
        region = unite(region, rect.transformedBy(sweatTransform(sweat)));
        repaintDesign(widen(region, 2.0f).transformedBy(bounceOffset()));
        drummerDirty = true;
    }

    // 20. Wince: only at the panel's state, at most once per 1.2 s.
    bool winceNow = false;
    if (toState == 2 && fade >= 1.0f)
    {
        if (strong && clock - (winceUntil - 0.14) >= 1.2)
            winceUntil = clock + 0.14;
        winceNow = winceUntil > clock;
    }

    // 21. Blink.
    const bool blinkAllowed =
        active && fade >= 1.0f &&
        layoutRect("blinkOK" + juce::String(stateValues[(size_t) juce::jlimit(0, 5, toState)])).getX() > 0.5f;
    if (active && activeTime >= nextBlinkAt)
    {
        blinkUntil = clock + 0.13;
        nextBlinkAt = activeTime + 2.5 + 4.0 * (double) random.nextFloat();
    }
    const bool blinkNow = blinkAllowed && blinkUntil > clock;
    if (winceNow != wince || blinkNow != blink)
    {
        wince = winceNow;
        blink = blinkNow;
        drummerDirty = true;
    }

    // 22. Lamp glow.
    lampGlow = 1.0f - std::exp(-std::max(grShown, 0.0f) / 6.0f);
    if (lampGlow < 0.004f)
        lampGlow = 0.0f;
    if (followB(lampGlow, lampGlowShown, 0.01f))
        repaintDesign(widen(layoutRect("lampLit"), 1.0f));

    // 23. Blower: the castle is blown up again while the gain reduction falls back.
    const float rate = (grBefore - grShown) / std::max(dt, 0.001f);
    const float blowerTarget =
        active ? juce::jlimit(0.0f, 1.0f, (std::max(rate, 0.0f) - 25.0f) / 55.0f) : 0.0f;
    const float blowerTau = blowerTarget > blower ? 0.05f : 0.3f;
    blower = blower + (1.0f - std::exp(-dt / blowerTau)) * (blowerTarget - blower);
    if (std::abs(blower - blowerTarget) <= 0.001f)
        blower = blowerTarget;
    if (blower < 0.02f && blowerTarget == 0.0f)
        blower = 0.0f;
    if (followD(blower, blowerShown, 0.03f, parity))
        repaintDesign(widen(unite(layoutRect("hose"), layoutRect("puff")), 1.0f));

    // 24. Repaint.
    if (roomDirty)
    {
        repaintDesign(layoutRect("room"));
    }
    else if (drummerDirty)
    {
        auto region = unite(layoutRect("clown"), layoutRect("kitArea"));
        if (toState >= 3 || fromState >= 3)
            region =
                unite(unite(region, layoutRect("lip50")), unite(layoutRect("lip75"), layoutRect("lip100")));
        region = unite(region, region.transformedBy(bounceOffset()));
        repaintDesign(widen(region, 2.0f));
    }
}

void WumpEditor::updatePlainLamp(float dt)
{
    float db = processor.grPeakDb.exchange(0.0f);
    processor.lowBandPeak.store(0.0f);
    processor.midBandPeak.store(0.0f);
    processor.highBandPeak.store(0.0f);
    const int32_t counter = processor.blockCounter.load();
    if (counter == lastBlockCounter)
        db = 0.0f;
    lastBlockCounter = counter;

    const float target = std::pow(juce::jlimit(0.0f, 1.0f, db / 20.0f), 0.6f);
    const float tau = target > plainLampLevel ? 0.03f : 0.18f;
    plainLampLevel = smoothTowards(plainLampLevel, target, dt, tau);
    lamp.setLevel(plainLampLevel, db);
}

void WumpEditor::paintWalls(juce::Graphics& g, juce::Rectangle<float> r) const
{
    if (r.isEmpty())
        return;
    const float u = r.getHeight() / 48.0f;
    const float rowHeight = 12.0f * u;
    const float pitch = 34.0f * u;
    const float q = std::max(2.0f * u, 1.0f);

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(r.toNearestInt());
    g.setColour(juce::Colour(mortar));
    g.fillRect(r);

    int k = 0;
    for (float y = r.getY() + q / 2.0f; y < r.getY() + r.getHeight(); y += rowHeight, ++k)
    {
        int j = 0;
        for (float x = r.getX() - ((k % 2) != 0 ? 17.0f * u : 0.0f); x < r.getX() + r.getWidth();
             x += pitch, ++j)
        {
            const float s = brickShades[(7 * k + 3 * j) % 11];
            auto colour = juce::Colour(slateGrey);
            colour = s >= 0.0f ? colour.brighter(2.0f * s) : colour.darker(-2.0f * s);
            g.setColour(colour.interpolatedWith(juce::Colour(slateDark), 0.25f));
            g.fillRect(x + q / 2.0f, y, pitch - q, rowHeight - q);
        }
    }

    g.setGradientFill(juce::ColourGradient(juce::Colour(inkColour), 0.0f, r.getY(),
                                           juce::Colour(inkColour).withAlpha(0.0f), 0.0f,
                                           r.getY() + 18.0f * u, false));
    g.fillRect(r.getX(), r.getY(), r.getWidth(), std::max(18.0f * u, 0.0f));
}

//==============================================================================
void WumpEditor::warmArt(int density)
{
    artPool.removeAllJobs(true, 2000);
    warmCache.clear();
    imageFacts.clear();
    warmDensity = density;

    if (artSource.names == nullptr || artSource.getResource == nullptr)
        return;

    const juce::String suffix = juce::String(density) + "x_png";
    const juce::Component::SafePointer<WumpEditor> editor(this);
    for (int i = 0; i < artSource.count; ++i)
    {
        const char* resourceName = artSource.names[i];
        if (resourceName == nullptr)
            continue;
        const juce::String name(resourceName);
        if (!name.endsWith(suffix))
            continue;
        int size = 0;
        const char* data = artSource.getResource(resourceName, size);
        if (data == nullptr || size <= 0)
            continue;
        const juce::String layer = name.dropLastCharacters(suffix.length());

        artPool.addJob(
            [editor, layer, data, size, density]
            {
                juce::Thread::setCurrentThreadName("Wump art");
                juce::Image image;
                // The framework's PNG reader does not survive data that libpng rejects.
                if (size > 4 && kw::isWellFormedPng(data, (size_t) size))
                    image = juce::ImageFileFormat::loadFrom(data, (size_t) size);
                juce::MessageManager::callAsync(
                    [editor, layer, density, image]
                    {
                        if (auto* e = editor.getComponent())
                            e->receiveWarmImage(layer, density, image);
                    });
            });
    }
}

void WumpEditor::receiveWarmImage(const juce::String& name, int density, const juce::Image& image)
{
    if (density != warmDensity || !image.isValid())
        return;
    warmCache[name] = image;
    // Drawing it once leaves it ready for the renderer.
    juce::Image scratch(juce::Image::ARGB, 2, 2, true);
    juce::Graphics g(scratch);
    g.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, 2.0f, 2.0f),
                juce::RectanglePlacement::stretchToFit);
}
