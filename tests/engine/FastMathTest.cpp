#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
double ulpsFrom(double value, long double exact)
{
    const double rounded = (double) exact;
    const double ulp = std::nextafter(std::abs(rounded), INFINITY) - std::abs(rounded);
    return (double) (std::abs((long double) value - exact) / ulp);
}

struct Range
{
    const char* name;
    double lo, hi; // log-uniform when lo > 0
    double exponent;
};
} // namespace

// Within one unit in the last place over the ranges the compressor uses, with and without FMA
// (the same bits either way).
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
            FastMath::setFmaEnabled(true);
            const double fast = FastMath::pow(x, y);
            FastMath::setFmaEnabled(false);
            ASSERT_EQ(FastMath::pow(x, y), fast) << x << " " << y;
            worst = std::max(worst, ulpsFrom(fast, std::pow((long double) x, (long double) y)));
        }
        FastMath::setFmaEnabled(true);
        EXPECT_LT(worst, 1.0) << r.name;
    }
    EXPECT_EQ(FastMath::pow(1.0, 1.062), 1.0);
    EXPECT_EQ(FastMath::pow(0.0, 1.062), 0.0);
}

TEST(FastMath, Exp10AndLog10WithinOneUlp)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worstExp = 0.0, worstLog = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double t = (unit(rng) - 0.5) * 6.0; // gains of -60..+60 dB
        FastMath::setFmaEnabled(true);
        const double e = FastMath::exp10(t);
        const double q = 1.0 + 40.0 * unit(rng) * unit(rng) * unit(rng);
        const double l = FastMath::log10(q);
        FastMath::setFmaEnabled(false);
        ASSERT_EQ(FastMath::exp10(t), e);
        ASSERT_EQ(FastMath::log10(q), l);
        worstExp = std::max(worstExp, ulpsFrom(e, std::pow(10.0L, (long double) t)));
        worstLog = std::max(worstLog, ulpsFrom(l, std::log10((long double) q)));
    }
    FastMath::setFmaEnabled(true);
    EXPECT_LT(worstExp, 1.0);
    EXPECT_LT(worstLog, 1.0);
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
        FastMath::setFmaEnabled(true);
        const double fast = FastMath::pow1062(x);
        FastMath::setFmaEnabled(false);
        ASSERT_EQ(FastMath::pow1062(x), fast) << x;
        worst = std::max(worst, ulpsFrom(fast, std::pow((long double) x, (long double) 1.062)));
    }
    FastMath::setFmaEnabled(true);
    EXPECT_LT(worst, 0.51);
    // Table edges: the largest mantissa, exact powers of two, both ends of the covered exponents.
    for (double x : {1.0, 2.0, 0.5, std::nextafter(2.0, 0.0), std::nextafter(1.0, 2.0), 0x1p-128,
                     std::nextafter(0x1p-128, 0.0), std::nextafter(0x1p128, 0.0), 0x1p128, 50.0})
        EXPECT_LT(ulpsFrom(FastMath::pow1062(x), std::pow((long double) x, (long double) 1.062)), 0.51) << x;
    EXPECT_EQ(FastMath::pow1062(1.0), 1.0);
    EXPECT_EQ(FastMath::pow1062(0.0), 0.0);
    EXPECT_TRUE(std::isnan(FastMath::pow1062(std::nan(""))));
}
