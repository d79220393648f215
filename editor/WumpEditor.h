#pragma once

#include "kw/art/ArtSource.h"
#include "kw/controls/Knob.h"
#include "kw/editor/EditorBase.h"
#include "kw/look/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WumpProcessor;

// The plug-in's editor: a cartoon room whose bouncy castle deflates as the knob goes up, with a
// drummer, microphones and a blower that react to the audio. Without its full scene art it shows a
// plain face: a vector knob, a vector lamp and a strip of brick wall.
class WumpEditor : public kw::EditorBase
{
public:
    // Invisible rotary control over the blower's dial; only its inscribed circle takes clicks.
    class RoundDial : public juce::Slider
    {
    public:
        RoundDial() = default;
        ~RoundDial() override;
        bool hitTest(int x, int y) override;
    };

    // The gain-reduction lamp: a vector lamp on the plain face, an accessible readout over the
    // scene's lamp otherwise.
    class GrLamp : public juce::Component
    {
    public:
        GrLamp(const juce::String& title, const juce::String& description, const juce::String& helpText);
        ~GrLamp() override;
        void paint(juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        void setLevel(float level, float gainReductionDb);

        bool sceneDraws = false;
        float glow = 0.0f;
        int shownDb = -1;
    };

    // Look of the plain face's knob.
    class SlateLook : public kw::LookAndFeel
    {
    public:
        void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    // Look of the dial: the scene draws it, the slider itself draws nothing.
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                              juce::Slider&) override
        {
        }
    };

    // The animation's own timer, apart from the base editor's.
    class Timed : public juce::Timer
    {
    public:
        void timerCallback() override
        {
            if (callback)
                callback();
        }

        std::function<void()> callback;
    };

    struct HitDetector
    {
        float envDb = -100.0f;
        float peakDb = -100.0f;
        double lastHitTime = -100.0;
    };

    struct Hit
    {
        bool hit = false;
        bool strong = false;
        float velocity = 0.0f;
        float riseDb = -100.0f;
    };

    explicit WumpEditor(WumpProcessor&);
    // The art source is the plug-in's own unless a tool or test hands in another.
    WumpEditor(WumpProcessor&, const kw::ArtSource&);
    ~WumpEditor() override;

    void paint(juce::Graphics&) override;

    bool sceneArtComplete() const;
    // One animation step of dt seconds; the ticker calls it, tools and tests may call it directly.
    void tick(float dt);
    void warmArt(int density);

    // Receives every repaint request the editor makes (component pixels), before it is passed on.
    void setRepaintObserver(std::function<void(juce::Rectangle<int>)> observer);

    static int quantiseState(float value, int current);
    static juce::String roomLayerName(int state);
    static juce::String headLayerName(int state);
    static juce::String lipLayerName(int state);
    static void buildNoiseMask(juce::Image& image, int w, int h, int seed, int cells, int octaves);
    static void updateDissolve(const juce::Image& noise, juce::Image& toMask, juce::Image& fromMask, float t);
    static float smoothTowards(float a, float b, float dt, float tau);

    static constexpr std::array<int, 6> stateValues{0, 20, 35, 50, 75, 100};
    static constexpr std::array<float, 6> hoseFactors{1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};

protected:
    void layoutFace(juce::Rectangle<int> contentArea) override;

private:
    friend struct WumpEditorProbe;

    void setUpDial();
    void updateScene(float dt);
    void updatePlainLamp(float dt);
    Hit detectHit(HitDetector& detector, float levelDb, double interval);

