#include <gtest/gtest.h>

#include "kw/art/ArtSet.h"
#include "kw/art/ArtStore.h"

#include <WumpArt.h>

namespace
{
// The library over the resource table the build really embeds: the shared
// defaults go in under the plug-in's document, the artists' sheet description not at all.
TEST(EmbeddedArt, TheBuiltTableGivesOneStoreWithBothDocuments)
{
    const kw::ArtSource source{WumpArt::namedResourceList, WumpArt::namedResourceListSize,
                               &WumpArt::getNamedResource};
    kw::ArtStore store(source);

    const auto& docs = store.documents;
    EXPECT_EQ(docs.frames("toggle", 0), 2);
    EXPECT_EQ(docs.frames("button", 0), 2);
    EXPECT_EQ(docs.frames("lamp", 0), 3);
    EXPECT_EQ(docs.frames("selector", 0), 3);
    EXPECT_EQ(docs.glyphOrder({}), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_FLOAT_EQ(docs.knobRange({}).first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(docs.knobRange({}).second, 150.0f * 0.017453292f);
    EXPECT_EQ(docs.designSize({}), std::make_pair(560, 420));
    EXPECT_EQ(docs.rect("content", {}), juce::Rectangle<float>(0, 0, 560, 420));
    EXPECT_EQ(docs.rect("logo", {}), juce::Rectangle<float>(510, 370, 44, 44));
    EXPECT_TRUE(docs.find("cells").isVoid());
    EXPECT_TRUE(docs.find("cellAspect").isVoid());

    // Every layer at all three densities, nothing decoded yet.
    EXPECT_EQ(store.layers.size(), 45u);
    for (const auto& [name, layer] : store.layers)
    {
        EXPECT_EQ(layer->maxDensity, 3) << name;
        for (const auto& slot : layer->slots)
        {
            EXPECT_NE(slot.data, nullptr) << name;
            EXPECT_FALSE(slot.image.isValid()) << name;
        }
    }

    kw::ArtSet art;
    art.fill(store);
    EXPECT_NE(art.panel, nullptr);
    for (auto* absent :
         {art.knob, art.toggle, art.button, art.lamp, art.bezel, art.glyphs, art.lettering, art.selector})
        EXPECT_EQ(absent, nullptr);
    ASSERT_NE(art.layer("logo"), nullptr);

    // The densities are the artist's 1x, 2x and 3x drawings of one design size.
    const int w1 = art.panel->image(1.0f).getWidth();
    EXPECT_EQ(w1, 560);
    EXPECT_EQ(art.panel->image(2.0f).getWidth(), 2 * w1);
    EXPECT_EQ(art.panel->image(3.0f).getWidth(), 3 * w1);
}
} // namespace
