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
class FastMath
{
public:
    static double pow(double x, double y) noexcept;
    // x^1.062 (the double nearest 1.062), the same accuracy, with the shortest latency.
    static double pow1062(double x) noexcept;
    static double exp10(double x) noexcept;
    static double log10(double x) noexcept;

    static double exp(double x) noexcept;
    static double expm1(double x) noexcept;
    static double tan(double x) noexcept;
};
