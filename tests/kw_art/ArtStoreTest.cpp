/*
 * Checks how a table of named resources becomes layers and documents, how a set of art is filled
 * from such a store, and how a cache shares stores between users. An ArtTable plays the part of
 * the compiled-in resources and counts lookups, which lets the cache tests tell a rebuilt store
 * from a reused one. Stores are built from source(), so a table is filled before its source is
 * taken and must outlive the stores that point into it.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtSet.h"
#include "kw/art/ArtStore.h"
#include "kw/art/ArtStoreCache.h"
#include "tests/kw_art/ArtTestSupport.h"

#include <thread>

using namespace kwart;

namespace
{
const juce::Colour red(0xffff0000), green(0xff00ff00), blue(0xff0000ff);

// The digit before "x_png" is the density and the rest is the stem: "room01x_png" is "room0" at
// density 1, and "dial_2x_png" joins "dial" at density 2 with its underscore dropped. Names
// without that ending, resources that are absent and resources of no bytes must not create a
// layer. Stems are case-sensitive, so "Room0" finds nothing.
TEST(ArtStore, IndexesLayersByStemAndDensity)
{
    ArtTable table;
    table.png("room01x_png", solid(4, 4, red))
        .png("room02x_png", solid(8, 8, green))
        .png("logo3x_png", solid(12, 12, blue))
        .png("dial_2x_png", solid(8, 8, red))
        .png("dial1x_png", solid(4, 4, red))
        .png("dial1x_png", solid(5, 5, blue)) // a later one of the same stem and density wins
        .missing("gone1x_png")
        .add("empty1x_png", {})
        .png("art_txt", solid(4, 4, red))
        .png("notAResource", solid(4, 4, red));

    const kw::ArtStore store(table.source());

    // Nothing was decoded while building.
    for (auto& [name, layer] : store.layers)
        for (auto& slot : layer->slots)
            EXPECT_FALSE(slot.image.isValid()) << name;

    EXPECT_EQ(store.layers.size(), 3u);
    ASSERT_NE(store.layer("room0"), nullptr);
    EXPECT_EQ(store.layer("room0")->maxDensity, 2);
    EXPECT_NE(store.layer("room0")->slots[0].data, nullptr);
    EXPECT_NE(store.layer("room0")->slots[1].data, nullptr);
    EXPECT_EQ(store.layer("room0")->slots[2].data, nullptr);

    ASSERT_NE(store.layer("logo"), nullptr);
    EXPECT_EQ(store.layer("logo")->maxDensity, 3);
    // A layer may lack its lower densities: "logo" has only its third slot filled, yet its
    // maxDensity is 3.
    EXPECT_EQ(store.layer("logo")->slots[0].data, nullptr);

    ASSERT_NE(store.layer("dial"), nullptr);
    EXPECT_EQ(store.layer("dial")->maxDensity, 2);
    // Five pixels wide is the later "dial1x_png"; the earlier one was four.
    EXPECT_EQ(store.layer("dial")->image(1.0f).getWidth(), 5);

    EXPECT_EQ(store.layer("gone"), nullptr);
    EXPECT_EQ(store.layer("empty"), nullptr);
    EXPECT_EQ(store.layer("art"), nullptr);
    EXPECT_EQ(store.layer("Room0"), nullptr);
}

// The second argument of frames() is the answer when no document names the part, so a zero here
// would mean nothing was loaded.
TEST(ArtStore, LoadsTheSharedDefaultsFirstAndThePluginsDocumentOverThem)
{
    ArtTable table;
    // The plug-in's document listed first: the shared one still goes under it.
    table.text("art_json", R"({"frames": {"lamp": 4}, "design": {"width": 560, "height": 420}})")
        .text("charset_json", R"({"frames": {"lamp": 41, "toggle": 41}})")
        .text("Common_json", R"({"frames": {"toggle": 77}})")
        .text("common2x_json", R"({"frames": {"lamp": 3, "toggle": 2, "button": 2}})");

    const kw::ArtStore store(table.source());
    // Merged in list order, the shared document would come last and give 3; the plug-in's 4 must
    // win whatever the order.
    EXPECT_EQ(store.documents.frames("lamp", 0), 4);
    EXPECT_EQ(store.documents.frames("toggle", 0), 2); // neither charset nor Common counted
    // Named in the shared document only, so it shows that the plug-in's document adds to the
    // defaults instead of replacing them.
    EXPECT_EQ(store.documents.frames("button", 0), 2);
    EXPECT_EQ(store.documents.designSize({0, 0}), std::make_pair(560, 420));
    EXPECT_TRUE(store.layers.empty());
}

// Each source is a copy of a working one with one part spoiled, so an empty store can be put down
// to that part. The table holds both a layer and a document, and neither may come through.
TEST(ArtStore, UnusableSourcesGiveAnEmptyStore)
{
    ArtTable table;
    table.png("room01x_png", solid(4, 4, red)).text("common_json", R"({"frames": {"lamp": 4}})");
    const auto& good = table.source();

    kw::ArtSource noNames = good;
    noNames.names = nullptr;
    kw::ArtSource noCount = good;
    noCount.count = 0;
    kw::ArtSource negativeCount = good;
    negativeCount.count = -5;
    kw::ArtSource noLookup = good;
    noLookup.getResource = nullptr;
    const char* const nullNames[] = {nullptr, nullptr};
    kw::ArtSource nullEntries = good;
    nullEntries.names = nullNames;
    nullEntries.count = 2;

    for (const auto* source : {&noNames, &noCount, &negativeCount, &noLookup, &nullEntries})
    {
        const kw::ArtStore store(*source);
        EXPECT_TRUE(store.layers.empty());
        // Gives back the caller's 9, not the 4 in the table's document.
        EXPECT_EQ(store.documents.frames("lamp", 9), 9);
    }
}

TEST(ArtSet, FillTakesTheWellKnownLayersAndTheDocuments)
{
    ArtTable table;
    table.png("panel1x_png", solid(4, 4, red))
        .png("glyphs2x_png", solid(41, 4, red))
        .png("room01x_png", solid(4, 4, red))
        .text("art_json", R"({"frames": {"lamp": 5}})");
    kw::ArtStore store(table.source());

    kw::ArtSet art;
    EXPECT_EQ(art.layer("panel"), nullptr); // no store yet
    // Set to something other than 1 so that the check below shows fill() putting it back.
    art.scale = 3.0f;
    art.fill(store);

    EXPECT_EQ(art.store, &store);
    EXPECT_EQ(art.scale, 1.0f);
    EXPECT_EQ(art.panel, store.layer("panel"));
    EXPECT_NE(art.panel, nullptr);
    EXPECT_EQ(art.glyphs, store.layer("glyphs"));
    EXPECT_NE(art.glyphs, nullptr);
    // Well-known layers the store does not have must be null, which callers have to expect.
    for (auto* absent : {art.knob, art.toggle, art.button, art.lamp, art.bezel, art.lettering, art.selector})
        EXPECT_EQ(absent, nullptr);
    // Layers without a pointer of their own are reached by stem through the store.
    EXPECT_EQ(art.layer("room0"), store.layer("room0"));
    EXPECT_EQ(art.layer("nothing"), nullptr);
    EXPECT_EQ(art.documents.frames("lamp", 0), 5);
}

TEST(ArtSet, DensityIsTheContextsPixelScaleTimesTheFaceScale)
{
    kw::ArtSet art;
    auto out = canvas(10, 10);
    {
        juce::Graphics g(out);
        EXPECT_FLOAT_EQ(art.densityFor(g), 1.0f);
        art.scale = 1.5f;
        EXPECT_FLOAT_EQ(art.densityFor(g), 1.5f);
    }
    {
        // A context drawing at twice the size, as on a display of scale 2.
        juce::Graphics g(out);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        // The context's 2 times the face's 1.5, which is still set from the block above.
        EXPECT_FLOAT_EQ(art.densityFor(g), 3.0f);
    }
}

TEST(ArtStoreCache, EditorsOnOneTableShareAStoreUntilTheLastGoes)
{
    static ArtTable table; // the cache knows tables by address: keep it for the process
    // Keeps a repeated run in the same process from adding the same resources to the static table
    // again.
    static bool filled = false;
    if (!filled)
        table.png("panel1x_png", solid(4, 4, red)).text("art_json", R"({"frames": {"lamp": 6}})");
    filled = true;
    const auto& source = table.source();

    // Weak, so it can tell when the cache is gone without keeping it alive.
    std::weak_ptr<kw::ArtStoreCache> firstCache;
    int lookupsForOneBuild = 0;
    {
        auto cacheA = kw::ArtStoreCache::shared();
        auto cacheB = kw::ArtStoreCache::shared();
        EXPECT_EQ(cacheA, cacheB);
        firstCache = cacheA;

        const int before = table.lookups();
        kw::ArtSet a, b;
        a.fill(*cacheA->storeFor(source));
        // The lookups spent on building one store, kept as the yardstick for the second fill and
        // for the rebuild after the cache has gone.
        lookupsForOneBuild = table.lookups() - before;
        b.fill(*cacheB->storeFor(source));
        EXPECT_EQ(a.store, b.store);
        EXPECT_EQ(a.panel, b.panel);
        EXPECT_EQ(table.lookups() - before, lookupsForOneBuild); // the second cost nothing
        EXPECT_GT(lookupsForOneBuild, 0);

        // A decoded image is shared as well.
        EXPECT_TRUE(a.panel->image(1.0f).isValid());
        EXPECT_TRUE(b.panel->slots[0].image.isValid());
    }
    // Both owners ended with the block. The sets hold plain pointers into the store and must not
    // outlive the cache that owns it.
    EXPECT_TRUE(firstCache.expired());

    auto cacheC = kw::ArtStoreCache::shared();
    const int before = table.lookups();
    kw::ArtSet c;
    c.fill(*cacheC->storeFor(source));
    // The same table at the same address costs the full number of lookups again, so nothing
    // survived from the first cache.
    EXPECT_EQ(table.lookups() - before, lookupsForOneBuild); // built again
    ASSERT_NE(c.panel, nullptr);
    EXPECT_FALSE(c.panel->slots[0].image.isValid()); // nothing decoded yet in the new store
    EXPECT_EQ(c.documents.frames("lamp", 0), 6);
}

TEST(ArtStoreCache, TablesAreKeptApartAndConcurrentRequestsGetOneStore)
{
    static ArtTable first, second;
    static bool filled = false;
    if (!filled)
    {
        first.png("panel1x_png", solid(4, 4, red));
        second.png("panel1x_png", solid(4, 4, blue));
    }
    filled = true;

    // Held for the whole test. Without it, a thread that finished before the next one began could
    // release the last reference, and the next would build a store of its own.
    auto cache = kw::ArtStoreCache::shared();
    const int before = first.lookups();

    // Taken once before the threads start, because source() writes to the table.
    const auto& source = first.source();
    // Each thread writes its own element and the elements are read after the joins, so no lock is
    // needed.
    kw::ArtStore* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { seen[i] = kw::ArtStoreCache::shared()->storeFor(source); });
    for (auto& t : threads)
        t.join();

    for (auto* store : seen)
        EXPECT_EQ(store, seen[0]);
    // The table has one resource, so one build is one lookup; a second build would make it 2.
    EXPECT_EQ(first.lookups() - before, 1); // built once
    EXPECT_NE(cache->storeFor(second.source()), seen[0]);
    EXPECT_EQ(cache->storeFor(second.source())->layer("panel")->image(1.0f).getPixelAt(1, 1), blue);
}
} // namespace
