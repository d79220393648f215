#pragma once

#include <cmath>

// How the scene's values ease towards rest.
namespace easing
{
// The factor by which a value falling with time constant tau shrinks in dt.
inline float decay(float dt, float tau)
{
    return std::exp(-dt / tau);
}

// One pole from a towards b, landing on b once within 0.001 of it.
inline float smoothTowards(float a, float b, float dt, float tau)
{
    const float r = a + (1.0f - std::exp(-dt / tau)) * (b - a);
    return std::abs(r - b) <= 0.001f ? b : r;
}
} // namespace easing
