/*
 * Settles the output format and bit depth, then encodes a finished buffer with them. Call choose
 * first and go on only if it succeeds, since write uses the format pointer unchecked. That pointer
 * comes from the format manager, which must outlive this object. The audio goes into SafeOutput's
 * temporary file, while messages name the target; write itself does not put the one in place of
 * the other.
 */
#include "io/AudioOutput.h"

RenderFailure AudioOutput::choose(const juce::File& target, int requestedBits, bool floatInput,
                                  juce::AudioFormatManager& formats, AudioOutput& out)
{
    out.format = formats.findFormatForFileExtension(target.getFileExtension());
    if (out.format == nullptr)
        return RenderFailure::of(ExitCode::badOption,
                                 target.getFileName() +
                                     ": unknown output format; name it .wav, .aif, .aiff, .flac or .ogg");
    const auto depths = out.format->getPossibleBitDepths();
    if (!out.isLossy())
    {
        // Zero means that no depth was asked for, so it is not looked up.
        if (requestedBits != 0 && !depths.contains(requestedBits))
        {
            juce::StringArray held;
            for (int d : depths)
                held.add(juce::String(d));
            return RenderFailure::of(ExitCode::badOption, "--bits " + juce::String(requestedBits) + ": " +
                                                              out.format->getFormatName() + " holds " +
                                                              held.joinIntoString(", ") + " bits");
        }
        // A requested 16 stays 16. With no request, float input gets 32 where the format lists it;
        // integer input, or a format without 32, gets 24.
        out.bits = requestedBits != 0 ? requestedBits : (floatInput && depths.contains(32) ? 32 : 24);
    }
    else
    {
        // Ogg Vorbis is lossy and keeps no sample format: --bits does not apply.
        out.bits = depths.isEmpty() ? 16 : depths.getLast();
    }
    return RenderFailure::none();
}

RenderFailure AudioOutput::write(const juce::AudioBuffer<float>& audio, double sampleRate,
                                 SafeOutput& file) const
{
    const auto path = file.getTarget().getFullPathName();
    auto stream = std::make_unique<juce::FileOutputStream>(file.getTemporary());
    if (!stream->openedOk())
        return RenderFailure::of(ExitCode::outputUnwritable, path + ": cannot write the file");
    // JUCE opens an existing file with the position at its end, so without these two steps new
    // audio would follow the old contents.
    stream->setPosition(0);
    stream->truncate();

    // Vorbis: a high quality setting; the other formats ignore it.
    const int quality = isLossy() ? juce::jmax(0, format->getQualityOptions().size() - 3) : 0;
    // The writer takes the stream over only when creation succeeds, so the stream stays in its
    // unique_ptr until the null check has passed. The quality is an index into the format's
    // options, third from the end: ten options give 7, and two give 0.
    std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
        stream.get(), sampleRate, (unsigned) audio.getNumChannels(), bits, {}, quality));
    if (writer == nullptr)
        return RenderFailure::of(ExitCode::outputUnwritable,
                                 path + ": " + format->getFormatName() + " cannot hold this audio (" +
                                     juce::String(sampleRate, 0) + " Hz, " + juce::String(bits) + " bits)");
    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        return RenderFailure::of(ExitCode::outputUnwritable, path + ": writing failed (disk full?)");
    writer.reset(); // closes the file, writing the header's final sizes
    return RenderFailure::none();
}

juce::String AudioOutput::describe() const
{
    // Empty until choose has found a format.
    if (format == nullptr)
        return {};
    if (isLossy())
        return format->getFormatName();
    return format->getFormatName() + ", " +
           (bits == 32 ? juce::String("32-bit float") : juce::String(bits) + "-bit");
}

bool AudioOutput::isLossy() const
{
    // Goes by the format's name, and a missing format counts as not lossy.
    return format != nullptr && format->getFormatName().containsIgnoreCase("ogg");
}
