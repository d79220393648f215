#pragma once

// pow, 10^x and log10 for the compressor's per-sample paths: a table-driven logarithm and
// exponential carried in double-double, so that each result is within one unit in the last
// place (about half a unit typically). Arguments outside the normal positive range, and
// results near overflow or underflow, fall back to the standard library.
class FastMath
{
public:
    static double pow(double x, double y) noexcept;
    // x^1.062 (the double nearest 1.062), the same accuracy, with the shortest latency.
    static double pow1062(double x) noexcept;
    static double exp10(double x) noexcept;
    static double log10(double x) noexcept;

    // The exact products use a fused multiply-add where the processor has one; the results are
    // the same without it. For tests that check exactly that.
    static void setFmaEnabled(bool enabled) noexcept;
};
