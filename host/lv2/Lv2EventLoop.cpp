#include "host/lv2/Lv2EventLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace juce
{
// The framework's own plug-in clients drive the Linux message queue through this; it has no header.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
struct Shared
{
    std::mutex mutex;
    int users = 0;
    int editors = 0;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::atomic<bool> borrowed{false};
    std::thread thread;
    std::atomic<bool> stopping{false};

    // A host that exits without cleaning up its instances must not find our thread still running
    // when this binary's statics go; the framework is left as it is, its objects may still be in use.
    ~Shared()
    {
        stopThread();
        static_cast<void>(juce.release());
    }

    void startThread()
    {
        if (thread.joinable())
            return;
        stopping = false;
        thread = std::thread(
            [this]
            {
                juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                // Nothing here needs to be quick while no editor is open: the tree's timers run
                // every 100 ms or slower, and a pause keeps an idle instance from spinning.
                while (!stopping.load())
                    if (!juce::dispatchNextMessageOnSystemQueue(true))
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
    }

    void stopThread()
    {
        if (!thread.joinable())
            return;
        stopping = true;
        thread.join();
    }
};

Shared& shared()
{
    static Shared s;
    return s;
}
} // namespace

Lv2EventLoop::Use::Use(bool editor) : forEditor(editor)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);

    if (s.users++ == 0)
    {
        s.borrowed = juce::MessageManager::getInstanceWithoutCreating() != nullptr;
        if (!s.borrowed)
            s.juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    if (s.borrowed)
        return;

    if (forEditor)
    {
        if (s.editors++ == 0)
            s.stopThread();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
    else if (s.editors == 0)
    {
        s.startThread();
    }
}

Lv2EventLoop::Use::~Use()
{
    auto& s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);

    const bool last = --s.users == 0;
    if (!s.borrowed)
    {
        if (forEditor && --s.editors == 0 && !last)
            s.startThread();
        if (last)
        {
            s.stopThread();
            // The framework goes down on the thread that is its message thread.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            s.juce.reset();
        }
    }
    if (last)
        s.borrowed = false;
}

void Lv2EventLoop::dispatchPending()
{
    if (shared().borrowed)
        return;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}
