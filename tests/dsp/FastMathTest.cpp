#include "base/SimdDispatch.h"
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// long double serves as the exact value where it has more bits than double and its library gets
// them right: not with MSVC (long double is double) nor with MinGW (whose long double functions
// are off by many ulps near poles, and by more than half an ulp elsewhere). There the accuracy is
// not judged; SameBitsOnEveryPlatform carries it over from the platforms where it is.
#if defined(__MINGW32__)
constexpr bool longDoubleIsReference = false;
#else
constexpr bool longDoubleIsReference = sizeof(long double) > sizeof(double);
#endif
#define EXPECT_ULPS_BELOW(ulps, bound)                                                                       \
    if (!longDoubleIsReference)                                                                              \
    {                                                                                                        \
    }                                                                                                        \
    else                                                                                                     \
        EXPECT_LT(ulps, bound)

double ulpsFrom(double value, long double exact)
{
    const double rounded = (double) exact;
    const double ulp = std::nextafter(std::abs(rounded), INFINITY) - std::abs(rounded);
    return (double) (std::abs((long double) value - exact) / ulp);
}

// f(x) with the plain exact products (the scalar level), for comparison with the fused ones of
// the machine's own level.
template <typename F> double plain(F&& f)
{
    base::SimdDispatch::limitTo(base::SimdLevel::scalar);
    const double r = f();
    base::SimdDispatch::removeLimit();
    return r;
}

uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

struct Range
{
    const char* name;
    double lo, hi; // log-uniform when lo > 0
    double exponent;
};
} // namespace

// Within one unit in the last place over the ranges the compressor uses, with and without fused
// exact products (the same bits either way).
TEST(FastMath, PowWithinOneUlp)
{
    const Range ranges[] = {{"sidechain", 1e-30, 100.0, 1.062},
                            {"threshold", 1.0, 5000.0, 0.416},
                            {"resistance bases", 0.2, 40.0, 0.7}};
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const auto& r : ranges)
    {
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const double x = r.lo * std::pow(r.hi / r.lo, unit(rng));
            const double y = r.exponent * (r.exponent == 0.7 ? 3.0 * unit(rng) : 1.0);
            const double fast = FastMath::pow(x, y);
            ASSERT_EQ(plain([&] { return FastMath::pow(x, y); }), fast) << x << " " << y;
            const FastMath::PowBase base = FastMath::powBase(x);
            ASSERT_EQ(FastMath::pow(base, y), fast) << x << " " << y;
            ASSERT_EQ(plain([&] { return FastMath::pow(FastMath::powBase(x), y); }), fast) << x << " " << y;
            worst = std::max(worst, ulpsFrom(fast, std::pow((long double) x, (long double) y)));
        }
        EXPECT_ULPS_BELOW(worst, 1.0) << r.name;
    }
    EXPECT_EQ(FastMath::pow(1.0, 1.062), 1.0);
    EXPECT_EQ(FastMath::pow(0.0, 1.062), 0.0);
}

// A kept base gives pow's own result in the cases outside the fast path too.
TEST(FastMath, KeptBaseGivesPowsSpecialCases)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bases[] = {0.0, -0.0, -2.0, 1.0, 2.0, 1e-310, 0x1p-1022, inf, -inf, nan, 1e300};
    const double powers[] = {0.0, 1.062, -1.0, 3.0, 0.5, -0.5, inf, -inf, nan, 1e10};
    for (double x : bases)
        for (double y : powers)
        {
            const double expected = FastMath::pow(x, y);
            const double kept = FastMath::pow(FastMath::powBase(x), y);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(kept)) << x << " " << y;
            else
                EXPECT_EQ(bitsOf(kept), bitsOf(expected)) << x << " " << y;
        }
}

TEST(FastMath, Exp10AndLog10WithinOneUlp)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worstExp = 0.0, worstLog = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double t = (unit(rng) - 0.5) * 6.0; // gains of -60..+60 dB
        const double e = FastMath::exp10(t);
        const double q = 1.0 + 40.0 * unit(rng) * unit(rng) * unit(rng);
        const double l = FastMath::log10(q);
        ASSERT_EQ(plain([&] { return FastMath::exp10(t); }), e);
        ASSERT_EQ(plain([&] { return FastMath::log10(q); }), l);
        worstExp = std::max(worstExp, ulpsFrom(e, std::pow(10.0L, (long double) t)));
        worstLog = std::max(worstLog, ulpsFrom(l, std::log10((long double) q)));
    }
    EXPECT_ULPS_BELOW(worstExp, 1.0);
    EXPECT_ULPS_BELOW(worstLog, 1.0);
    EXPECT_EQ(FastMath::exp10(0.0), 1.0);
    EXPECT_EQ(FastMath::log10(1.0), 0.0);
    EXPECT_EQ(FastMath::log10(0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(FastMath::pow(std::nan(""), 1.062)));
}

