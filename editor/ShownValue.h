#pragma once

#include <cmath>

// A moving value and the copy of it that the screen shows. The copy follows when the move is worth a
// repaint: by more than a threshold, or onto the value's rest, so that a quiet scene ends exactly at rest
// and stops repainting. Paced values move their copy only on ticks that may
// repaint (every other tick, or a hit), so small moves repaint at most at half the tick rate.
class ShownValue
{
public:
    enum class Rests
    {
        atZero,
        atOne,
        atZeroAndOne
    };

    ShownValue(float start, float followThreshold, Rests restsAt) noexcept
        : value(start), shown(start), threshold(followThreshold), rests(restsAt)
    {
    }

    bool wantsShowing(bool mayRepaint = true) const noexcept
    {
        const bool atRest =
            (value == 0.0f && rests != Rests::atOne) || (value == 1.0f && rests != Rests::atZero);
        return (std::abs(value - shown) > threshold && mayRepaint) || (value != shown && atRest);
    }

    // Whether the copy took the value.
    bool follow(bool mayRepaint = true) noexcept
    {
        if (!wantsShowing(mayRepaint))
            return false;
        shown = value;
        return true;
    }

    float value;
    float shown;

private:
    float threshold;
    Rests rests;
};