    void drawLayer(juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                   const juce::AffineTransform& t, float opacity) const;
    void drawMaskedLayer(juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                         juce::Rectangle<float> maskRect, const juce::Image& mask,
                         const juce::AffineTransform& t) const;
    bool drawMaskedBlit(juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                        juce::Rectangle<float> maskRect, const juce::Image& mask,
                        const juce::AffineTransform& t) const;
    void drawStateLayer(juce::Graphics&, juce::String (*nameOf)(int), juce::Rectangle<float> rect,
                        juce::Rectangle<float> maskRect, const juce::Image& toMask,
                        const juce::Image& fromMask, const juce::AffineTransform& t) const;
    void drawRoom(juce::Graphics&, const juce::AffineTransform& t, bool overBackground = false) const;
    struct SquashBand
    {
        juce::Rectangle<int> rows;   // component pixels drawn from this band's shifted room
        float shift = 0.0f;          // design units
        juce::Rectangle<int> filled; // those of its rows that the shifted room covers
    };
    std::vector<SquashBand> squashBands(juce::Graphics&, juce::Rectangle<int> clip, float floorY) const;
    void drawSquashedRoom(juce::Graphics&, const std::vector<SquashBand>& bands) const;
    void drawRoomImage(juce::Graphics&, const juce::Image&, const juce::AffineTransform& t) const;
    bool roomLandsOnWholePixels(juce::Graphics&, const juce::Image&) const;
    // During a fade whose rooms land one to one on device pixels: both rooms through the mask, composed
    // once per fade step; null otherwise.
    const juce::Image* dissolvedRoom(juce::Graphics&) const;
    // The incoming room over the outgoing one through the mask stretched over both, as the framework's
    // clip and image fill would layer them: RGB images of one size in, an RGB image out.
    static void dissolve(const juce::Image& from, const juce::Image& to, const juce::Image& mask,
                         juce::Image& out);
    juce::Rectangle<int> opaqueRoomArea(juce::Graphics&) const;
    void paintWalls(juce::Graphics&, juce::Rectangle<float> r) const;
    void repaintDesign(juce::Rectangle<float> r);
    void receiveWarmImage(const juce::String& name, int density, const juce::Image& image);

    // What painting needs to know of a decoded image, found once per image: whether every pixel is opaque,
    // and the strips of whole tiles that hold any visible pixel.
    struct ImageFacts
    {
        juce::Image image; // keeps the pixel data, and so the key, alive
        bool opaque = false;
        bool sparse = false;
        std::vector<juce::Rectangle<int>> visible;
        juce::Rectangle<int> visibleBounds;
        bool clearRim = false;
        // The visible strips as fewer rectangles worth a blit each, with the image's pixels there.
        std::vector<std::pair<juce::Rectangle<int>, juce::Image>> blits;
    };
    bool drawBlits(juce::Graphics&, const ImageFacts&, juce::Rectangle<float> rect,
                   const juce::AffineTransform& toComponent, float physical, float opacity) const;
    // Draws an image resampled under an image-to-device transform; false when it cannot, and nothing
    // was drawn.
    bool drawResampled(juce::Graphics&, const juce::Image&, const ImageFacts&,
                       const juce::AffineTransform& toDevice, float physical, float opacity) const;
    // A layer's last smooth resampling: the device pixels it sampled, and the result, with per band of its
    // rows which columns hold anything.
    struct KeptResampling
    {
        juce::AffineTransform toDevice;
        juce::Rectangle<int> sampled;
        juce::Rectangle<int> area; // where the result's top left lies, and its size
        juce::Image image;
        std::vector<juce::uint8> drawnColumns;
        int bandRows = 0;
    };
    static void resample(const juce::Image&, const juce::AffineTransform& toDevice,
                         const juce::RectangleList<int>& work, KeptResampling&);
    const juce::Image& layerImage(const juce::String& name, float pixelScale) const;
    const ImageFacts& factsOf(const juce::Image&) const;

    juce::AffineTransform faceTransform() const;
    juce::AffineTransform bounceOffset() const;
    juce::AffineTransform squash() const;
    juce::AffineTransform micTransform(int side, float wobble) const;
    juce::AffineTransform legTransform(float lift) const;
    juce::AffineTransform rippleTransform(float progress) const;
    juce::AffineTransform sweatTransform(float progress) const;

