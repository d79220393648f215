#pragma once

// The circuit's fixed values and the small pieces of arithmetic that the compressor shares with
// its plain reference in the tests, kept in one place.

#include <cmath>

namespace fetcircuit
{
constexpr double pi = 3.141592653589793;
constexpr double c1Farads = 2.2e-6;
constexpr double c2Farads = 4.7e-5;
constexpr double couplingOhms = 6800.0;
constexpr double rail = 24.0;

constexpr double halfBand8[8] = {0.04063346092419326, 0.1505051290226746, 0.3007570559918741,
                                 0.4607745049614506,  0.6095243148961883, 0.7385038411188573,
                                 0.8492238103920661,  0.9497427837050002};
constexpr double halfBand4[4] = {0.07986642623635744, 0.28382934487410966, 0.5453236510711317,
                                 0.8344118914807366};

// Rows: part levels -36, -30, ... -6 dB; columns: knob 0, 5, ... 100.
constexpr double levelRows[6][21] = {
    {-0.2,   -1.48,  -2.67,  -3.93,  -5.38, -7.05,  -8.76,  -10.26, -11.21, -12.17, -13.15,
     -14.12, -15.12, -16.13, -17.15, -18.2, -19.26, -20.33, -21.43, -22.57, -23.72},
    {-0.18,  -1.47, -2.66,  -3.92,  -5.37,  -7.04,  -8.76,  -10.25, -11.2,  -12.16, -13.14,
     -14.11, -15.1, -16.12, -17.14, -18.19, -19.25, -20.33, -21.43, -22.55, -23.72},
    {-0.19,  -1.48,  -2.67,  -3.92,  -5.37,  -7.04,  -8.76,  -10.25, -11.2,  -12.17, -13.13,
     -14.11, -15.11, -16.12, -17.14, -18.19, -19.25, -20.33, -21.43, -22.56, -23.72},
    {-0.19,  -1.48,  -2.67,  -3.93,  -5.38,  -7.04,  -8.76,  -10.26, -11.22, -12.18, -13.15,
     -14.12, -15.12, -16.13, -17.15, -18.21, -19.26, -20.34, -21.44, -22.57, -23.72},
    {-0.26,  -1.54,  -2.73,  -3.98,  -5.42, -7.09,  -8.8,   -10.29, -11.25, -12.21, -13.17,
     -14.15, -15.13, -16.14, -17.16, -18.2, -19.26, -20.33, -21.42, -22.56, -23.72},
    {4.19,  2.9,    1.71,   0.65,   -0.57,  -2.03,  -3.61,  -5.02,  -5.97,  -6.93, -7.94,
     -8.98, -10.06, -11.18, -12.34, -13.53, -14.72, -15.98, -17.23, -18.45, -19.64}};

inline double flushed(double v) noexcept
{
    return std::abs(v) < 1e-30 ? 0.0 : v;
}

inline double limit(double v, double lo, double hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline double sanitised(float x) noexcept
{
    return std::isfinite(x) ? (double) x : 0.0;
}

inline double softKnee(double e, double w) noexcept
{
    if (e <= -w)
        return 0.0;
    if (e < w)
        return (e + w) * (e + w) / (4.0 * w);
    return e;
}

// Segment 0..9 between the knob points and the fraction within it; a value on a point
// belongs to the segment below.
inline void knobSegment(double value, int& segment, double& fraction) noexcept
{
    int i = 0;
    for (int p = 1; p <= 9; ++p)
        if (value > 10.0 * p)
            ++i;
    segment = i;
    fraction = (value - 10.0 * i) / 10.0;
}

} // namespace fetcircuit
