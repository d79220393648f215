/*
 * Shows the transport, the switches and a status line for the player, and passes clicks on to the
 * engine. The engine holds the playing, looping, bypass and live states; refresh() reads them
 * back, from a timer and after user actions, so the controls follow changes made elsewhere too.
 * What the bar keeps itself is mainly the text of its status line: a notice, a refusal flag and
 * the device problem. Two counters from the engine tell refresh() when a read has finished or a
 * file has been installed, so each such event is handled once.
 */
#include "standalone/PlayerBar.h"

#include "standalone/PlayerDevices.h"
#include "standalone/PlayerEngine.h"

#include "kw/look/Fonts.h"
#include "kw/look/Palette.h"

namespace
{
constexpr int refreshHz = 30;
constexpr int margin = 4;
constexpr int rowHeight = 28;
constexpr int timeWidth = 100;
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));
const juce::String ellipsis(juce::CharPointer_UTF8("\xe2\x80\xa6"));

// Formats seconds as minutes, two-digit seconds and tenths, cut off and not rounded. 75.38 s gives
// 753 tenths, which is 1 minute and a rest of 153, so "1:15.3". Negative times show as "0:00.0".
juce::String clock(double seconds)
{
    seconds = std::max(0.0, seconds);
    const int tenths = (int) std::floor(seconds * 10.0);
    const int minutes = tenths / 600;
    const int rest = tenths % 600;
    return juce::String(minutes) + ":" + juce::String(rest / 10).paddedLeft('0', 2) + "." +
           juce::String(rest % 10);
}
} // namespace

//==============================================================================
PlayerBar::AudioPanel::AudioPanel(juce::AudioDeviceManager& devices, const juce::String& text)
    : selector(devices, 0, 2, 1, 2, false, false, true, false)
{
    addAndMakeVisible(selector);
    note.setText(text, juce::dontSendNotification);
    note.setFont(kw::plainFont(13.0f));
    note.setColour(juce::Label::textColourId, juce::Colour(kw::palette::dimInk));
    note.setJustificationType(juce::Justification::topLeft);
    // Wrapped, never squeezed.
    note.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(note);
    // The extra 50 pixels are the strip that resized() takes off the bottom for the note, so the
    // selector gets the same height with or without one.
    setSize(500, text.isEmpty() ? 360 : 410);
}

void PlayerBar::AudioPanel::resized()
{
    auto area = getLocalBounds();
    if (note.getText().isNotEmpty())
        note.setBounds(area.removeFromBottom(50).reduced(12, 4));
    selector.setBounds(area);
}

//==============================================================================
PlayerBar::PlayerBar(PlayerEngine& e, PlayerDevices& d) : engine(e), devices(d)
{
    setLookAndFeel(&look);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &openButton, &playButton, &stopButton, &loopButton, &position, &bypassButton, &liveButton,
             &audioButton, &time, &status})
    {
        // The space bar belongs to Play, whatever was clicked last.
        c->setWantsKeyboardFocus(false);
        addAndMakeVisible(c);
    }

    openButton.setTooltip("Open a drum recording: WAV, AIFF, FLAC or Ogg Vorbis. Or drop one on the window.");
    openButton.onClick = [this] { chooseFile(); };
    playButton.onClick = [this] { togglePlay(); };
    stopButton.setTooltip("Stop, and go back to the start");
    stopButton.onClick = [this] { stop(); };
    loopButton.setTooltip("Play the recording round and round");
    loopButton.onClick = [this] { engine.setLooping(loopButton.getToggleState()); };
    bypassButton.setTooltip("Hear the recording without Wump. Wump holds the loudness steady at every "
                            "setting of the knob, so switching it out changes the sound, not the level: "
                            "a fair comparison.");
    bypassButton.onClick = [this] { engine.setBypassed(bypassButton.getToggleState()); };
    liveButton.setTooltip("Mix the audio device's input into what Wump hears");
    liveButton.onClick = [this] { liveInputClicked(); };
    audioButton.setTooltip("Audio device, sample rate and buffer size");
    audioButton.onClick = [this] { showAudioSettings(); };

    // A click anywhere on it goes there.
    position.setSliderStyle(juce::Slider::LinearHorizontal);
    position.setColour(juce::Slider::trackColourId, juce::Colour(kw::palette::accent));
    position.setColour(juce::Slider::backgroundColourId, juce::Colour(kw::palette::edge));
    position.setTextBoxIsEditable(false);
    position.setPopupDisplayEnabled(false, false, nullptr);
    position.textFromValueFunction = [](double seconds) { return clock(seconds); };
    position.setRange(0.0, 1.0);
    // Runs when the user moves the slider. refresh() sets the value without notification, because
    // otherwise each timer tick would seek the engine to the position it had just reported.
    // Seconds become frames at the file's own rate: 1.5 s at 44100 Hz is frame 66150. With no rate
    // there is nothing to seek in.
    position.onValueChange = [this]
    {
        const double rate = engine.getFileSampleRate();
        if (rate > 0.0)
            engine.setPosition((int64_t) std::llround(position.getValue() * rate));
    };

    time.setFont(kw::plainFont(13.0f));
    time.setJustificationType(juce::Justification::centredRight);
    time.setColour(juce::Label::textColourId, juce::Colour(kw::palette::dimInk));

    // Fills in the controls at once, so the bar does not show empty texts until the first tick.
    refresh();
    startTimerHz(refreshHz);
}

