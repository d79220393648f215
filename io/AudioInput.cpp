/*
 * Decodes an audio file into one float buffer, giving each kind of failure its own exit code. The
 * checks go from the file system to the format to the header, and the output object is left
 * untouched until they have passed.
 */
#include "io/AudioInput.h"

RenderFailure AudioInput::read(const juce::File& file, juce::AudioFormatManager& formats, AudioInput& out)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return RenderFailure::of(ExitCode::inputUnreadable, path + ": is a folder, not an audio file");
    if (!file.existsAsFile())
        return RenderFailure::of(ExitCode::inputUnreadable, path + ": no such file");
    {
        // A null reader would not tell a file that cannot be opened from an unknown format, so
        // opening is tried first. The block closes the probe before the reader opens the file.
        juce::FileInputStream probe(file);
        if (!probe.openedOk())
            return RenderFailure::of(ExitCode::inputUnreadable, path + ": cannot be read (permissions?)");
    }

    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return RenderFailure::of(ExitCode::unknownFormat,
                                 path + ": not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded");
    if (reader->numChannels > 2)
        return RenderFailure::of(ExitCode::tooManyChannels, path + ": has " +
                                                                juce::String(reader->numChannels) +
                                                                " channels; Wump takes mono or stereo");
    // Written as a negated comparison so that a NaN rate is refused as well.
    if (reader->numChannels < 1 || !(reader->sampleRate > 0.0))
        return RenderFailure::of(ExitCode::unknownFormat, path + ": has no audio channels or no sample rate");
    // The buffer counts samples in int. The margin sets the longest accepted length at 2147418111
    // and leaves room for adding to it without overflow.
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() - 65536)
        return RenderFailure::of(ExitCode::inputUnreadable, path + ": too long to render in one piece");

    // Worded for the player too, which reads files through here.
    if (reader->lengthInSamples <= 0)
        return RenderFailure::of(ExitCode::emptyInput, path + ": holds no audio");

    const int length = (int) reader->lengthInSamples;
    out.buffer.setSize((int) reader->numChannels, length);
    out.buffer.clear();
    if (!reader->read(&out.buffer, 0, length, 0, true, true))
        return RenderFailure::of(ExitCode::inputUnreadable, path + ": reading the audio failed part-way");
    // Set after a complete read; when reading fails, the buffer has been resized but these fields
    // keep their old values.
    out.sampleRate = reader->sampleRate;
    out.floatingPoint = reader->usesFloatingPointData;
    out.formatName = reader->getFormatName();
    return RenderFailure::none();
}
