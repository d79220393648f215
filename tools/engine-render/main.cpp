// wump-engine-render: see EngineRenderOptions::usage. Exit codes: 0 done, 2 bad option or
// automation, 3 input unreadable (or not whole frames), 6 output not written.
#include "dsp/FetCompressor.h"
#include "tools/engine-render/EngineRenderOptions.h"
#include "io/KnobAutomation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
int fail(int code, const std::string& message)
{
    std::fprintf(stderr, "wump-engine-render: %s\n", message.c_str());
    return code;
}

// Binary mode keeps the bytes as they are in the file. An empty file succeeds with empty bytes,
// which for INPUT means zero frames and an empty output.
bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    EngineRenderOptions options;
    std::string error;
    if (!options.parse(argc, argv, error))
        return fail(2, error + "\n" + EngineRenderOptions::usage());
    if (options.help)
    {
        std::fputs(EngineRenderOptions::usage(), stdout);
        return 0;
    }
    // The limit is set before the active level is asked for and before the compressor is prepared,
    // so the printed name and the render both come after it.
    if (options.limitSimd)
        base::SimdDispatch::limitTo(options.simd);
    if (options.printSimd)
        std::printf("%s\n", base::SimdDispatch::name(base::SimdDispatch::active()));
    // No INPUT here means --print-simd stood alone: parse lets only that and --help through
    // without one, and help has already returned.
    if (options.input.empty())
        return 0;

    KnobAutomation automation;
    if (!options.automation.empty())
    {
        std::string text;
        // An unreadable automation file counts as a bad option and exits with 2; 3 is kept for
        // INPUT.
        if (!readFile(options.automation, text))
            return fail(2, "cannot read " + options.automation);
        int line = 0;
        if (!automation.parse(text, line, error))
            return fail(2, options.automation + (line > 0 ? ":" + std::to_string(line) : "") + ": " + error);
    }

    std::string bytes;
    if (!readFile(options.input, bytes))
        return fail(3, "cannot read " + options.input);
    // Measured by the file's channel count, not the rendered one: with --mono on a stereo file a
    // frame is still 8 bytes.
    const size_t frameBytes = sizeof(float) * (size_t) options.channels;
    if (bytes.size() % frameBytes != 0)
        return fail(3, options.input + ": not a whole number of frames of " +
                           std::to_string(options.channels) + " float channels");
    const int frames = (int) (bytes.size() / frameBytes);
    const int channels = options.mono ? 1 : options.channels;

    std::vector<std::vector<float>> audio((size_t) channels, std::vector<float>((size_t) frames));
    // p steps over every sample in the file, including the channel that --mono leaves out, which
    // keeps it in line with the frames. Copying bytes avoids any need for p to be aligned for
    // float.
    const char* p = bytes.data();
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < options.channels; ++c, p += sizeof(float))
            if (c < channels)
                std::memcpy(&audio[(size_t) c][(size_t) i], p, sizeof(float));

    FetCompressor compressor;
    compressor.prepare(options.sampleRate, channels);
    compressor.setKnob(automation.isEmpty() ? options.knob : automation.valueAt(0.0));
    std::vector<float*> pointers((size_t) channels);
    for (int pos = 0; pos < frames; pos += options.blockSize)
    {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and 488.
        const int n = std::min(options.blockSize, frames - pos);
        for (int c = 0; c < channels; ++c)
            pointers[(size_t) c] = audio[(size_t) c].data() + pos;
        // One value holds for the whole block, read at its first frame: with 512 frames at 48000
        // Hz the second block reads the lane at about 0.0107 s.
        if (!automation.isEmpty())
            compressor.setKnob(automation.valueAt(pos / options.sampleRate));
        // Fed before process, while the buffers still hold the block's input; process works in
        // place on the same pointers.
        compressor.feedBypassDelay(pointers.data(), channels, n);
        compressor.process(pointers.data(), channels, n);
    }

    std::vector<float> interleaved((size_t) frames * (size_t) channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = audio[(size_t) c][(size_t) i];
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(interleaved.data()),
              (std::streamsize)(interleaved.size() * sizeof(float)));
    // Closing flushes what is still buffered, so a full disk may show only here. The stream is
    // therefore tested after the close.
    out.close();
    if (!out)
    {
        std::remove(options.output.c_str());
        return fail(6, "cannot write " + options.output);
    }
    return 0;
}
