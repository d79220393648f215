/*
 * Holds one ring of past input per channel, side by side in one array and moved on by a shared
 * write position, so calls to feed and process can follow each other in any order without breaking
 * the delayed signal. Channels beyond the second are left alone.
 */
#include "dsp/BypassDelay.h"

#include <algorithm>

void BypassDelay::prepare() noexcept
{
    slots.fill(0.0f);
    sized = true;
}

void BypassDelay::reset() noexcept
{
    slots.fill(0.0f);
    writeIndex = 0;
}

void BypassDelay::feed(const float* const* ch, int n, int N) noexcept
{
    if (ch == nullptr || N < 1 || !sized)
        return;
    const int nc = std::min(n, 2);
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < nc; ++j)
            slots[(size_t) (j * length + writeIndex)] = ch[j][i];
        // Advances once per sample, after both channels are stored, which keeps the two rings
        // aligned.
        writeIndex = (writeIndex + 1) % length;
    }
}

bool BypassDelay::process(float* const* ch, int n, int N) noexcept
{
    if (ch == nullptr || N < 1 || !sized)
        return false;
    const int nc = std::min(n, 2);
    for (int i = 0; i < N; ++i)
    {
        // The slot after the one written is the oldest: written length - 1 samples ago.
        const int r = (writeIndex + 1) % length;
        for (int j = 0; j < nc; ++j)
        {
            slots[(size_t) (j * length + writeIndex)] = ch[j][i];
            ch[j][i] = slots[(size_t) (j * length + r)];
        }
        writeIndex = r;
    }
    return true;
}
