/*
 * Runs the render program as a child process in a scratch directory and collects its exit code and
 * printed text; it also renders through the processor in-process, as a reference. A run forks and
 * executes the program, waits for it, then reads and deletes two capture files that lie beside the
 * directory. These are named after the directory, so runs of one rig must follow one another. The
 * demo audio comes from such a run too and is kept for later slices.
 */
#include "tests/render/RenderRig.h"

#include "plugin/WumpProcessor.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// The random name keeps test processes that run at the same time apart. The formats must be
// registered before a file can be read or written by its extension.
RenderRig::RenderRig()
{
    dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
              .getChildFile("wump-render-test-" +
                            juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    dir.createDirectory();
    formats.registerBasicFormats();
}

RenderRig::~RenderRig()
{
    dir.deleteRecursively();
}

// Returns as soon as the child exists. The caller has to pass the pid to wait(), both for the exit
// code and so that the ended child does not stay a zombie.
pid_t RenderRig::start(const juce::StringArray& args, const std::vector<int>& processors) const
{
    std::vector<std::string> storage{WUMP_RENDER_PATH};
    for (const auto& a : args)
        storage.push_back(a.toStdString());
    // Beside the directory, not in it, so that snapshot() does not list the captured text among
    // the files there.
    const auto outPath =
        dir.getParentDirectory().getChildFile(dir.getFileName() + ".out").getFullPathName().toStdString();
    const auto errPath =
        dir.getParentDirectory().getChildFile(dir.getFileName() + ".err").getFullPathName().toStdString();
    const auto where = dir.getFullPathName().toStdString();

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // The pointers refer to the strings in storage, which has to stay unchanged until execv;
        // the null at the end is how execv finds the end of the list.
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // _exit leaves without running the parent's exit handlers or flushing its copied stdio
        // buffers. Codes 97 to 99 tell a failed setup step apart: affinity, execv, chdir.
        if (::chdir(where.c_str()) != 0)
            ::_exit(99);
        // An empty list keeps the affinity inherited from the test process. Set here in the child,
        // the mask survives execv and does not touch the parent.
        if (!processors.empty())
        {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int p : processors)
                CPU_SET((size_t) p, &set);
            if (::sched_setaffinity(0, sizeof(set), &set) != 0)
                ::_exit(97);
        }
        ::execv(argv[0], argv.data());
        ::_exit(98);
    }
    return pid;
}

int RenderRig::wait(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Exit codes end at 255, so a signal cannot be mistaken for one: signal 11 gives 1011.
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -1;
}

RenderRig::Run RenderRig::run(const juce::StringArray& args, const std::vector<int>& processors) const
{
    Run r;
    // Waiting comes first, as the capture files are complete only when the child has ended.
    r.code = wait(start(args, processors));
    const auto base = dir.getParentDirectory();
    r.out = base.getChildFile(dir.getFileName() + ".out").loadFileAsString();
    r.err = base.getChildFile(dir.getFileName() + ".err").loadFileAsString();
    base.getChildFile(dir.getFileName() + ".out").deleteFile();
    base.getChildFile(dir.getFileName() + ".err").deleteFile();
    return r;
}

// Maps each path relative to the directory to its content, so comparing two snapshots shows files
// added, removed or changed. Subdirectories appear too, with empty data.
std::map<juce::String, juce::MemoryBlock> RenderRig::snapshot() const
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& entry :
         juce::RangedDirectoryIterator(dir, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock data;
        if (entry.getFile().existsAsFile())
            entry.getFile().loadFileAsData(data);
        files[entry.getFile().getRelativePathFrom(dir)] = data;
    }
    return files;
}

