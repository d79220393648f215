#include "standalone/PlayerBar.h"

#include "standalone/PlayerEngine.h"

#include "kw/look/Fonts.h"
#include "kw/look/Palette.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
constexpr int refreshHz = 30;
constexpr int margin = 4;
constexpr int rowHeight = 28;

juce::String clock(double seconds)
{
    seconds = std::max(0.0, seconds);
    const int tenths = (int) std::floor(seconds * 10.0);
    const int minutes = tenths / 600;
    const int rest = tenths % 600;
    return juce::String(minutes) + ":" + juce::String(rest / 10).paddedLeft('0', 2) + "." +
           juce::String(rest % 10);
}

juce::String kilohertz(double rate)
{
    const double k = rate / 1000.0;
    return juce::String(k, std::abs(k - std::round(k)) < 0.05 ? 0 : 1) + " kHz";
}
} // namespace

PlayerBar::PlayerBar(PlayerEngine& e, juce::AudioDeviceManager& d) : engine(e), devices(d)
{
    setLookAndFeel(&look);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&openButton, &playButton, &loopButton, &position,
                                                 &bypassButton, &liveButton, &audioButton, &time, &status})
    {
        // The space bar belongs to Play/Stop, whatever was clicked last.
        c->setWantsKeyboardFocus(false);
        addAndMakeVisible(c);
    }

    openButton.setTooltip("Open a drum recording: WAV, AIFF, FLAC or Ogg Vorbis. Or drop one on the window.");
    openButton.onClick = [this] { chooseFile(); };
    playButton.setTooltip("Play or stop (space bar)");
    playButton.onClick = [this] { togglePlay(); };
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
    position.onValueChange = [this]
    {
        const double rate = engine.getFileSampleRate();
        if (rate > 0.0)
            engine.setPosition((int64_t) std::llround(position.getValue() * rate));
    };

    time.setFont(kw::plainFont(13.0f));
    time.setJustificationType(juce::Justification::centredRight);
    time.setColour(juce::Label::textColourId, juce::Colour(kw::palette::dimInk));
    status.setFont(kw::plainFont(13.0f));
    status.setJustificationType(juce::Justification::centredLeft);
    status.setMinimumHorizontalScale(1.0f);

    refresh();
    startTimerHz(refreshHz);
}

PlayerBar::~PlayerBar()
{
    stopTimer();
    if (audioDialog != nullptr)
        delete audioDialog.getComponent();
    setLookAndFeel(nullptr);
}

void PlayerBar::togglePlay()
{
    if (!engine.hasFile())
        return;
    engine.setPlaying(!engine.isPlaying());
    refresh();
}

void PlayerBar::openFile(const juce::File& file)
{
    requested = file;
    engine.open(file);
    lineShowsFile = true;
    refresh();
}

void PlayerBar::chooseFile()
{
    const auto start = engine.hasFile() ? engine.getFile().getParentDirectory()
                                        : juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    chooser = std::make_unique<juce::FileChooser>("Open a drum recording", start,
                                                  "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac;*.ogg");
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [safe = juce::Component::SafePointer<PlayerBar>(this)](const juce::FileChooser& fc)
                         {
                             if (safe != nullptr && fc.getResult() != juce::File())
                                 safe->openFile(fc.getResult());
                         });
}

void PlayerBar::showAudioSettings()
{
    if (audioDialog != nullptr)
    {
        audioDialog->toFront(true);
        return;
    }
    auto selector =
        std::make_unique<juce::AudioDeviceSelectorComponent>(devices, 0, 2, 1, 2, false, false, true, false);
    selector->setSize(500, 360);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio device";
    options.dialogBackgroundColour = juce::Colour(kw::palette::background);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = getTopLevelComponent();
    audioDialog = options.launchAsync();
}

void PlayerBar::showDeviceProblem(const juce::String& problem)
{
    deviceProblem = problem;
    showLine(problem, true);
}

void PlayerBar::liveInputClicked()
{
    const bool on = liveButton.getToggleState();
    engine.setLiveInput(on);
    if (!on)
    {
        lineShowsFile = true;
        refresh();
        return;
    }
    const auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || device->getActiveInputChannels().countNumberOfSetBits() == 0)
        showLine("Live input is on, but the audio device gives no input: choose one under Audio.", true);
    else
        showLine("Live input is on: use headphones, or the speakers will feed back into the microphones.",
                 true);
}

