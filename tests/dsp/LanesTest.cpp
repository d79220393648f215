#include "base/SimdDispatch.h"
#include "tests/dsp/LaneProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Where the paths could part: signed zeros and NaN in min, max and the comparisons, halves and
// the 2^52 boundary in floor (which SSE2 builds from additions), subnormals, infinities.
std::vector<double> probeInputs(bool second)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             0.3,
                             -0.3,
                             1e-310,
                             -1e-310,
                             1e-30,
                             -9e-31,
                             inf,
                             -inf,
                             nan,
                             1e300,
                             -1e300,
                             0x1p52,
                             -0x1p52,
                             0x1p52 + 1,
                             0x1.fffffffffffffp51,
                             -0x1.fffffffffffffp51,
                             7.999999999999999,
                             -7.000000000000001,
                             24.0,
                             1000.5,
                             -1000.5,
                             3.0};
    std::vector<double> in;
    const int count = (int) (sizeof values / sizeof values[0]);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            in.push_back(second ? values[j] : values[i]);
    while (in.size() % 4 != 0)
        in.push_back(1.0);
    return in;
}

struct Path
{
    const char* name;
    base::SimdLevel level;
    laneprobe::Probe probe;
};
} // namespace

// Every operation of every path this machine runs gives the scalar path's bits (NaN against NaN
// counts as equal: their payloads are not the same on every processor, and the engine keeps NaN
// out of its signal path).
TEST(Lanes, EveryPathComputesTheScalarBits)
{
    const auto x = probeInputs(false), y = probeInputs(true);
    const int n = (int) x.size();
    std::vector<double> expected((size_t) (n * laneprobe::numOps));
    laneprobe::scalarProbe()(x.data(), y.data(), n, expected.data());

    const base::SimdLevel best = base::SimdDispatch::detected();
    const Path paths[] = {{"sse2", base::SimdLevel::sse2, laneprobe::sse2Probe()},
                          {"avx2", base::SimdLevel::avx2, laneprobe::avx2Probe()},
                          {"neon", base::SimdLevel::neon, laneprobe::neonProbe()}};
    int ran = 0;
    for (const Path& p : paths)
    {
        const bool runs =
            p.level == best || (p.level == base::SimdLevel::sse2 && best == base::SimdLevel::avx2);
        if (p.probe == nullptr || !runs)
            continue;
        ++ran;
        std::vector<double> got(expected.size());
        p.probe(x.data(), y.data(), n, got.data());
        int mismatches = 0;
        for (size_t k = 0; k < got.size() && mismatches < 10; ++k)
        {
            const bool bothNaN = std::isnan(got[k]) && std::isnan(expected[k]);
            if (!bothNaN && bitsOf(got[k]) != bitsOf(expected[k]))
            {
                ++mismatches;
                ADD_FAILURE() << p.name << " op " << k / (size_t) n << " x " << x[k % (size_t) n] << " y "
                              << y[k % (size_t) n] << ": " << got[k] << " against " << expected[k];
            }
        }
    }
    EXPECT_EQ(ran > 0, best != base::SimdLevel::scalar);
}

// The scalar path is the definition: spot checks of the semantics the vector paths must share.
TEST(Lanes, ScalarSemantics)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x = {nan, 1.0, -0.0, -0.5}, y = {1.0, nan, 0.0, 2.0};
    std::vector<double> out((size_t) (4 * laneprobe::numOps));
    laneprobe::scalarProbe()(x.data(), y.data(), 4, out.data());
    auto at = [&](int op, int i) { return out[(size_t) (op * 4 + i)]; };
    // min and max: the second operand when either is NaN or both are zero.
    EXPECT_EQ(at(7, 0), 1.0);
    EXPECT_TRUE(std::isnan(at(7, 1)));
    EXPECT_EQ(bitsOf(at(7, 2)), bitsOf(0.0));
    EXPECT_EQ(at(8, 0), 1.0);
    EXPECT_EQ(bitsOf(at(8, 2)), bitsOf(0.0));
    // floor keeps the sign of zero; comparisons with NaN are false.
    EXPECT_EQ(bitsOf(at(5, 2)), bitsOf(-0.0));
    EXPECT_EQ(at(5, 3), -1.0);
    EXPECT_EQ(at(9, 0), 0.0);
    EXPECT_EQ(at(9, 3), 3.0); // -0.5 < 2: lt and le
    // swapPairs exchanges lanes 0 and 1, 2 and 3 (here minus y).
    EXPECT_EQ(at(16, 0), 1.0 - 1.0);
    EXPECT_TRUE(std::isnan(at(16, 1)));
    EXPECT_EQ(at(16, 2), -0.5 - 0.0);
    EXPECT_EQ(at(16, 3), -0.0 - 2.0);
}

// floorSmall is floor, signed zeros included, wherever it is defined.
TEST(Lanes, FloorSmallIsFloorBelowTwoToThe51)
{
    std::vector<double> x = probeInputs(false);
    for (double v : {0x1.fffffffffffffp50, -0x1.fffffffffffffp50, 0x1p50 + 0.5, -0x1p50 - 0.5,
                     999.9999999999999, -999.0000000000001, -1e-300, 4503599627370495.5 / 4.0})
        x.push_back(v);
    while (x.size() % 4 != 0)
        x.push_back(-2.75);
    const int n = (int) x.size();
    std::vector<double> out((size_t) (n * laneprobe::numOps));
    laneprobe::scalarProbe()(x.data(), x.data(), n, out.data());
    for (int op : {15, 32})
    {
        for (int i = 0; i < n; ++i)
        {
            if (!(std::abs(x[(size_t) i]) < 0x1p51))
                continue;
            ASSERT_EQ(bitsOf(out[(size_t) (op * n + i)]), bitsOf(std::floor(x[(size_t) i])))
                << "op " << op << " x " << x[(size_t) i];
        }
    }
}
