/*
 * Checks the embedded pictures and layout document against two tables written out here, layerSizes
 * and layoutKeys. The resource tests work on names and raw PNG headers, the layout and store tests
 * go through the kw classes that read the same bytes, and the picture tests decode the images and
 * look at pixels. A layer's name joined with a density from 1 to 3 gives the resource name, so a
 * layer added to the art has to be added to the table as well, or the exact counts and name sets
 * no longer agree.
 */
#include <gtest/gtest.h>

#include "editor/WumpArtSource.h"
#include "kw/art/ArtLayer.h"
#include "kw/art/ArtStore.h"
#include "kw/art/LayoutDocuments.h"

#include "WumpArt.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <set>

namespace
{
struct LayerSize
{
    const char* name;
    int width, height;
};

// Every layer the face draws, with its 1x size in design units (the size of
// its layout rectangle); 2x and 3x are exact multiples.
const LayerSize layerSizes[] = {
    {"panel", 560, 420},
    {"room0", 560, 420},
    {"room20", 560, 420},
    {"room50", 560, 420},
    {"room75", 560, 420},
    {"room100", 560, 420},
    {"lip50", 286, 47},
    {"lip75", 286, 45},
    {"lip100", 283, 157},
    {"ripples", 369, 68},
    {"micL", 84, 167},
    {"micR", 85, 167},
    {"micShakeL", 66, 41},
    {"micShakeR", 66, 41},
    {"kickLeg", 68, 106},
    {"body", 110, 166},
    {"head0", 95, 80},
    {"head20", 95, 80},
    {"head35", 95, 80},
    {"head50", 95, 80},
    {"head75", 95, 80},
    {"head100", 95, 80},
    {"blink", 27, 20},
    {"wince", 90, 59},
    {"sweat", 149, 81},
    {"armsHit", 138, 110},
    {"armsTomUp", 138, 110},
    {"armsTomMid", 138, 110},
    {"armsCymbalHit", 138, 110},
    {"armsCymbalMid", 138, 110},
    {"armsSilence", 138, 110},
    {"kit", 66, 73},
    {"tomL", 34, 29},
    {"tomR", 37, 29},
    {"cymbal", 49, 24},
    {"cymbalL", 49, 24},
    {"cymbalR", 49, 24},
    {"kickBoom", 50, 47},
    {"flash", 25, 13},
    {"hose", 102, 100},
    {"puff", 95, 148},
    {"lampLit", 78, 81},
    {"dial", 46, 46},
    {"dialNeedle", 46, 46},
    {"logo", 44, 44},
};

// The layout keys the scene and the editor base read, in the document's order.
const char* const layoutKeys[] = {
    "content",   "room",      "lip50",      "lip75",      "lip100",     "floorY",     "ripples",
    "kitCentre", "micL",      "micShakeL",  "micFootL",   "micR",       "micShakeR",  "micFootR",
    "micLean0",  "micSink0",  "micLean20",  "micSink20",  "micLean35",  "micSink35",  "micLean50",
    "micSink50", "micLean75", "micSink75",  "micLean100", "micSink100", "clown",      "kickLeg",
    "hip",       "legLift",   "body",       "head",       "headCentre", "blink",      "blinkOK0",
    "blinkOK20", "blinkOK35", "blinkOK50",  "blinkOK75",  "blinkOK100", "wince",      "sweat",
    "arms",      "kitArea",   "cymbalArea", "tomL",       "tomR",       "kit",        "kickBoom",
    "flash",     "hose",      "puff",       "lampLit",    "lampCentre", "dialCentre", "dialHit",
    "dialAngle", "dial",      "dialNeedle", "logo",
};

// The density follows the layer's name directly, so room0 at density 1 becomes room01x_png and
// room100 at density 2 becomes room1002x_png.
juce::String resourceName(const juce::String& layer, int density)
{
    return layer + juce::String(density) + "x_png";
}

struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// An unknown name leaves data null, which pngSize() turns into a size that no layer has.
Resource findResource(const juce::String& name)
{
    Resource r;
    r.data = WumpArt::getNamedResource(name.toRawUTF8(), r.size);
    return r;
}

// Width and height from a PNG's IHDR chunk, or (-1, -1) when the bytes are no PNG.
std::pair<int, int> pngSize(const Resource& r)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // 24 bytes hold the 8-byte signature, the chunk's length and type (4 each), the width at 16
    // and the height at 20, so the reads below stay inside the data.
    if (r.data == nullptr || r.size < 24 || std::memcmp(r.data, signature, 8) != 0 ||
        std::memcmp(r.data + 12, "IHDR", 4) != 0)
        return {-1, -1};
    auto* b = reinterpret_cast<const unsigned char*>(r.data);
    // Big-endian: the bytes 00 00 02 30 give 2 * 256 + 48 = 560. They are read as unsigned, as a
    // signed char above 127 would spread its sign over the higher bytes.
    auto be32 = [b](int at)
    { return (int) ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]); };
    return {be32(16), be32(20)};
}

