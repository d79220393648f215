#pragma once

#include "standalone/PlayerBar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PlayerDevices;
class PlayerEngine;

// The application's window: the player's bar above the plug-in's own editor. A file dropped anywhere
// on it opens, the space bar plays and pauses wherever the keyboard focus is, and Ctrl+Q (Cmd+Q)
// quits as the close button does.
class PlayerWindow : public juce::DocumentWindow
{
public:
    // Off the desktop it is a component tree alone, for tests: outside an application the framework
    // leaves X errors to the default handler, which ends the process on harmless ones.
    PlayerWindow(juce::AudioProcessor& processor, PlayerEngine& engine, PlayerDevices& devices,
                 bool onDesktop = true);
    ~PlayerWindow() override;

    PlayerBar& getBar() noexcept { return bar; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    // Sized within the editor's own limits; the window follows.
    void setEditorSize(int width, int height);

    // The user asked to quit: the close button, or Ctrl+Q (Cmd+Q on macOS).
    std::function<void()> onQuit;

    void closeButtonPressed() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    // The bar, the editor under it, and the drop target over both.
    class Content : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    private juce::ComponentListener
    {
    public:
        Content(PlayerBar& bar, juce::AudioProcessorEditor* editor);
        ~Content() override;

        void resized() override;
        void paintOverChildren(juce::Graphics&) override;

        bool isInterestedInFileDrag(const juce::StringArray& files) override;
        void fileDragEnter(const juce::StringArray& files, int x, int y) override;
        void fileDragExit(const juce::StringArray& files) override;
        void filesDropped(const juce::StringArray& files, int x, int y) override;

    private:
        void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
        void fitToEditor();

        PlayerBar& bar;
        juce::AudioProcessorEditor* editor;
        juce::TooltipWindow tooltips{this, 600};
        bool dragOver = false;
    };

    PlayerBar bar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerWindow)
};
