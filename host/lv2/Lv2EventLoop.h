#pragma once

// JUCE inside an LV2 host. The framework must be up, with exactly one message thread, while any
// plug-in instance or editor of this binary exists. Instances alone need no message loop: the
// processor runs, saves and restores without one (the wrapper brings the parameter tree up to date
// itself before a save), so creating instances starts no thread and an idle instance never wakes.
// While an editor is open the host's UI thread is the message thread, and runs the loop from the
// editor's idle calls: JUCE's windows must be driven from the thread the host calls the UI on.
// Once an editor has run it, the framework's timers post to the loop for as long as the framework
// lives, so when the last editor closes and instances remain, a thread of ours takes the loop over,
// asleep until something is posted.
//
// When the framework is already running in this process before the first instance arrives (a test
// program that links the plug-in's code), its owner runs the message loop and nothing is started.
class Lv2EventLoop
{
public:
    // Held by every instance and every editor for its whole life. Taking one for an editor makes
    // the calling thread the message thread.
    class Use
    {
    public:
        explicit Use(bool forEditor);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        bool forEditor;
    };

    // An editor's idle call: the calling thread becomes the message thread and delivers everything
    // that is waiting.
    static void dispatchPending();
};