// The sidechain's own power: over its whole range (and past the ends of its tables, where it
// takes the general path) within one unit in the last place, the same bits with and without FMA.
TEST(FastMath, Pow1062WithinOneUlp)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i)
    {
        const double x = 1e-45 * std::pow(1e90, unit(rng));
        const double fast = FastMath::pow1062(x);
        ASSERT_EQ(plain([&] { return FastMath::pow1062(x); }), fast) << x;
        worst = std::max(worst, ulpsFrom(fast, std::pow((long double) x, (long double) 1.062)));
    }
    EXPECT_ULPS_BELOW(worst, 0.51);
    // Table edges: the largest mantissa, exact powers of two, both ends of the covered exponents.
    for (double x : {1.0, 2.0, 0.5, std::nextafter(2.0, 0.0), std::nextafter(1.0, 2.0), 0x1p-128,
                     std::nextafter(0x1p-128, 0.0), std::nextafter(0x1p128, 0.0), 0x1p128, 50.0})
        EXPECT_ULPS_BELOW(ulpsFrom(FastMath::pow1062(x), std::pow((long double) x, (long double) 1.062)),
                          0.51)
            << x;
    EXPECT_EQ(FastMath::pow1062(1.0), 1.0);
    EXPECT_EQ(FastMath::pow1062(0.0), 0.0);
    EXPECT_TRUE(std::isnan(FastMath::pow1062(std::nan(""))));
}

// The functions that only the sample rate feeds: over every rate from 1 kHz to 1.5 MHz, and the
// learner's and meters' time constants, within about half an ulp (they are evaluated far more
// precisely than a double, or with the table exponential).
TEST(FastMath, RateConstantsWithinOneUlp)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worstTan = 0.0, worstExp = 0.0, worstExpm1 = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double fs = 1000.0 * std::pow(1500.0, unit(rng));
        const double pi = 3.141592653589793;
        for (double f : {1681.974450955533, 38.13547087602444})
        {
            const double x = pi * f / fs;
            worstTan = std::max(worstTan, ulpsFrom(FastMath::tan(x), std::tan((long double) x)));
        }
        for (double x : {-4.0 / (4.0 * fs), -2.0 * pi * 5.0 / fs, -1.0 / (0.5 * fs), -1.0 / fs / 0.00025,
                         -1.0 / fs / 0.05, 40.0 * (unit(rng) - 0.5)})
            worstExp = std::max(worstExp, ulpsFrom(FastMath::exp(x), std::exp((long double) x)));
        const double small = -1.0 / (4.0 * fs) / 0.00025;
        worstExpm1 = std::max(worstExpm1, ulpsFrom(FastMath::expm1(small), std::expm1((long double) small)));
        const double any = 10.0 * (unit(rng) - 0.7);
        worstExpm1 = std::max(worstExpm1, ulpsFrom(FastMath::expm1(any), std::expm1((long double) any)));
    }
    EXPECT_ULPS_BELOW(worstTan, 0.501);
    EXPECT_ULPS_BELOW(worstExp, 0.52);
    EXPECT_ULPS_BELOW(worstExpm1, 0.6);
    // tan past the first quarter turns, where the argument is reduced by multiples of pi/2.
    for (double x : {0.8, 1.5707963267948966, 1.6, 3.0, 3.141592653589793, 4.7, 10.0, 100.0, 1e4, -2.5})
        EXPECT_ULPS_BELOW(ulpsFrom(FastMath::tan(x), std::tan((long double) x)), 0.501) << x;
    EXPECT_EQ(FastMath::tan(1e-300), 1e-300);
}

