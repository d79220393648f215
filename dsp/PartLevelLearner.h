#pragma once

#include "base/Compiler.h"

#include <cmath>
#include <cstdint>

// Learns the typical level of the part it is given, in 50 ms windows: the mean square of the windows
// that are not gaps between hits, up to the latest ten seconds, learned anew when the programme's
// level stays away from it for three seconds. A follower smooths the learned level (0.5 s) for the
// input trim and the table, so that a new level never jumps the gains.
class PartLevelLearner
{
public:
    // The learner's memory: its level is the mean of this much programme, weighted to the latest.
    static constexpr double maxSeconds = 10.0;

    void prepare(double sampleRate) noexcept;
    // A level saved with a project, from which the follower starts at once.
    void install(double levelDb, double seconds) noexcept;

    // One input sample: the sum of its channels' squares (a non-finite sample counting as 0).
    WUMP_ALWAYS_INLINE void add(double sumOfSquares, int channels) noexcept
    {
        if (!learning)
            return;
        windowCount += 1;
        windowSum += sumOfSquares / channels;
        if (windowCount >= windowLength)
            closeWindow();
    }

    // The follower one sample on; true when it moved.
    WUMP_ALWAYS_INLINE bool follow() noexcept
    {
        if (followed == partLevel)
            return false;
        if (std::abs(partLevel - followed) < 1e-4)
            followed = partLevel;
        else
            followed = followed + (partLevel - followed) * followCoef;
        return true;
    }

    double partLevelDb() const noexcept { return partLevel; }
    double partSeconds() const noexcept { return seconds; }
    double followedLevelDb() const noexcept { return followed; }
    // How long the level has stood more than 6 dB from the learned one, net of windows within it.
    double deviationSeconds() const noexcept { return deviation; }

private:
    void closeWindow() noexcept;

    double partLevel = -24.0;
    double followed = -24.0;
    double followCoef = 0.0;
    double partPower = 0.003981071705534972; // 10^-2.4
    double seconds = 0.0;
    double windowSum = 0.0;
    double windowPower = 0.0;
    double deviation = 0.0;
    // Deviating windows counted whole, so that the sixtieth triggers the relearn exactly.
    int32_t deviationWindows = 0;
    int32_t windowLength = 2205;
    int32_t windowCount = 0;
    bool learning = true;
};
