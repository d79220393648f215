/*
 * Helpers that draw components into images, run the message queue until a condition holds, and
 * write images as PNG to the temp directory.
 */
#include "tests/editor/EditorRig.h"

#include <cmath>

namespace juce
{
// The platform's message dispatch, as JUCE's own plug-in wrappers use it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

juce::Image render(juce::Component& c, float scale)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, scale);
}

void paintRegions(juce::Component& c, juce::Image& target, const std::vector<juce::Rectangle<int>>& regions)
{
    for (const auto& r : regions)
    {
        // A new context for each region, since reduceClipRegion can only shrink the clip: in a
        // shared one, a second, disjoint region would paint nothing.
        juce::Graphics g(target);
        g.reduceClipRegion(r);
        c.paintEntireComponent(g, true);
    }
}

bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // Returns at once when the queue is empty; the sleep then keeps the wait from spinning.
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);
    }
    return true;
}

void saveForReview(const juce::Image& image, const juce::String& name)
{
    const auto file =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("wump-editor-" + name);
    // FileOutputStream appends to an existing file, so an earlier image would stay ahead of the
    // new one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}
