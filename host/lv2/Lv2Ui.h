#pragma once

#include "plugin/WumpProcessor.h"
#include "host/lv2/Lv2EventLoop.h"

#include <lv2/ui/ui.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>

// The plug-in's editor in a window of the host's. The editor turns the knob of a processor of the
// UI's own, which plays nothing: its parameter follows the host's control port, and a turn of the
// dial is written to that port, so the host records it as it records any control. With instance
// access the values the running instance publishes are passed on to it, and the scene plays along
// with the audio; without, the scene stays at rest.
class Lv2Ui : private juce::AudioProcessorParameter::Listener
{
public:
    struct Host
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        WumpProcessor* running = nullptr;
        // The knob that instance plays when the editor opens; not a number without instance access.
        float knobPlaying = std::numeric_limits<float>::quiet_NaN();
    };

    Lv2Ui(void* parentWindow, const Host& host);
    ~Lv2Ui() override;

    LV2UI_Widget widget() const noexcept;
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    int idle();
    int resizeFromHost(int width, int height);

private:
    // The window inside the host's: it holds the editor, centred when the host makes it larger
    // than the editor wants, and tells the host when the editor changes its own size.
    class Frame : public juce::Component, private juce::ComponentListener
    {
    public:
        Frame(juce::AudioProcessorEditor* editor, void* parentWindow, std::function<void(int, int)> tellHost);
        ~Frame() override;

        void paint(juce::Graphics&) override;
        void resized() override;
        void resizeFromHost(int width, int height);

        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    private:
        void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::function<void(int, int)> tellHost;
        bool hostResizing = false;
    };

    void parameterValueChanged(int, float normalisedValue) override;
    void parameterGestureChanged(int, bool gestureIsStarting) override;
    void passOnPublishedValues();

    // First: the framework is up, and this thread is its message thread, before anything of it is built.
    Lv2EventLoop::Use loop{true};
    Host host;
    WumpProcessor shadow;
    juce::RangedAudioParameter* knob = nullptr;
    bool valueFromHost = false;
    bool dragging = false;
    std::unique_ptr<Frame> frame;

    JUCE_DECLARE_NON_COPYABLE(Lv2Ui)
};