juce::Image decode(const juce::String& layer, int density)
{
    auto r = findResource(resourceName(layer, density));
    return juce::ImageFileFormat::loadFrom(r.data, (size_t) r.size);
}

juce::String rectString(juce::Rectangle<float> r)
{
    return r.toString();
}
} // namespace

TEST(WumpArtResources, EveryLayerExistsAtThreeDensitiesWithExactSizes)
{
    for (auto& layer : layerSizes)
        for (int density = 1; density <= 3; ++density)
        {
            auto name = resourceName(layer.name, density);
            auto size = pngSize(findResource(name));
            EXPECT_EQ(size.first, layer.width * density) << name;
            EXPECT_EQ(size.second, layer.height * density) << name;
        }
}

TEST(WumpArtResources, TableHoldsExactlyTheArtSetsNames)
{
    std::set<juce::String> expected{"art_json", "common_json", "charset_json"};
    for (auto& layer : layerSizes)
        for (int density = 1; density <= 3; ++density)
            expected.insert(resourceName(layer.name, density));
    // 45 layers at 3 densities and 3 documents make 138. A layer listed twice would collapse in
    // the set and be caught here.
    ASSERT_EQ(expected.size(), 138u);

    const auto& source = wumpArtSource();
    ASSERT_EQ(source.count, 138);
    // Compares the two pointers, so the source has to hand out the generated list itself and not a
    // copy of it.
    EXPECT_EQ(source.names, WumpArt::namedResourceList);

    std::set<juce::String> found;
    for (int i = 0; i < source.count; ++i)
    {
        found.insert(source.names[i]);
        int size = 0;
        EXPECT_NE(source.getResource(source.names[i], size), nullptr) << source.names[i];
        EXPECT_GT(size, 0) << source.names[i];
    }
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(found.count("room01x_png") == 1);

    int size = 0;
    EXPECT_EQ(source.getResource("room04x_png", size), nullptr);
}

TEST(WumpArtResources, PngsStayCompact)
{
    int64_t total = 0;
    for (auto& layer : layerSizes)
        for (int density = 1; density <= 3; ++density)
            total += findResource(resourceName(layer.name, density)).size;
    // The sum covers the 135 compressed pictures; the JSON documents are not counted. The limit is
    // 5,242,880 bytes.
    EXPECT_LT(total, 5 * 1024 * 1024);
}

TEST(WumpArtLayout, DocumentHoldsTheDesignSizeAndExactlyTheSceneKeys)
{
    auto doc = findResource("art_json");
    ASSERT_NE(doc.data, nullptr);
    auto parsed = juce::JSON::parse(juce::String::fromUTF8(doc.data, doc.size));
    ASSERT_TRUE(parsed.isObject());
    for (auto* absent : {"frames", "glyphs", "knob"})
        EXPECT_FALSE(parsed.hasProperty(absent)) << absent;

    auto* layout = parsed["layout"].getDynamicObject();
    ASSERT_NE(layout, nullptr);
    auto& props = layout->getProperties();
    // A wrong size has to stop the test, since the loop indexes layoutKeys by the position in the
    // document. The properties keep the order in which they were parsed, so a key moved within the
    // document fails too.
    ASSERT_EQ(props.size(), (int) std::size(layoutKeys));
    for (int i = 0; i < props.size(); ++i)
        EXPECT_EQ(props.getName(i).toString(), juce::String(layoutKeys[i]));

    kw::LayoutDocuments documents;
    documents.addDocument(doc.data, doc.size);
    // The argument {0, 0} differs from the expected size, so a result that only echoed it would
    // fail.
    EXPECT_EQ(documents.designSize({0, 0}), std::make_pair(560, 420));
    for (auto* key : layoutKeys)
        EXPECT_TRUE(documents.hasRect(key)) << key;
}

