// One fixed render for callgrind: stereo 48 kHz in blocks of 512 on the drum signal, the learner
// settled first, then one second counted. Run through engine-instructions.sh, which starts
// valgrind with collection limited to countedRender().
#include "base/SimdDispatch.h"
#include "dsp/FetCompressor.h"
#include "dsp/WumpFacts.h"
#include "tests/common/DrumSignal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define WUMP_HAS_CALLGRIND 1
#endif
#endif
#ifndef WUMP_HAS_CALLGRIND
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int settleSeconds = 12;

using Buffers = std::vector<std::vector<float>>;

// Above 0: the knob moves between knob and knob -+ 20 every rampBlocks blocks, so that it ramps
// nearly all the time.
double knob = WumpFacts::knobDefault;
int rampBlocks = 0;

void render(FetCompressor& c, Buffers& b, int from, int to)
{
    for (int pos = from; pos < to; pos += blockSize)
    {
        if (rampBlocks > 0 && (pos / blockSize) % rampBlocks == 0)
            c.setKnob((pos / blockSize / rampBlocks) % 2 ? knob : (knob >= 50.0 ? knob - 20.0 : knob + 20.0));
        float* p[2] = {b[0].data() + pos, b[1].data() + pos};
        c.process(p, 2, blockSize < to - pos ? blockSize : to - pos);
    }
}

// Only this function's instructions are counted (callgrind --toggle-collect).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void countedRender(FetCompressor& c, Buffers& b, int from, int to)
{
    render(c, b, from, to);
}
} // namespace

int main(int argc, char** argv)
{
    base::SimdLevel level = base::SimdDispatch::detected();
    int countedFrames = (int) sampleRate;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--path") == 0 && !base::SimdDispatch::parse(argv[i + 1], level))
        {
            std::fprintf(stderr, "unknown path %s\n", argv[i + 1]);
            return 2;
        }
        if (std::strcmp(argv[i], "--knob") == 0)
            knob = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--ramp") == 0 && std::atoi(argv[i + 1]) != 0)
            rampBlocks = std::max(1, (int) (0.05 * sampleRate) / blockSize);
        if (std::strcmp(argv[i], "--frames") == 0)
            countedFrames = std::atoi(argv[i + 1]);
    }
    const base::SimdLevel active = base::SimdDispatch::limitTo(level);
    if (active != level)
    {
        std::fprintf(stderr, "path %s is not available here\n", base::SimdDispatch::name(level));
        return 2;
    }

    const int settleFrames = settleSeconds * (int) sampleRate;
    Buffers b = drumsignal::make(sampleRate, settleFrames + countedFrames, 2, 0.5f);
    FetCompressor c;
    c.prepare(sampleRate, 2);
    c.setKnob(knob);
    render(c, b, 0, settleFrames);

    CALLGRIND_START_INSTRUMENTATION;
    countedRender(c, b, settleFrames, settleFrames + countedFrames);
    CALLGRIND_STOP_INSTRUMENTATION;

    // The output's checksum keeps the render from being optimised away and tells runs apart.
    unsigned long long sum = 0;
    for (const auto& ch : b)
        for (float x : ch)
        {
            unsigned int bits;
            std::memcpy(&bits, &x, sizeof bits);
            sum = sum * 1099511628211ULL + bits;
        }
    std::printf("path=%s knob=%g ramp=%d frames=%d checksum=%016llx\n", base::SimdDispatch::name(active),
                knob, rampBlocks > 0, countedFrames, sum);
    return 0;
}
