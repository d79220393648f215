#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <limits>

namespace kw
{

// Nearest integer, halves to even. Values outside int's range saturate, NaN gives 0.
inline int roundHalfEven(double v) noexcept
{
    if (!(v == v))
        return 0;
    if (v >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    const double lower = std::floor(v);
    const double diff = v - lower;
    double r = lower;
    if (diff > 0.5)
        r = lower + 1.0;
    else if (diff == 0.5)
        r = (std::fmod(lower, 2.0) == 0.0) ? lower : lower + 1.0;
    return (int) r;
}

// Each of x, y, width and height rounded on its own, halves to even.
inline juce::Rectangle<int> roundHalfEven(juce::Rectangle<float> r) noexcept
{
    return {roundHalfEven(r.getX()), roundHalfEven(r.getY()), roundHalfEven(r.getWidth()),
            roundHalfEven(r.getHeight())};
}

} // namespace kw