PlayerBar::~PlayerBar()
{
    stopTimer();
    // The dialog is a window of its own and would outlive the bar, while its panel still refers to
    // the device manager. The pointer is null if the user has already closed it.
    if (audioDialog != nullptr)
        delete audioDialog.getComponent();
    // The look is a member, so it must be detached before it is destroyed.
    setLookAndFeel(nullptr);
}

void PlayerBar::togglePlay()
{
    // Play needs both a file and a running device, the same condition that enables the button,
    // because the call may also come from elsewhere than a click.
    if (!engine.hasFile() || !devices.isRunning())
        return;
    engine.setPlaying(!engine.isPlaying());
    transportActed();
}

void PlayerBar::stop()
{
    // Unlike Play, this works without a running device, so the position can still be sent back to
    // the start.
    if (!engine.hasFile())
        return;
    engine.stop();
    transportActed();
}

void PlayerBar::transportActed()
{
    // The user has moved on from whatever the line said.
    notice.clear();
    showingRefusal = false;
    refresh();
}

void PlayerBar::openFile(const juce::File& file, const juce::File& fallback)
{
    // Kept because the status line names this file while it loads and if it is refused, when the
    // engine may be holding another one.
    requested = file;
    engine.open(file, fallback);
    notice.clear();
    refresh();
}

juce::File PlayerBar::chooserFolder() const
{
    if (lastFolder.isDirectory())
        return lastFolder;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void PlayerBar::chooseFile()
{
    // Held as a member because the launch below returns at once and the chooser has to live until
    // its callback has run.
    chooser = std::make_unique<juce::FileChooser>("Open a drum recording", chooserFolder(),
                                                  "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac;*.ogg");
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [safe = juce::Component::SafePointer<PlayerBar>(this)](const juce::FileChooser& fc)
                         {
                             const auto chosen = fc.getResult();
                             // The bar may be gone by the time the dialog closes, and a cancelled
                             // dialog gives an empty file.
                             if (safe == nullptr || chosen == juce::File())
                                 return;
                             // Where the user went, even when the file there is refused.
                             safe->lastFolder = chosen.getParentDirectory();
                             safe->openFile(chosen);
                         });
}

juce::String PlayerBar::jackNote()
{
    const auto problem = devices.jackProblem();
    if (problem.isEmpty())
        return {};
    if (!devices.hasJackLibrary())
        return "JACK: " + problem +
               ". To play on JACK, install libjack-jackd2-0 (or PipeWire's "
               "pipewire-jack) and start Wump again.";
    return "JACK: " + problem +
           ". To play on JACK, start a JACK server (jackd, or with qjackctl), then choose JACK "
           "above.";
}