// Special arguments follow the rules of C's functions, computed here without the platform's library.
TEST(FastMath, SpecialArguments)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct PowCase
    {
        double x, y, expected;
    };
    // clang-format off
    const PowCase powCases[] = {
        {0.0, 2.0, 0.0},     {0.0, -1.0, inf},           {-0.0, 3.0, -0.0}, {-2.0, 3.0, -8.0}, {-2.0, 2.0, 4.0},
        {2.0, 0.0, 1.0},     {nan, 0.0, 1.0},            {1.0, nan, 1.0},   {inf, 0.5, inf},   {inf, -2.0, 0.0},
        {0.5, inf, 0.0},     {2.0, inf, inf},            {0.5, -inf, inf},  {-1.0, inf, 1.0},  {10.0, 400.0, inf},
        {10.0, -400.0, 0.0}, {0x1p-1074, 0.5, 0x1p-537}, {4e-320, 1.0, 4e-320}, {2.0, -1074.0, 0x1p-1074}};
    // clang-format on
    for (const auto& c : powCases)
        EXPECT_EQ(bitsOf(FastMath::pow(c.x, c.y)), bitsOf(c.expected)) << c.x << "^" << c.y;
    EXPECT_ULPS_BELOW(ulpsFrom(FastMath::pow(2.0, 1023.5), std::pow(2.0L, 1023.5L)), 1.0);
    EXPECT_TRUE(std::isnan(FastMath::pow(-2.0, 0.5)));
    EXPECT_TRUE(std::isnan(FastMath::pow(nan, 1.062)));

    EXPECT_EQ(FastMath::log10(0.0), -inf);
    EXPECT_EQ(FastMath::log10(inf), inf);
    EXPECT_TRUE(std::isnan(FastMath::log10(-1.0)));
    EXPECT_ULPS_BELOW(ulpsFrom(FastMath::log10(1e-310), std::log10(1e-310L)), 1.0);
    EXPECT_EQ(FastMath::log10(1.0), 0.0);

    EXPECT_EQ(FastMath::exp10(0.0), 1.0);
    EXPECT_EQ(FastMath::exp10(400.0), inf);
    EXPECT_EQ(FastMath::exp10(-400.0), 0.0);
    EXPECT_ULPS_BELOW(ulpsFrom(FastMath::exp10(305.5), std::pow(10.0L, 305.5L)), 1.0);

    EXPECT_EQ(FastMath::exp(0.0), 1.0);
    EXPECT_EQ(FastMath::exp(-inf), 0.0);
    EXPECT_EQ(FastMath::exp(inf), inf);
    EXPECT_EQ(FastMath::exp(710.0), inf);
    EXPECT_ULPS_BELOW(ulpsFrom(FastMath::exp(705.0), std::exp(705.0L)), 1.0);
    EXPECT_TRUE(std::isnan(FastMath::exp(nan)));
    EXPECT_EQ(bitsOf(FastMath::expm1(-0.0)), bitsOf(-0.0));
    EXPECT_EQ(FastMath::expm1(-50.0), -1.0);
    EXPECT_EQ(FastMath::expm1(1e-20), 1e-20);
    EXPECT_TRUE(std::isnan(FastMath::tan(inf)));
}

namespace
{
// Kept apart from the test so that the compiler sees three unknown values.
double multiplyThenAdd(volatile double a, volatile double b, volatile double c)
{
    return a * b + c;
}
} // namespace

// The build rounds a product before adding to it: a compiler that fused the two would break the
// exact products above and change the engine's output between platforms.
TEST(FastMath, BuildDoesNotFuseMultiplyAdd)
{
    // (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1, so minus 1 gives 0; fused it gives -2^-60.
    EXPECT_EQ(multiplyThenAdd(1.0 + 0x1p-30, 1.0 - 0x1p-30, -1.0), 0.0);
}

namespace
{
// A fixed spread of arguments from plain arithmetic (no library function), over the ranges the
// engine uses and past them.
struct Arguments
{
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    double unit()
    {
        state += 0x9e3779b97f4a7c15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return (double) ((z ^ (z >> 31)) >> 11) * 0x1p-53;
    }
    // m 2^k with m in [1, 2) and k in lo..hi: log-uniform, formed from the bits (and one multiply,
    // rounded the same everywhere, for subnormals).
    double spread(int lo, int hi)
    {
        const uint64_t mantissa = bitsOf(1.0 + unit()) & 0x000fffffffffffffULL;
        const int k = lo + (int) (unit() * (hi - lo + 1));
        const int biased = (k < -1022 ? k + 200 : k) + 1023;
        double x;
        const uint64_t bits = ((uint64_t) biased << 52) | mantissa;
        std::memcpy(&x, &bits, sizeof x);
        return k < -1022 ? x * 0x1p-200 : x;
    }
};

uint64_t fold(uint64_t h, double x)
{
    return (h ^ bitsOf(x)) * 0x100000001b3ULL;
}
} // namespace

// The results themselves, hashed: the same on every processor, compiler and operating system, at
// every vector level. Changes only with the functions (then take the new value from a Linux build,
// where the accuracy tests above judge it).
TEST(FastMath, SameBitsOnEveryPlatform)
{
    auto hashAll = []
    {
        Arguments a;
        uint64_t h = 0xcbf29ce484222325ULL;
        for (int i = 0; i < 20000; ++i)
        {
            const double x = a.spread(-40, 40), y = 4.0 * (a.unit() - 0.5);
            h = fold(h, FastMath::pow(x, y));
            h = fold(h, FastMath::pow1062(a.spread(-140, 140)));
            h = fold(h, FastMath::exp10(700.0 * (a.unit() - 0.5)));
            h = fold(h, FastMath::log10(a.spread(-1074, 1023)));
            h = fold(h, FastMath::exp(1500.0 * (a.unit() - 0.5)));
            h = fold(h, FastMath::expm1(a.unit() < 0.5 ? -a.spread(-30, 2) : 60.0 * (a.unit() - 0.7)));
            h = fold(h, FastMath::tan(a.unit() < 0.8 ? a.spread(-20, 0) : 200.0 * (a.unit() - 0.5)));
        }
        return h;
    };
    const uint64_t own = hashAll();
    EXPECT_EQ(plain(hashAll), own);
    EXPECT_EQ(own, 0x609efa9ed1045f02ULL) << std::hex << own;
}
