#pragma once

// The plug-in's editor, the face: a cartoon room whose bouncy castle deflates as the knob goes up, with a
// drummer, microphones and a blower that react to the audio. It builds the controls, lays them out and
// paints the scene's poses row by row through the library's painter; the motion itself is WumpScene's.
// Without its full scene art it shows a plain face: a vector knob, a vector lamp and a strip of brick wall.

#include "editor/WarmArtCache.h"
#include "editor/WumpDissolve.h"
#include "editor/WumpScene.h"
#include "kw/art/ArtSource.h"
#include "kw/controls/Knob.h"
#include "kw/controls/ValueWindow.h"
#include "kw/editor/EditorBase.h"
#include "kw/look/LookAndFeel.h"
#include "kw/paint/Painter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class WumpProcessor;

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
    class InvisibleLook : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                              juce::Slider&) override
        {
        }
    };

    // The animation's own timer, apart from the base editor's: it calls its callback.
    class CallbackTimer : public juce::Timer
    {
    public:
        void timerCallback() override
        {
            if (callback)
                callback();
        }

        std::function<void()> callback;
    };

    // Shows the dial's value, as the host writes it, while the pointer rests on the dial or drags it.
    class DialHover : public juce::MouseListener
    {
    public:
        DialHover(juce::Slider& dial, kw::ValueWindow& window);
        ~DialHover() override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void refresh();

    private:
        juce::Slider& dial;
        kw::ValueWindow& window;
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

    // The castle state's layers; empty for a state without one.
    static juce::String roomLayerName(int state);
    static juce::String headLayerName(int state);
    static juce::String lipLayerName(int state);

protected:
    void layoutFace(juce::Rectangle<int> contentArea) override;

private:
    friend struct WumpEditorProbe;

    void setUpDial();
    void updateScene(float dt);
    void updatePlainLamp(float dt);

    // The image a layer draws under a design-space transform, or null when it has none.
    const juce::Image* imageFor(juce::Graphics&, const juce::String& name,
                                const juce::AffineTransform& t) const;
    void drawLayer(juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                   const juce::AffineTransform& t, float opacity);
    void drawMaskedLayer(juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                         juce::Rectangle<float> maskRect, const juce::Image& mask,
                         const juce::AffineTransform& t);
    void drawStateLayer(juce::Graphics&, juce::String (*nameOf)(int),
                        const SceneLayout::PerState<juce::Rectangle<float>>& rectOf,
                        juce::Rectangle<float> maskRect, const juce::Image& toMask,
                        const juce::Image& fromMask, const juce::AffineTransform& t);

    // The scene's rows, actor by actor, back to front.
    void paintCastle(juce::Graphics&);
    void paintMicrophones(juce::Graphics&);
    void paintDrummer(juce::Graphics&);
    void paintLips(juce::Graphics&);
    void paintBlower(juce::Graphics&);

    void drawRoom(juce::Graphics&, const juce::AffineTransform& t, bool overBackground = false);
    void drawSquashedRoom(juce::Graphics&, const std::vector<kw::paint::Painter::SquashBand>& bands);
    // During a fade whose rooms land one to one on device pixels: both rooms through the mask, composed
    // once per fade step; null otherwise.
    const juce::Image* dissolvedRoom(juce::Graphics&);
    juce::Rectangle<int> opaqueRoomArea(juce::Graphics&);
    void paintWalls(juce::Graphics&, juce::Rectangle<float> r) const;
    void repaintDesign(juce::Rectangle<float> r);
    // The image of a layer for a pixel scale: the warmed one of that density, else the art's own.
    const juce::Image& layerImage(const juce::String& name, float pixelScale) const;

    juce::AffineTransform faceTransform() const;
    float knobValue() const;
    bool fading() const { return scene.castle.fading(); }

    WumpProcessor& processor;

    SlateLook slateLook;
    kw::Knob knob;
    GrLamp lamp;
    juce::Rectangle<float> plainWalls;
    float plainLampLevel = 0.0f;
    int32_t lastBlockCounter = 0;
    InvisibleLook invisibleLook;
    // The knob's value beside the dial: the window outlives the dial, and the hover is taken off the dial
    // before either goes.
    kw::ValueWindow dialValue;
    RoundDial dial;
    DialHover dialHover;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;

    // The motion and the layout it moves in, read by paint.
    WumpScene scene;

    // The castle's dissolve masks; null on the plain face.
    WumpDissolve dissolve;

    double lastTickMs = 0.0;
    kw::paint::Painter painter;
    std::function<void(juce::Rectangle<int>)> repaintObserver;

    WarmArtCache warmCache;
    CallbackTimer ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WumpEditor)
};
