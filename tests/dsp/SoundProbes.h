#pragma once

// What the tests that state the compressor's sound measure with: the circuit's values, the FET's
// control law turned back into the sidechain voltage that set it, its static curve, coherent tones
// and their spectra.

#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace soundprobe
{
constexpr double pi = 3.141592653589793;
// The circuit's values as the tests state them, apart from the engine's own constants, so that a
// change to those shows.
constexpr double c1Farads = 2.2e-6;
constexpr double c2Farads = 4.7e-5;
constexpr double couplingOhms = 6800.0;
constexpr double rail = 24.0;

// Probe inputs stay at or below this: their 50 ms windows are under the learner's -60 dB and their
// K-weighted power under the meters' gate, so the input trim, the corrections and the output gain
// stay where the settings put them while the drive takes the signal to the level under test.
constexpr double probe = 1e-4;

// The FET at rest: rho0 = 10^0.2 - 1; a sidechain voltage v sets rho = rho0 (1 + (v / 0.958)^1.062)
// and a gain reduction of (1 + rho) / (1 + rho0).
inline double rho0()
{
    return std::pow(10.0, 0.2) - 1.0;
}

inline double sidechainVoltsForGr(double grDb)
{
    const double r0 = rho0();
    const double rho = std::pow(10.0, grDb / 20.0) * (1.0 + r0) - 1.0;
    const double q = rho / r0 - 1.0;
    return q <= 0.0 ? 0.0 : 0.958 * std::pow(q, 1.0 / 1.062);
}

inline double grDbForSidechainVolts(double v)
{
    const double r0 = rho0();
    const double rho = v > 0.0 ? r0 * (1.0 + std::pow(v / 0.958, 1.062)) : r0;
    return 20.0 * std::log10((1.0 + rho) / (1.0 + r0));
}

// The FET stage's static curve at control value rho (S = 0.02 * 10^0.4): the root of
// S X^2 - (1 + rho) X + x = 0 up to the knee point, a straight line beyond, scaled by 1 + rho0.
inline double fetCurve(double x, double rho)
{
    const double S = 0.02 * std::pow(10.0, 0.4);
    const double W = rho / (2.0 * S) + rho * rho / (4.0 * S);
    const double X = x <= W ? 2.0 * x / ((1.0 + rho) + std::sqrt((1.0 + rho) * (1.0 + rho) - 4.0 * S * x))
                            : x - rho * rho / (4.0 * S);
    return (1.0 + rho0()) * X;
}

// A sine of `cycles` whole periods in `length` samples, so that every window of the DFT below is
// periodic and needs no taper.
inline std::vector<float> coherentSine(int length, int cycles, double amplitude, int total)
{
    std::vector<float> x((std::size_t) total);
    for (int i = 0; i < total; ++i)
        x[(std::size_t) i] =
            (float) (amplitude * std::sin(2.0 * pi * cycles * (double) (i % length) / length));
    return x;
}

inline void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> wl = std::polar(1.0, -2.0 * pi / (double) len);
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// The spectrum of x[from, from + n), n a power of two.
inline std::vector<std::complex<double>> spectrum(const std::vector<float>& x, std::size_t from,
                                                  std::size_t n)
{
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[from + i];
    fft(a);
    return a;
}

inline double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace soundprobe