void RenderRig::writeAudio(const juce::String& name, const juce::AudioBuffer<float>& audio, double rate,
                           int bits) const
{
    const auto target = file(name);
    // FileOutputStream appends to an existing file, so the old one has to go first.
    target.deleteFile();
    // The lookup is not a const method in JUCE, while this one is; the cast bridges that.
    auto* format =
        const_cast<juce::AudioFormatManager&>(formats).findFormatForFileExtension(target.getFileExtension());
    jassert(format != nullptr);
    auto stream = std::make_unique<juce::FileOutputStream>(target);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return;
    // A writer that was created owns the stream and deletes it, so it must be released here. If
    // creation failed, the early return above leaves it to the unique_ptr. The file is finished
    // when the writer is destroyed on return.
    stream.release();
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> RenderRig::readAudio(const juce::String& name, double* rate, int* bits) const
{
    std::unique_ptr<juce::AudioFormatReader> reader(
        const_cast<juce::AudioFormatManager&>(formats).createReaderFor(file(name)));
    // An unreadable file gives an empty buffer and leaves rate and bits as the caller set them.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read(&b, 0, b.getNumSamples(), 0, true, true);
    if (rate != nullptr)
        *rate = reader->sampleRate;
    if (bits != nullptr)
        *bits = (int) reader->bitsPerSample;
    return b;
}

juce::AudioBuffer<float> RenderRig::demoSlice(double seconds)
{
    // An empty buffer means not loaded yet; later calls reuse the samples and start no process.
    if (demo.getNumSamples() == 0)
    {
        // Written by the program itself, bypassed throughout: the demo part exactly, as float.
        const auto r = run({"--bypass-from", "0", "--bits", "32", "--quiet", "-o", "demo-source.wav"});
        demo = readAudio("demo-source.wav");
        file("demo-source.wav").deleteFile();
        jassert(r.code == 0);
    }
    // A slice longer than the demo is cut to the whole demo; 0.25 s gives 12000 samples.
    return slice(demo, 0, juce::jmin(demo.getNumSamples(), (int) (seconds * 48000.0)));
}

juce::AudioBuffer<float> RenderRig::slice(const juce::AudioBuffer<float>& b, int start, int length)
{
    juce::AudioBuffer<float> s(b.getNumChannels(), length);
    for (int c = 0; c < b.getNumChannels(); ++c)
        s.copyFrom(c, 0, b, c, start, length);
    return s;
}

// Renders block by block as a host would. knobAt takes the time in seconds at which a block
// starts, and the result has the input's length with the latency removed.
juce::AudioBuffer<float> RenderRig::direct(const juce::AudioBuffer<float>& input, int blockSize,
                                           const std::function<double(double)>& knobAt, bool learnFirst,
                                           double rate)
{
    constexpr int latency = 6;
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    WumpProcessor processor;
    auto* knob = processor.apvts.getParameter("wump");
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);

    // Six zeros at the end push the last input samples out of the processor; the final slice drops
    // the six samples that come before the first one.
    juce::AudioBuffer<float> padded(channels, length + latency);
    padded.clear();
    for (int c = 0; c < channels; ++c)
        padded.copyFrom(c, 0, input, c, 0, length);

    juce::AudioBuffer<float> played(channels, length + latency);
    juce::MidiBuffer midi;
    // Pass 0 is the learning pass and its output is overwritten by pass 1. Both use the same
    // processor object, so that what it learned can carry over.
    for (int pass = learnFirst ? 0 : 1; pass < 2; ++pass)
    {
        // Set before prepareToPlay, so that the processor is not prepared with the default or, in
        // the second pass, with the value the first one ended on.
        knob->setValueNotifyingHost(knob->convertTo0to1((float) knobAt(0.0)));
        processor.prepareToPlay(rate, blockSize);
        for (int startSample = 0; startSample < padded.getNumSamples(); startSample += blockSize)
        {
            const int n = juce::jmin(blockSize, padded.getNumSamples() - startSample);
            // processBlock works in place, so it gets a copy and the padded input stays intact for
            // the next pass.
            juce::AudioBuffer<float> block(channels, n);
            for (int c = 0; c < channels; ++c)
                block.copyFrom(c, 0, padded, c, startSample, n);
            knob->setValueNotifyingHost(knob->convertTo0to1((float) knobAt(startSample / rate)));
            processor.processBlock(block, midi);
            for (int c = 0; c < channels; ++c)
                played.copyFrom(c, startSample, block, c, 0, n);
        }
    }
    return slice(played, latency, length);
}
