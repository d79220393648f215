/*
 * Tests the choice of SIMD level in three ways: from made-up x86 feature words, from the machine
 * the test runs on, and under an artificial limit. The limit outlives the call that sets it, so a
 * test that sets one has to remove it before active() can equal detected() again in another test.
 */
#include "base/SimdDispatch.h"

#include <gtest/gtest.h>

using base::SimdDispatch;
using base::SimdLevel;

namespace
{
// Bits of CPUID leaf 1 ECX; the constant after them is a bit of leaf 7 EBX.
constexpr uint32_t fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;
constexpr uint32_t avx2 = 1u << 5;
// XCR0 bits 1 and 2, set when the operating system saves the XMM and YMM registers: 2 + 4 = 6.
// Both are needed, so 2 or 4 alone is not enough, while further bits do no harm.
constexpr uint64_t xmmYmm = 6;

struct FeatureCase
{
    const char* name;
    uint32_t leaf1Ecx, leaf7Ebx;
    uint64_t xcr0;
    SimdLevel expected;
};

// Each row takes away one of the things AVX2 code needs: every one of them alone must keep the
// processor on SSE2.
const FeatureCase featureCases[] = {
    {"everything", fma | osxsave | avx, avx2, xmmYmm, SimdLevel::avx2},
    {"with AVX-512 state too", fma | osxsave | avx, avx2, xmmYmm | 0xe0, SimdLevel::avx2},
    {"no AVX2", fma | osxsave | avx, 0, xmmYmm, SimdLevel::sse2},
    {"no FMA", osxsave | avx, avx2, xmmYmm, SimdLevel::sse2},
    {"no AVX", fma | osxsave, avx2, xmmYmm, SimdLevel::sse2},
    {"no OSXSAVE", fma | avx, avx2, xmmYmm, SimdLevel::sse2},
    {"system saves no YMM", fma | osxsave | avx, avx2, 2, SimdLevel::sse2},
    {"system saves no XMM", fma | osxsave | avx, avx2, 4, SimdLevel::sse2},
    {"nothing", 0, 0, 0, SimdLevel::sse2},
};

// Removes the limit when the test's scope ends, also when a failed assertion leaves it early.
class LimitGuard
{
public:
    ~LimitGuard() { SimdDispatch::removeLimit(); }
};
} // namespace

TEST(SimdDispatch, X86LevelNeedsEveryFeatureAndTheSystemsRegisterState)
{
    for (const auto& c : featureCases)
        EXPECT_EQ(SimdDispatch::levelFromX86Features(c.leaf1Ecx, c.leaf7Ebx, c.xcr0), c.expected) << c.name;
}

TEST(SimdDispatch, DetectsWhatThisBuildCanRun)
{
    const SimdLevel d = SimdDispatch::detected();
#if defined(WUMP_SIMD_X86_64)
    EXPECT_TRUE(d == SimdLevel::sse2 || d == SimdLevel::avx2);
#elif defined(WUMP_SIMD_ARM64)
    EXPECT_EQ(d, SimdLevel::neon);
#else
    EXPECT_EQ(d, SimdLevel::scalar);
#endif
    EXPECT_EQ(SimdDispatch::active(), d);
}

// A limit picks the best level at or below it that the machine has, and removing it restores the
// detected level.
TEST(SimdDispatch, LimitFallsToTheBestLevelBelow)
{
    LimitGuard guard;
    const SimdLevel d = SimdDispatch::detected();
    EXPECT_EQ(SimdDispatch::limitTo(SimdLevel::scalar), SimdLevel::scalar);
    EXPECT_EQ(SimdDispatch::active(), SimdLevel::scalar);

    // On an AVX2 machine the baseline is SSE2. Otherwise the detected level is itself the
    // baseline, so on ARM a limit of sse2 gives neon.
    const SimdLevel baseline = d == SimdLevel::avx2 ? SimdLevel::sse2 : d;
    EXPECT_EQ(SimdDispatch::limitTo(SimdLevel::sse2), baseline);
    EXPECT_EQ(SimdDispatch::limitTo(SimdLevel::neon), baseline); // the other family's baseline
    EXPECT_EQ(SimdDispatch::active(), baseline);
    // A new limit replaces the old one and is measured against the detected level, so the level
    // can rise again without removeLimit().
    EXPECT_EQ(SimdDispatch::limitTo(SimdLevel::avx2), d);

    SimdDispatch::limitTo(SimdLevel::scalar);
    EXPECT_EQ(SimdDispatch::removeLimit(), d);
    EXPECT_EQ(SimdDispatch::active(), d);
}

TEST(SimdDispatch, FusedMultiplyAddOnlyWhereEveryProcessorOfTheLevelHasIt)
{
    EXPECT_FALSE(SimdDispatch::hasFusedMultiplyAdd(SimdLevel::scalar));
    EXPECT_FALSE(SimdDispatch::hasFusedMultiplyAdd(SimdLevel::sse2));
    EXPECT_TRUE(SimdDispatch::hasFusedMultiplyAdd(SimdLevel::avx2));
    EXPECT_TRUE(SimdDispatch::hasFusedMultiplyAdd(SimdLevel::neon));
}

TEST(SimdDispatch, NamesParseBackAndNothingElseDoes)
{
    for (SimdLevel l : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::neon})
    {
        SimdLevel parsed = SimdLevel::scalar;
        ASSERT_TRUE(SimdDispatch::parse(SimdDispatch::name(l), parsed));
        EXPECT_EQ(parsed, l);
    }
    // Starts at a value that a failed parse has to leave in place.
    SimdLevel untouched = SimdLevel::neon;
    for (const char* text : {"", "AVX2", "avx", "sse2 ", "best", static_cast<const char*>(nullptr)})
    {
        EXPECT_FALSE(SimdDispatch::parse(text, untouched)) << (text ? text : "null");
        EXPECT_EQ(untouched, SimdLevel::neon);
    }
}