    juce::Rectangle<float> layoutRect(const char* key) const;
    juce::Rectangle<float> layoutRect(const juce::String& key) const;
    float layoutX(const char* key) const;
    float stateLayoutValue(const char* prefix) const;
    bool fading() const { return fade < 1.0f && fromState != toState; }

    WumpProcessor& processor;
    const kw::ArtSource& artSource;

    SlateLook slateLook;
    kw::Knob knob;
    GrLamp lamp;
    juce::Rectangle<float> plainWalls;
    float plainLampLevel = 0.0f;
    int32_t lastBlockCounter = 0;
    Blank blankLook;
    RoundDial dial;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;

    // Animation clock and levels.
    double clock = 0.0;
    double activeTime = 0.0;
    double lastLoudTime = -100.0;
    int idleTicks = 1000;
    float grTaken = 0.0f;
    float grShown = 0.0f;

    float needleAngle = 0.0f;

    // Castle state.
    int heldState = 2;
    int toState = 2;
    int fromState = 2;
    float fade = 1.0f;

    // Dissolve masks.
    juce::Image roomNoise, roomToMask, roomFromMask;
    int roomMaskVersion = 0; // counts the changes of the room masks
    juce::Image headNoise, headToMask, headFromMask;

    // Animation values, each moving value with the copy the screen shows.
    HitDetector kickDetector, tomDetector, cymbalDetector;
    double lastSweatTime = -100.0, lastKickTime = -100.0, lastTomTime = -100.0;
    float armsTimer = 1.0f;
    bool lastHitWasCymbal = false;
    int armsPose = 5;
    float legLift = 0.0f, legLiftShown = 0.0f;
    float kickBoom = 0.0f, kickBoomShown = 0.0f;
    float ripple = 1.0f, rippleShown = 1.0f;
    float tomBump = 0.0f, tomBumpShown = 0.0f;
    float flash = 0.0f, flashShown = 0.0f;
    float cymbalSway = 0.0f;
    double cymbalTime = 0.0;
    int cymbalFrame = 0, cymbalFrameShown = 0;
    float bounce = 0.0f, bounceShown = 0.0f;
    float micAngle = 0.0f, micVelocity = 0.0f, micAngleShown = 0.0f;
    float micShake = 0.0f, micShakeShown = 0.0f;
    float sweat = 1.0f, sweatShown = 1.0f;
    bool wince = false;
    double winceUntil = -1.0;
    double nextBlinkAt = 3.0;
    double blinkUntil = -1.0;
    bool blink = false;
    float lampGlow = 0.0f, lampGlowShown = 0.0f;
    float blower = 0.0f, blowerShown = 0.0f;
    bool parity = false;

    // Per-tick inputs of detectHit.
    bool newAudio = false;
    bool active = false;
    float tickDt = 0.0f;

    juce::Random random;
    double lastTickMs = 0.0;
    std::map<juce::String, juce::Image> warmCache;
    int warmDensity = 0;
    mutable std::map<const juce::ImagePixelData*, ImageFacts> imageFacts;
    mutable std::map<std::string, juce::Rectangle<float>, std::less<>> layoutCache;
    struct Dissolved
    {
        juce::Image image;
        const juce::ImagePixelData* from = nullptr;
        const juce::ImagePixelData* to = nullptr;
        int maskVersion = -1;
        bool quick = true;
    };
    mutable Dissolved dissolved;
    // What drawMaskedBlit fills.
    mutable juce::Image resampleScratch;
    mutable std::map<const juce::ImagePixelData*, KeptResampling> keptResamplings;
    // Off, painting takes the plain way: every layer whole, over the base editor's face. The quick way
    // must paint the same picture.
    bool quickPaint = true;
    std::function<void(juce::Rectangle<int>)> repaintObserver;

    juce::ThreadPool artPool;
    Timed ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WumpEditor)
};
