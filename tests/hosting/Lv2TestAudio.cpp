/*
 * Makes test signals, compares them, and renders expected output with a separate program.
 * reference() passes audio to that program as raw planar floats in a temporary folder, which is
 * removed when the call returns, so results are read back into memory first. Child programs run
 * synchronously through runProgram(), which also does the folder's removal.
 */
#include "tests/hosting/Lv2TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lv2test
{
namespace
{
std::string makeTempFolder()
{
    // A writable array, because mkdtemp replaces the Xs in place.
    char name[] = "/tmp/wump-lv2-test-XXXXXX";
    const char* made = mkdtemp(name);
    return made != nullptr ? made : "/tmp";
}

bool writePlanar(const std::string& file, const Audio& audio)
{
    std::ofstream out(file, std::ios::binary);
    for (const auto& channel : audio)
        out.write(reinterpret_cast<const char*>(channel.data()),
                  (std::streamsize)(channel.size() * sizeof(float)));
    return (bool) out;
}
} // namespace

// Decaying hits of a 70 Hz sine mixed with noise, four a second. The same seed gives the same
// samples. The weights 0.6 and 0.4 sum to one, so no sample exceeds the peak: at -6 dB that is
// about 0.501.
Audio drumPart(int channels, double seconds, float peakDb, unsigned seed)
{
    const auto n = (size_t) (seconds * sampleRate);
    Audio b((size_t) channels, std::vector<float>(n));
    const double peak = std::pow(10.0, peakDb / 20.0);
    const auto beat = (size_t) (0.25 * sampleRate);
    uint32_t state = seed * 2654435761u + 1u;
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = (double) (i % beat);
        const double envelope = std::exp(-t / (0.03 * sampleRate));
        const double body = std::sin(2.0 * M_PI * 70.0 * t / sampleRate);
        for (auto& channel : b)
        {
            // Drawn once per channel and sample, so channels share the sine but differ in noise.
            // Unsigned wrap-around is intended here.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 16777215, map to -1 up to just below 1.
            const double noise = (state >> 8) / 8388608.0 - 1.0;
            channel[i] = (float) (peak * envelope * (0.6 * body + 0.4 * noise));
        }
    }
    return b;
}

Audio reference(const Audio& input, float knob, const char* mode, const Audio* learn,
                std::vector<char>* stateOut)
{
    const TempFolder folder;
    std::vector<std::string> args{WUMP_REFERENCE_RENDER,        std::to_string((int) sampleRate),
                                  std::to_string(input.size()), "512",
                                  std::to_string(knob),         mode,
                                  folder.file("in.f32"),        folder.file("out.f32")};
    writePlanar(folder.file("in.f32"), input);
    // The state file's path is passed only together with a learn signal.
    if (learn != nullptr)
    {
        writePlanar(folder.file("learn.f32"), *learn);
        args.push_back(folder.file("learn.f32"));
        args.push_back(folder.file("state.bin"));
    }
    if (runProgram(args) != 0)
    {
        ADD_FAILURE() << "the reference render failed";
        return {};
    }
    if (stateOut != nullptr)
        *stateOut = readFile(folder.file("state.bin"));

    const auto data = readFile(folder.file("out.f32"));
    // Channels lie one after another: 8000 bytes for two channels are 1000 samples each, the
    // second starting at byte 4000. The max avoids dividing by zero when there are no channels.
    const size_t samples = data.size() / sizeof(float) / std::max<size_t>(1, input.size());
    Audio result(input.size(), std::vector<float>(samples));
    for (size_t c = 0; c < input.size(); ++c)
        std::memcpy(result[c].data(), data.data() + c * samples * sizeof(float), samples * sizeof(float));
    return result;
}

bool writeFile(const std::string& file, const std::vector<char>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), (std::streamsize) bytes.size());
    return (bool) out;
}

std::vector<char> readFile(const std::string& file)
{
    // A file that can't be opened yields an empty vector.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempFolder::TempFolder() : path(makeTempFolder()) {}

TempFolder::~TempFolder()
{
    // "/tmp" itself is the fallback when no folder could be made, and must not be deleted.
    if (path != "/tmp")
        runProgram({"/bin/rm", "-rf", path});
}

// Waits for the program and returns its exit code, or -1 if it could not start or was ended by a
// signal. args needs at least one entry, and the first must be a path, since posix_spawn does not
// search PATH.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the spawn.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        envp.push_back(*e);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The largest absolute sample difference, or infinity if channel counts or lengths differ, so a
// mismatch fails any finite tolerance.
float maxDifference(const Audio& a, const Audio& b)
{
    if (a.size() != b.size())
        return INFINITY;
    float worst = 0.0f;
    for (size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != b[c].size())
            return INFINITY;
        for (size_t i = 0; i < a[c].size(); ++i)
        {
            const float d = std::abs(a[c][i] - b[c][i]);
            // std::max would keep worst when compared with NaN, hiding a broken sample.
            if (std::isnan(d))
                return INFINITY;
            worst = std::max(worst, d);
        }
    }
    return worst;
}

// Keeps the length, so the tail drops off: a delay of 3 gives three zeros, then input sample 0 at
// index 3.
Audio delayed(const Audio& input, int samples)
{
    Audio out = input;
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
            out[c][i] = i < (size_t) samples ? 0.0f : input[c][i - (size_t) samples];
    return out;
}
} // namespace lv2test
