/*
 * Carries knob values, peaks and window sizes between an LV2 host and a JUCE editor. A host value
 * enters through portEvent, is set on the shadow's parameter and comes back in
 * parameterValueChanged, where valueFromHost keeps it from being written out again; a turn of the
 * dial takes the same callback with the flag clear and reaches the host. Sizes pass both ways
 * through Frame, with hostResizing breaking the loop likewise. Peaks and pending events move in
 * idle, so the editor depends on the host calling it repeatedly.
 */
#include "host/lv2/Lv2Ui.h"

#include "host/lv2/Lv2Bundle.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t floatProtocol = 0;

// Merges by maximum: with 3 held, a 2 is dropped and a 5 replaces it, so several idle calls before
// the value is taken lose no peak.
void raise(std::atomic<float>& held, float value)
{
    // The shadow's values are written and taken on this thread alone.
    if (value > held.load())
        held.store(value);
}
} // namespace

Lv2Ui::Frame::Frame(juce::AudioProcessorEditor* e, void* parentWindow, std::function<void(int, int)> tell)
    : editor(e), tellHost(std::move(tell))
{
    setOpaque(true);
    setSize(editor->getWidth(), editor->getHeight());
    addAndMakeVisible(*editor);
    // Listening starts after the first sizing, so building the frame does not go through
    // componentMovedOrResized; the host is told once, below.
    editor->addComponentListener(this);
    addToDesktop(0, parentWindow);
    setVisible(true);
    tellHost(getWidth(), getHeight());
}

Lv2Ui::Frame::~Frame()
{
    editor->removeComponentListener(this);
    removeFromDesktop();
}

void Lv2Ui::Frame::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Lv2Ui::Frame::resized()
{
    // Changing the editor's bounds calls componentMovedOrResized at once, which without this flag
    // would shrink the frame back to the editor.
    const juce::ScopedValueSetter<bool> resizing(hostResizing, true);
    // If the editor's limits stop it at 800x600 in a 1000x800 frame, centring puts it at (100,
    // 100).
    editor->setBoundsConstrained(getLocalBounds());
    editor->setCentrePosition(getLocalBounds().getCentre());
}

void Lv2Ui::Frame::resizeFromHost(int width, int height)
{
    setSize(std::max(1, width), std::max(1, height));
}

void Lv2Ui::Frame::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // The editor chose a size of its own (its corner was dragged): the window follows, and so
    // must the host's.
    if (!wasResized || hostResizing)
        return;
    const juce::ScopedValueSetter<bool> resizing(hostResizing, true);
    setSize(editor->getWidth(), editor->getHeight());
    editor->setTopLeftPosition(0, 0);
    tellHost(getWidth(), getHeight());
}

Lv2Ui::Lv2Ui(void* parentWindow, const Host& h) : host(h)
{
    knob = &shadow.parameters.wump;
    // The dial starts where the instance plays, for hosts that send a new editor no control values.
    if (std::isfinite(host.knobPlaying))
        knob->setValueNotifyingHost(knob->convertTo0to1(host.knobPlaying));
    // Added after the starting value is set, so that value is not written back to the host as an
    // edit.
    knob->addListener(this);

    // Frame calls this function from its constructor, before the member is assigned, so it must
    // not use frame.
    frame = std::make_unique<Frame>(shadow.createEditorIfNeeded(), parentWindow,
                                    [this](int width, int height)
                                    {
                                        if (host.resize != nullptr && host.resize->ui_resize != nullptr)
                                            host.resize->ui_resize(host.resize->handle, width, height);
                                    });
}

Lv2Ui::~Lv2Ui()
{
    knob->removeListener(this);
    // The processor must drop its pointer to the editor while the editor still exists; resetting
    // the frame then deletes it.
    shadow.editorBeingDeleted(frame->getEditor());
    frame.reset();
}

LV2UI_Widget Lv2Ui::widget() const noexcept
{
    return frame->getWindowHandle();
}

void Lv2Ui::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    if (port != Lv2Bundle::knob || format != floatProtocol || bufferSize != sizeof(float) ||
        buffer == nullptr)
        return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    // While the dial is held the host only echoes, late, what the dial has written.
    if (!std::isfinite(value) || dragging)
        return;
    const juce::ScopedValueSetter<bool> fromHost(valueFromHost, true);
    knob->setValueNotifyingHost(knob->convertTo0to1(value));
}

void Lv2Ui::parameterValueChanged(int, float normalisedValue)
{
    if (valueFromHost || host.write == nullptr)
        return;
    // The port carries the parameter's own units, not the 0..1 the listener receives.
    const float value = knob->convertFrom0to1(normalisedValue);
    host.write(host.controller, Lv2Bundle::knob, sizeof value, floatProtocol, &value);
}

void Lv2Ui::parameterGestureChanged(int, bool gestureIsStarting)
{
    dragging = gestureIsStarting;
    if (host.touch != nullptr && host.touch->touch != nullptr)
        host.touch->touch(host.touch->handle, Lv2Bundle::knob, gestureIsStarting);
}

void Lv2Ui::passOnPublishedValues()
{
    if (host.running == nullptr)
        return;
    auto& r = *host.running;
    // The exchange empties the instance's peak as it reads it, so one peak is not passed on twice.
    // The block counter is copied, not reset.
    raise(shadow.grPeakDb, r.grPeakDb.exchange(0.0f));
    raise(shadow.lowBandPeak, r.lowBandPeak.exchange(0.0f));
    raise(shadow.midBandPeak, r.midBandPeak.exchange(0.0f));
    raise(shadow.highBandPeak, r.highBandPeak.exchange(0.0f));
    shadow.blockCounter.store(r.blockCounter.load());
}

int Lv2Ui::idle()
{
    passOnPublishedValues();
    Lv2EventLoop::dispatchPending();
    // Zero tells the host the UI is still open.
    return 0;
}

int Lv2Ui::resizeFromHost(int width, int height)
{
    frame->resizeFromHost(width, height);
    return 0;
}
