#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool wellFormed;
};

// The framework's own check accepts several of the malformed rows; its strings then run past
// their ends, so each of these must be caught before text becomes a juce::String.
const Utf8Case utf8Cases[] = {
    {"empty", "", true},
    {"ascii", "room01x_png", true},
    {"two bytes", "caf\xc3\xa9", true},
    {"three bytes", "\xe2\x82\xac", true},
    {"four bytes, highest", "\xf4\x8f\xbf\xbf", true},
    {"embedded zero", std::string("a\0b", 3), true},
    {"stray continuation", "a\x80", false},
    {"overlong two", "\xc0\xaf", false},
    {"overlong two, c1", "\xc1\xbf", false},
    {"overlong three", "\xe0\x80\xaf", false},
    {"overlong four", "\xf0\x80\x80\xaf", false},
    {"surrogate", "\xed\xa0\x80", false},
    {"above U+10FFFF", "\xf4\x90\x80\x80", false},
    {"lead f5", "\xf5\x80\x80\x80", false},
    {"ff", "\xff", false},
    {"truncated at the end", "abc\xe2\x82", false},
    {"continuation missing", "\xe2\x28\xa1", false},
};
} // namespace

TEST(Utf8, WellFormedTextOnly)
{
    for (const auto& c : utf8Cases)
        EXPECT_EQ(base::isWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed) << c.name;

    EXPECT_TRUE(base::isWellFormedUtf8(nullptr, 0));
    EXPECT_FALSE(base::isWellFormedUtf8(nullptr, 3));
    // The length counts: the bytes after it are never read.
    EXPECT_TRUE(base::isWellFormedUtf8("ok\xff", 2));
}