void PlayerBar::showAudioSettings()
{
    // One dialog at a time: a second click brings the open one forward.
    if (audioDialog != nullptr)
    {
        audioDialog->toFront(true);
        return;
    }
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(new AudioPanel(devices, jackNote()));
    options.dialogTitle = "Audio device";
    options.dialogBackgroundColour = juce::Colour(kw::palette::background);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = getTopLevelComponent();
    audioDialog = options.launchAsync();
}

void PlayerBar::showNotice(const juce::String& text, bool warning)
{
    notice = text;
    noticeIsWarning = warning;
    // A notice hides a refusal in the status line, so the refusal is dropped here; it would
    // otherwise reappear as soon as the notice was cleared.
    showingRefusal = false;
    refresh();
}

void PlayerBar::setDeviceProblem(const juce::String& problem)
{
    deviceProblem = problem;
    refresh();
}

void PlayerBar::liveInputClicked()
{
    const bool on = liveButton.getToggleState();
    engine.setLiveInput(on);
    if (!on)
    {
        notice.clear();
        refresh();
        return;
    }
    // The switch is already on at this point. The device is examined just to choose between the
    // two warnings: no active input channel, or the risk of feedback.
    const auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || device->getActiveInputChannels().countNumberOfSetBits() == 0)
        showNotice("Live input is on, but the audio device gives no input: choose one under Audio.", true);
    else
        showNotice("Live input is on: use headphones, or the speakers will feed back into the microphones.",
                   true);
}

juce::String PlayerBar::shortened(const juce::String& message) const
{
    // The reader names the whole path; the bar has room for the file's name.
    const auto path = requested.getFullPathName();
    // With /music/kick.wav requested, "/music/kick.wav: unreadable" becomes "kick.wav:
    // unreadable". The colon keeps a longer path that merely begins the same way from matching.
    if (path.isNotEmpty() && message.startsWith(path + ":"))
        return requested.getFileName() + message.substring(path.length());
    return message;
}

juce::String PlayerBar::fileLine() const
{
    if (!engine.hasFile())
        return "Open a drum recording, or drop one on the window.";
    const double fileRate = engine.getFileSampleRate();
    const double deviceRate = engine.getDeviceSampleRate();
    juce::String text = engine.getFile().getFileName() + dot;
    text << (engine.getFileChannels() == 1 ? "mono, on both sides" : "stereo") << ", "
         << PlayerDevices::kilohertz(fileRate);
    // The device's rate is added when it differs from the file's, as with a 44100 Hz file on a
    // 48000 Hz device. The small tolerance keeps rounding in the rates from counting as a
    // difference.
    if (deviceRate > 0.0 && std::abs(deviceRate - fileRate) > 1.0e-6)
        text << ", played at " << PlayerDevices::kilohertz(deviceRate);
    return text;
}

juce::String PlayerBar::refusalLine() const
{
    auto text = shortened(engine.getError());
    // A file can be loaded in spite of the refusal, either the earlier one or a fallback, so the
    // line also says what is there to be heard.
    if (engine.hasFile())
        text << dot << engine.getFile().getFileName()
             << (engine.isPlaying() && devices.isRunning() ? " is still playing" : " is still loaded");
    return text;
}

