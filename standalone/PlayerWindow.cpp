/*
 * Stacks the player's bar and the processor's editor inside one Content component and makes that
 * the window's content. Size flows outwards: the editor resizes, Content hears it as a listener
 * and fits itself round it, and the window follows Content. Key presses that no child consumes
 * reach the window, while dropped files go to Content, which hands the first to the bar. The
 * window owns the parts and takes them apart in a fixed order.
 */
#include "standalone/PlayerWindow.h"

#include "kw/look/Palette.h"

PlayerWindow::PlayerWindow(juce::AudioProcessor& processor, PlayerEngine& engine, PlayerDevices& devices,
                           bool onDesktop)
    : juce::DocumentWindow(processor.getName(), juce::Colour(kw::palette::background),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                           onDesktop),
      bar(engine, devices)
{
    setUsingNativeTitleBar(true);
    if (processor.hasEditor())
        editor.reset(processor.createEditorIfNeeded());
    content = std::make_unique<Content>(bar, editor.get());
    setContentNonOwned(content.get(), true);
    // The editor brings its own corner for resizing; the window follows its size.
    setResizable(false, false);
    centreWithSize(getWidth(), getHeight());
}

PlayerWindow::~PlayerWindow()
{
    // Content goes before the editor because its destructor still calls removeComponentListener()
    // on it.
    clearContentComponent();
    content.reset();
    editor.reset();
}

void PlayerWindow::setEditorSize(int width, int height)
{
    if (editor != nullptr && width > 0 && height > 0)
        editor->setBoundsConstrained(editor->getBounds().withSize(width, height));
}

void PlayerWindow::closeButtonPressed()
{
    if (onQuit)
        onQuit();
}

bool PlayerWindow::keyPressed(const juce::KeyPress& key)
{
    // This comparison fails while a modifier is held, so Ctrl+Space is passed on.
    if (key == juce::KeyPress::spaceKey)
    {
        bar.togglePlay();
        return true;
    }
    const auto mods = key.getModifiers();
    // AltGr can arrive as Ctrl+Alt, so Alt rules the shortcut out; Shift does not.
    if (mods.isCommandDown() && !mods.isAltDown() &&
        juce::CharacterFunctions::toLowerCase((juce::juce_wchar) key.getKeyCode()) == 'q')
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed(key);
}

//==============================================================================
PlayerWindow::Content::Content(PlayerBar& b, juce::AudioProcessorEditor* e) : bar(b), editor(e)
{
    addAndMakeVisible(bar);
    if (editor != nullptr)
    {
        addAndMakeVisible(editor);
        editor->addComponentListener(this);
    }
    fitToEditor();
}

PlayerWindow::Content::~Content()
{
    if (editor != nullptr)
        editor->removeComponentListener(this);
}

void PlayerWindow::Content::fitToEditor()
{
    // An 800 by 500 editor makes Content 800 wide and 500 taller than the bar; without an editor
    // the bar stands alone at 560.
    const int w = editor != nullptr ? editor->getWidth() : 560;
    const int h = editor != nullptr ? editor->getHeight() : 0;
    setSize(w, PlayerBar::preferredHeight + h);
}

void PlayerWindow::Content::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // resized() moves the editor, which calls back here; reacting to size alone keeps that from
    // starting another fit.
    if (wasResized)
        fitToEditor();
}

void PlayerWindow::Content::resized()
{
    bar.setBounds(getLocalBounds().removeFromTop(PlayerBar::preferredHeight));
    // The editor keeps the size it chose; only its place is set here.
    if (editor != nullptr)
        editor->setTopLeftPosition(0, PlayerBar::preferredHeight);
}

void PlayerWindow::Content::paintOverChildren(juce::Graphics& g)
{
    if (!dragOver)
        return;
    g.setColour(juce::Colour(kw::palette::accent));
    g.drawRect(getLocalBounds(), 3);
}

bool PlayerWindow::Content::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Whether it can be played is for the reader to say, in the bar.
    return files.size() >= 1;
}

void PlayerWindow::Content::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void PlayerWindow::Content::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void PlayerWindow::Content::filesDropped(const juce::StringArray& files, int, int)
{
    // A drop comes instead of fileDragExit(), so the border has to be cleared here too.
    dragOver = false;
    repaint();
    if (!files.isEmpty())
        bar.openFile(juce::File(files[0]));
}