void PlayerBar::showLine(const juce::String& text, bool warning)
{
    lineShowsFile = false;
    status.setText(text, juce::dontSendNotification);
    status.setTooltip(text);
    status.setColour(juce::Label::textColourId,
                     juce::Colour(warning ? kw::palette::amber : kw::palette::ink));
}

juce::String PlayerBar::shortened(const juce::String& message) const
{
    // The reader names the whole path; the bar has room for the file's name.
    const auto path = requested.getFullPathName();
    if (path.isNotEmpty() && message.startsWith(path + ":"))
        return requested.getFileName() + message.substring(path.length());
    return message;
}

juce::String PlayerBar::describeFile() const
{
    if (engine.isLoading())
        return juce::String(juce::CharPointer_UTF8("Reading ")) + requested.getFileName() +
               juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"));
    if (!engine.hasFile())
        return "Open a drum recording (WAV, AIFF, FLAC or Ogg Vorbis), or drop one on the window.";

    const double fileRate = engine.getFileSampleRate();
    const double deviceRate = engine.getDeviceSampleRate();
    juce::String text = engine.getFile().getFileName() + juce::String(juce::CharPointer_UTF8("  \xc2\xb7  "));
    text << (engine.getFileChannels() == 1 ? "mono, on both sides" : "stereo") << ", " << kilohertz(fileRate);
    if (deviceRate > 0.0 && std::abs(deviceRate - fileRate) > 1.0e-6)
        text << ", played at " << kilohertz(deviceRate);
    return text;
}

void PlayerBar::refresh()
{
    engine.update();
    if (engine.getReadsFinished() != readsShown)
    {
        readsShown = engine.getReadsFinished();
        if (engine.getError().isNotEmpty())
            showLine(shortened(engine.getError()), true);
        else
            lineShowsFile = true;
    }
    if (lineShowsFile)
    {
        auto text = describeFile();
        // Until a device opens, the line keeps saying why nothing can be heard.
        const bool silent = deviceProblem.isNotEmpty() && devices.getCurrentAudioDevice() == nullptr;
        if (silent)
            text << juce::String(juce::CharPointer_UTF8("  \xc2\xb7  ")) << deviceProblem;
        status.setText(text, juce::dontSendNotification);
        status.setTooltip(engine.hasFile() ? engine.getFile().getFullPathName() : juce::String());
        status.setColour(juce::Label::textColourId,
                         juce::Colour(silent ? kw::palette::amber : kw::palette::ink));
    }

    const bool hasFile = engine.hasFile();
    const bool playing = engine.isPlaying() && hasFile;
    playButton.setButtonText(playing ? "Stop" : "Play");
    playButton.setToggleState(playing, juce::dontSendNotification);
    playButton.setEnabled(hasFile);
    position.setEnabled(hasFile);
    loopButton.setToggleState(engine.isLooping(), juce::dontSendNotification);
    bypassButton.setToggleState(engine.isBypassed(), juce::dontSendNotification);
    liveButton.setToggleState(engine.isLiveInput(), juce::dontSendNotification);

    const double rate = engine.getFileSampleRate();
    const double length = rate > 0.0 ? (double) engine.getLengthInFrames() / rate : 0.0;
    const double at = rate > 0.0 ? (double) engine.getPosition() / rate : 0.0;
    if (length > 0.0 && position.getMaximum() != length)
        position.setRange(0.0, length, 0.0);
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
    const auto place = [&row](juce::Component& c, int width)
    { c.setBounds(row.removeFromLeft(width).reduced(2, 0)); };
    place(openButton, 66);
    place(playButton, 58);
    place(loopButton, 56);
    const auto right = [&row](juce::Component& c, int width)
    { c.setBounds(row.removeFromRight(width).reduced(2, 0)); };
    right(audioButton, 66);
    right(liveButton, 82);
    right(bypassButton, 70);
    position.setBounds(row.reduced(4, 3));

    area.removeFromTop(2);
    auto line = area;
    time.setBounds(line.removeFromRight(110));
    status.setBounds(line);
}