TEST(WumpArtLayout, EveryLayerIsTheSizeOfItsRectangle)
{
    auto doc = findResource("art_json");
    kw::LayoutDocuments documents;
    documents.addDocument(doc.data, doc.size);

    // Maps a layer to the rectangle it is drawn in. Poses of one part share a rectangle, so head35
    // and head100 both give head and cymbalL gives cymbalArea; the remaining layers have a
    // rectangle under their own name.
    auto rectKey = [](juce::String layer) -> juce::String
    {
        if (layer == "panel" || layer.startsWith("room"))
            return "room";
        if (layer.startsWith("head"))
            return "head";
        if (layer.startsWith("arms"))
            return "arms";
        if (layer.startsWith("cymbal"))
            return "cymbalArea";
        return layer;
    };
    const juce::Rectangle<float> none;
    for (auto& layer : layerSizes)
    {
        auto r = documents.rect(rectKey(layer.name), none);
        EXPECT_EQ(r.getWidth(), (float) layer.width) << layer.name << " " << rectString(r);
        EXPECT_EQ(r.getHeight(), (float) layer.height) << layer.name << " " << rectString(r);
    }
    // Compared as whole rectangles, so the needle has to lie exactly over the dial; the loop
    // looked only at sizes.
    EXPECT_EQ(documents.rect("dial", none), documents.rect("dialNeedle", none));
    EXPECT_EQ(documents.rect("logo", none), juce::Rectangle<float>(510, 370, 44, 44));
}

TEST(WumpArtStore, FindsEverySceneLayerAtThreeDensities)
{
    kw::ArtStore store(wumpArtSource());
    for (auto& layer : layerSizes)
    {
        auto* found = store.layer(layer.name);
        ASSERT_NE(found, nullptr) << layer.name;
        EXPECT_EQ(found->maxDensity, 3) << layer.name;
    }
    // Together with the lookups above, the equal count means the store found no layer beyond the
    // table.
    EXPECT_EQ(store.layers.size(), std::size(layerSizes));
    EXPECT_EQ(store.documents.designSize({0, 0}), std::make_pair(560, 420));
    EXPECT_TRUE(store.documents.hasRect("dialCentre"));
}

TEST(WumpArtPictures, RoomsAreOpaqueAndOverlaysStayInsideTheirRectangles)
{
    // Single bits, so that allowed can hold several edges; the same values index worstAlpha, which
    // therefore has 16 entries, of which 1, 2, 4 and 8 are used.
    enum Edge
    {
        top = 1,
        bottom = 2,
        left = 4,
        right = 8,
        all = 15
    };
    for (auto& layer : layerSizes)
    {
        juce::String name(layer.name);
        const bool room = name == "panel" || name.startsWith("room");
        // Edges an overlay may touch: a lip's bottom is the front wall's top tube,
        // which runs on through its sides (so those are checked above the tube),
        // the puffs and the lamp's glow run off the face's left edge, and blink and
        // wince are cut from the 35 head.
        int allowed = 0;
        if (name.startsWith("lip"))
            allowed = bottom;
        else if (name == "puff" || name == "lampLit")
            allowed = left;
        else if (name == "blink" || name == "wince")
            allowed = all;

        for (int density = 1; density <= 3; ++density)
        {
            auto image = decode(name, density);
            ASSERT_TRUE(image.isValid()) << layer.name;
            const int w = image.getWidth(), h = image.getHeight();
            int worstAlpha[16] = {};
            for (int x = 0; x < w; ++x)
            {
                worstAlpha[top] = juce::jmax(worstAlpha[top], (int) image.getPixelAt(x, 0).getAlpha());
                worstAlpha[bottom] =
                    juce::jmax(worstAlpha[bottom], (int) image.getPixelAt(x, h - 1).getAlpha());
            }
            int leastAlpha = 255;
            // Leaves out the lowest 12 design rows of a lip, where the tube meets the sides. lip50
            // at 2x is 94 pixels high, so rows 0 to 69 are checked.
            const int sideRows = name.startsWith("lip") ? h - 12 * density : h;
            for (int y = 0; y < sideRows; ++y)
            {
                worstAlpha[left] = juce::jmax(worstAlpha[left], (int) image.getPixelAt(0, y).getAlpha());
                worstAlpha[right] =
                    juce::jmax(worstAlpha[right], (int) image.getPixelAt(w - 1, y).getAlpha());
                // Only rooms use this minimum: a single see-through pixel in either side column
                // brings it below 255.
                leastAlpha = juce::jmin(leastAlpha, (int) image.getPixelAt(0, y).getAlpha(),
                                        (int) image.getPixelAt(w - 1, y).getAlpha());
            }
            if (room)
            {
                EXPECT_EQ(leastAlpha, 255) << layer.name;
                continue;
            }
            for (auto edge : {top, bottom, left, right})
            {
                if ((allowed & edge) == 0)
                {
                    // An alpha of up to 8 of 255 passes, so the faint end of a soft edge may reach
                    // the border.
                    EXPECT_LE(worstAlpha[edge], 8)
                        << layer.name << "@" << density << "x touches edge " << (int) edge;
                }
            }
        }
    }
}

