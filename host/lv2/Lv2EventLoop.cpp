#include "host/lv2/Lv2EventLoop.h"

#include <juce_events/juce_events.h>
// The framework's own list of the descriptors its loop waits on, as its plug-in clients use it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    // Once an editor has run the loop, the framework's timer thread is up and posts to it for as
    // long as the framework lives; before that nothing is posted that needs delivering.
    bool loopStarted = false;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // A host that exits without cleaning up its instances must not find our thread still running
    // when this binary's statics go; the framework is left as it is, its objects may still be in use.
    ~Shared()
    {
        stopThread();
        static_cast<void>(juce.release());
        if (wake >= 0)
            close(wake);
    }

    void startThread()
    {
        if (thread.joinable() || !loopStarted)
            return;
        stopping = false;
        thread = std::thread(
            [this]
            {
                juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                // Asleep until a message or an X event arrives, or we are told to stop. The
                // descriptors stay the same while this runs: the framework opens and closes its
                // X connection only while an editor or the last instance holds the loop.
                std::vector<pollfd> fds;
                while (!stopping.load())
                {
                    fds.clear();
                    fds.push_back({wake, POLLIN, 0});
                    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                        fds.push_back({fd, POLLIN, 0});
                    if (poll(fds.data(), (nfds_t) fds.size(), -1) <= 0)
                        continue;
                    eventfd_t told = 0;
                    if (fds[0].revents != 0)
                        static_cast<void>(eventfd_read(wake, &told));
                    for (size_t i = 1; i < fds.size() && !stopping.load(); ++i)
                        if (fds[i].revents != 0)
                            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fds[i].fd);
                }
            });
    }

    void stopThread()
    {
        if (!thread.joinable())
            return;
        stopping = true;
        static_cast<void>(eventfd_write(wake, 1));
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
        s.loopStarted = true;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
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
            s.loopStarted = false;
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
