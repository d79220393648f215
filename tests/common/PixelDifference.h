#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

namespace wumptest
{
// Largest per-channel difference of the colours of two images over the size they share, with where it is.
inline int maxDifference(const juce::Image& a, const juce::Image& b, juce::Point<int>* where = nullptr)
{
    int worst = 0;
    for (int y = 0; y < std::min(a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min(a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int d = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                    std::abs(p.getBlue() - q.getBlue())});
            if (d > worst)
            {
                worst = d;
                if (where != nullptr)
                    *where = {x, y};
            }
        }
    return worst;
}
} // namespace wumptest