void PlayerBar::refresh()
{
    // Comes first, so that the counters and states read below belong to the same moment.
    engine.update();
    if (engine.getReadsFinished() != readsShown)
    {
        readsShown = engine.getReadsFinished();
        showingRefusal = engine.getError().isNotEmpty();
        // A refusal is news; a file that simply loaded leaves a notice standing.
        if (showingRefusal)
            notice.clear();
    }
    if (engine.getFilesInstalled() != installsShown)
    {
        // Stored before the callback runs, so a callback that leads back into refresh() does not
        // report the same install again.
        installsShown = engine.getFilesInstalled();
        // After a refusal the installed file is a fallback, and the chooser should reopen where
        // the user last went, not in the fallback's folder. This relies on the refusal flag having
        // been updated above.
        if (!showingRefusal)
            lastFolder = engine.getFile().getParentDirectory();
        if (onFileLoaded)
            onFileLoaded();
    }

    const bool running = devices.isRunning();
    const auto fileName = engine.hasFile() ? engine.getFile().getFileName() : juce::String();
    // The first case that applies wins: a read in progress, then a notice, then a refusal, then
    // the plain line about the file.
    if (engine.isLoading())
        status.show("Reading " + requested.getFileName() + ellipsis, {requested.getFileName()},
                    juce::Colour(kw::palette::ink));
    else if (notice.isNotEmpty())
        status.show(notice, {}, juce::Colour(noticeIsWarning ? kw::palette::amber : kw::palette::ink));
    else if (showingRefusal)
        status.show(refusalLine(), {requested.getFileName(), fileName}, juce::Colour(kw::palette::amber),
                    requested.getFullPathName());
    else
    {
        // Until a device runs, the line keeps saying why nothing can be heard.
        auto text = fileLine();
        if (!running)
            text << dot << deviceProblem;
        status.show(text, {fileName}, juce::Colour(running ? kw::palette::ink : kw::palette::amber),
                    engine.hasFile() ? engine.getFile().getFullPathName() : juce::String());
    }

    const bool hasFile = engine.hasFile();
    // The engine can count as playing while no device runs, so the button offers Pause only when
    // there is a file and a device as well.
    const bool playing = engine.isPlaying() && hasFile && running;
    playButton.setButtonText(playing ? "Pause" : "Play");
    playButton.setToggleState(playing, juce::dontSendNotification);
    playButton.setEnabled(hasFile && running);
    playButton.setTooltip(running ? "Play or pause (space bar)" : "No audio device: choose one under Audio");
    stopButton.setEnabled(hasFile && (engine.isPlaying() || engine.getPosition() > 0));
    position.setEnabled(hasFile);
    loopButton.setToggleState(engine.isLooping(), juce::dontSendNotification);
    bypassButton.setToggleState(engine.isBypassed(), juce::dontSendNotification);
    liveButton.setToggleState(engine.isLiveInput(), juce::dontSendNotification);

    const double rate = engine.getFileSampleRate();
    const double length = rate > 0.0 ? (double) engine.getLengthInFrames() / rate : 0.0;
    const double at = rate > 0.0 ? (double) engine.getPosition() / rate : 0.0;
    // The range is touched only when the length changes, not on every tick. Without a file the
    // length is 0 and the old range stays, since a slider needs an end above its start.
    if (length > 0.0 && position.getMaximum() != length)
        position.setRange(0.0, length, 0.0);
    // While the mouse holds the slider, the playback position must not pull it out of the user's
    // hand.
    if (!position.isMouseButtonDown())
        position.setValue(length > 0.0 ? at : 0.0, juce::dontSendNotification);
    time.setText(clock(at) + " / " + clock(length), juce::dontSendNotification);
}

void PlayerBar::timerCallback()
{
    refresh();
}

void PlayerBar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kw::palette::background));
    g.setColour(juce::Colour(kw::palette::edge));
    g.fillRect(getLocalBounds().removeFromBottom(1));
}

void PlayerBar::resized()
{
    auto area = getLocalBounds().reduced(margin);
    auto row = area.removeFromTop(rowHeight);
    // Each call cuts its width off the row, so the order of the calls is the order on screen. The
    // two sides take 234 and 218 pixels and the slider gets what is left: in a bar 800 wide the
    // row is 792, which leaves 340, or 332 after its own margin.
    const auto place = [&row](juce::Component& c, int width)
    { c.setBounds(row.removeFromLeft(width).reduced(2, 0)); };
    place(openButton, 66);
    place(playButton, 60);
    place(stopButton, 52);
    place(loopButton, 56);
    // Works inward from the right edge, so the first button placed is the outermost.
    const auto right = [&row](juce::Component& c, int width)
    { c.setBounds(row.removeFromRight(width).reduced(2, 0)); };
    right(audioButton, 66);
    right(liveButton, 82);
    right(bypassButton, 70);
    position.setBounds(row.reduced(4, 3));

    area.removeFromTop(2);
    auto line = area.removeFromTop(StatusLine::preferredHeight);
    // The time takes its fixed width first, so a long status text is confined to the remainder and
    // cannot cover it.
    time.setBounds(line.removeFromRight(timeWidth));
    status.setBounds(line.withTrimmedLeft(2));
}
