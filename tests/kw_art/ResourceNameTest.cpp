/*
 * Checks, row by row, how kw::parseResourceName splits a generated resource name into stem,
 * density and extension.
 */
#include <gtest/gtest.h>

#include "kw/art/ResourceName.h"

namespace
{
TEST(ResourceName, ParsesTheGeneratedNames)
{
    struct Row
    {
        const char* name;
        bool ok;
        const char* stem;
        int density;
        const char* extension;
    };
    // The last underscore starts the extension, so my_file_name_png keeps two underscores in its
    // stem. A 1x, 2x or 3x just before it becomes the density, provided something precedes the
    // marker; otherwise the density is 1.
    const Row rows[] = {
        {"room01x_png", true, "room0", 1, "png"},
        {"logo3x_png", true, "logo", 3, "png"},
        {"micLean752x_png", true, "micLean75", 2, "png"},
        {"art_json", true, "art", 1, "json"},
        {"room0_2x_png", true, "room0", 2, "png"}, // a marker behind an underscore
        {"ab1x_png", true, "ab", 1, "png"},
        {"abc2x_png", true, "abc", 2, "png"},
        {"a2x_png", true, "a", 2, "png"},
        {"1x_png", true, "1x", 1, "png"}, // a two-character base carries no marker
        {"3x_png", true, "3x", 1, "png"},
        {"room4x_png", true, "room4x", 1, "png"}, // 4x is no marker
        {"room0x_png", true, "room0x", 1, "png"},
        {"room2X_png", true, "room2X", 1, "png"},
        {"Logo2x_PNG", true, "Logo", 2, "png"}, // the extension is lowered
        {"common2x_json", true, "common", 2, "json"},
        {"my_file_name_png", true, "my_file_name", 1, "png"},
        {"noext_", true, "noext", 1, ""},
        {"_2x_png", false, "", 2, "png"}, // empty stem
        {"_png", false, "", 0, ""},       // underscore first
        {"_", false, "", 0, ""},
        {"", false, "", 0, ""},
        {"png", false, "", 0, ""},
        {"__", true, "_", 1, ""},
    };

    for (const auto& row : rows)
    {
        // Starting values that no row expects, so a parser that reports success without writing a
        // result is caught.
        juce::String stem = "unset", extension = "unset";
        int density = -1;
        const bool ok = kw::parseResourceName(row.name, stem, density, extension);
        EXPECT_EQ(ok, row.ok) << row.name;
        // For refused names only the return value is compared; the other columns of those rows are
        // not checked.
        if (row.ok)
        {
            EXPECT_EQ(stem, row.stem) << row.name;
            EXPECT_EQ(density, row.density) << row.name;
            EXPECT_EQ(extension, row.extension) << row.name;
        }
    }
}
} // namespace
