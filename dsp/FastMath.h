#pragma once

// The engine's own maths, so that nothing a platform's library computes reaches the output: the
// same bits on every processor and operating system, and on every vector path.
//
// pow, 10^x, log10 and x^1.062 run on the per-sample paths: a table-driven logarithm and
// exponential carried in double-double, within one unit in the last place (about half a unit
// typically). exp, expm1 and tan are only needed when the sample rate changes; exp and expm1 use
// the same exponential, tan is evaluated in double-double. Special arguments (zeros, infinities,
// NaN, subnormals, overflow) follow the rules of C's functions.
//
// Where the processor has fused multiply-adds (base::SimdDispatch), the exact products use them;
// the results are the same without.
#include <cstdint>
#include <cstring>

class FastMath
{
public:
    static double pow(double x, double y) noexcept;

    // A base of pow with its logarithm worked out once, for a caller that raises the same x to many
    // powers: pow(powBase(x), y) gives exactly pow(x, y).
    struct PowBase
    {
        double x = 0.0;
        double logHigh = 0.0, logLow = 0.0; // ln x, where x is normal and positive
        bool normal = false;
    };
    static PowBase powBase(double x) noexcept;
    static double pow(const PowBase& base, double y) noexcept;
    // x^1.062 (the double nearest 1.062), the same accuracy, with the shortest latency.
    static double pow1062(double x) noexcept;
    static double exp10(double x) noexcept;
    static double log10(double x) noexcept;

    // The same functions for a caller that already knows whether fused multiply-adds may be used
    // (a vector path compiled for one instruction set) and has checked the argument: pow1062 for
    // 2^-128 <= x < 2^128 (pow1062Covers), exp10 for |x| < 300, log10 for normal x > 0. The Fused
    // forms need a processor with fused multiply-adds. Same bits as the checked functions.
    static bool pow1062Covers(double x) noexcept;
    static double pow1062Fused(double x) noexcept;
    static double pow1062Unfused(double x) noexcept;
    static double exp10Fused(double x) noexcept;
    static double exp10Unfused(double x) noexcept;
    static double log10Fused(double x) noexcept;
    static double log10Unfused(double x) noexcept;

    static double exp(double x) noexcept;
    static double expm1(double x) noexcept;
    static double tan(double x) noexcept;
};

inline bool FastMath::pow1062Covers(double x) noexcept
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits >> 52) - 895 < 256;
}