namespace
{
// Channel differences between the room and the overlay over the overlay's
// fully opaque pixels (its antialiased edges blend with whatever is under
// them). The rooms are stored with a 256-colour palette, so a few pixels may
// be off by a palette step; a picture out of place by one pixel puts ink
// against paint and fails by far more.
struct Match
{
    // These are taken over opaque pixels alone; mean() gives 0 when there were none, so a caller
    // has to check opaque as well.
    int worst = 0;
    int opaque = 0;
    double total = 0;

    double mean() const { return opaque > 0 ? total / opaque : 0.0; }
};

// area is in the room's pixels and at is where the overlay's top left corner lies in the room, so
// subtracting it gives the overlay's own pixel. With at (13, 329), room pixel (20, 335) is
// compared with overlay pixel (7, 6).
Match compareOpaque(const juce::Image& room, const juce::Image& overlay, juce::Point<int> at,
                    juce::Rectangle<int> area)
{
    Match m;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto o = overlay.getPixelAt(x - at.x, y - at.y);
            if (o.getAlpha() < 255)
                continue;
            auto r = room.getPixelAt(x, y);
            ++m.opaque;
            // The largest of the three channel differences counts: (200, 100, 50) against (190,
            // 130, 50) gives 30.
            const int d = juce::jmax(std::abs(o.getRed() - r.getRed()), std::abs(o.getGreen() - r.getGreen()),
                                     std::abs(o.getBlue() - r.getBlue()));
            m.worst = juce::jmax(m.worst, d);
            m.total += d;
        }
    return m;
}
} // namespace

TEST(WumpArtPictures, OverlaysRegisterWithTheRoom)
{
    struct Case
    {
        const char* overlay;
        const char* room;
        juce::Rectangle<int> rect;
        int rowsFromBottom; // 0: the whole rectangle
    };
    // The dial face sits on the room's own dial; each lip grows out of the front
    // wall's top tube, so its bottom row is the room's tube, all the way across.
    const Case cases[] = {
        {"dial", "panel", {13, 329, 46, 46}, 0},
        {"lip50", "room50", {140, 235, 286, 47}, 1},
        {"lip75", "room75", {137, 237, 286, 45}, 1},
        {"lip100", "room100", {140, 125, 283, 157}, 1},
    };
    for (int density = 1; density <= 3; ++density)
        for (auto& c : cases)
        {
            auto room = decode(c.room, density);
            auto overlay = decode(c.overlay, density);
            // At 2x the lip50 rectangle starts at (280, 470) and measures 572 by 94, so its bottom
            // is 564 and the compared area is rows 562 and 563 across the full width.
            auto rect = c.rect * density;
            auto area =
                c.rowsFromBottom == 0 ? rect : rect.withTop(rect.getBottom() - c.rowsFromBottom * density);
            auto m = compareOpaque(room, overlay, rect.getPosition(), area);
            EXPECT_LE(m.worst, 48) << c.overlay << " at " << density << "x";
            EXPECT_LE(m.mean(), 12.0) << c.overlay << " at " << density << "x";
            // Backs up the limits above, which an overlay without opaque pixels would pass. The
            // dial need only fill more than half its square, 1058 of 2116 pixels at 1x; a lip's
            // bottom row has to be opaque throughout.
            if (c.rowsFromBottom == 0)
                EXPECT_GT(m.opaque, area.getWidth() * area.getHeight() / 2) << c.overlay;
            else
                EXPECT_EQ(m.opaque, area.getWidth() * area.getHeight())
                    << c.overlay << " at " << density << "x";
        }
}
