/*
 * Builds in-memory resource tables of scene art: a layout in JSON plus a PNG of each layer at
 * three densities. The first call of source() runs store(), which builds one table per variant and
 * keeps it for the rest of the process. build() takes the rectangles from the layout text, png()
 * paints them and fastPng() encodes the result; readers get the bytes back through lookUp(). The
 * table, the colours and the size queries share one list of layers, so they agree on names, order
 * and rectangles.
 */
#include "tests/editor/SyntheticArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <zlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace synthetic
{
namespace
{
// Entries without the enclosing braces, which layoutJson() adds. Each value has four numbers, read
// as x, y, width and height where a rectangle is wanted; points and single numbers pad the rest
// with zeros. The keys used as LayerSpec::rectKey must be present here.
const char* const layoutEntries = R"json(
    "content": [0, 0, 560, 420],
    "room": [0, 0, 560, 420],
    "lip50": [140, 235, 286, 47],
    "lip75": [137, 237, 286, 45],
    "lip100": [140, 125, 283, 157],
    "floorY": [0.0, 267.624, 0, 0],
    "ripples": [98, 233, 369, 68],
    "kitCentre": [281.547, 251.381, 0, 0],
    "micL": [140, 86, 84, 167],
    "micShakeL": [171, 84, 66, 41],
    "micFootL": [167.459, 250.608, 0, 0],
    "micR": [338, 86, 85, 167],
    "micShakeR": [325, 84, 66, 41],
    "micFootR": [394.088, 250.608, 0, 0],
    "micLean0": [0.0, 0, 0, 0],
    "micSink0": [0.0, 0, 0, 0],
    "micLean20": [0.0, 0, 0, 0],
    "micSink20": [0.0, 0, 0, 0],
    "micLean35": [0.0, 0, 0, 0],
    "micSink35": [0.0, 0, 0, 0],
    "micLean50": [2.5, 0, 0, 0],
    "micSink50": [1.547, 0, 0, 0],
    "micLean75": [5.0, 0, 0, 0],
    "micSink75": [3.094, 0, 0, 0],
    "micLean100": [9.0, 0, 0, 0],
    "micSink100": [10.055, 0, 0, 0],
    "clown": [209, 91, 159, 186],
    "kickLeg": [221, 168, 68, 106],
    "hip": [242.415, 189.761, 0, 0],
    "legLift": [7.0, 4.47, 0, 0],
    "body": [247, 101, 110, 166],
    "head": [245, 101, 95, 80],
    "headCentre": [289.83, 142.825, 0, 0],
    "blink": [276, 133, 27, 20],
    "blinkOK0": [0, 0, 0, 0],
    "blinkOK20": [0, 0, 0, 0],
    "blinkOK35": [1, 0, 0, 0],
    "blinkOK50": [0, 0, 0, 0],
    "blinkOK75": [0, 0, 0, 0],
    "blinkOK100": [0, 0, 0, 0],
    "wince": [246, 110, 90, 59],
    "sweat": [213, 97, 149, 81],
    "arms": [219, 105, 138, 110],
    "kitArea": [246, 185, 80, 94],
    "cymbalArea": [259, 183, 49, 24],
    "tomL": [248, 203, 34, 29],
    "tomR": [286, 204, 37, 29],
    "kit": [250, 202, 66, 73],
    "kickBoom": [258, 227, 50, 47],
    "flash": [293, 200, 25, 13],
    "hose": [42, 264, 102, 100],
    "puff": [0, 264, 95, 148],
    "lampLit": [0, 276, 78, 81],
    "lampCentre": [37.127, 317.901, 0, 0],
    "dialCentre": [35.773, 351.74, 0, 0],
    "dialHit": [7.077, 323.044, 57.392, 57.392],
    "dialAngle": [-21.98, 0, 0, 0],
    "dial": [13, 329, 46, 46],
    "dialNeedle": [13, 329, 46, 46],
    "logo": [510, 370, 44, 44]
)json";

// Every layer of the scene and the layout rectangle its 1x picture fills.
struct LayerSpec
{
    // Stem of the resource names, and the key for colourOf() and pixelSize().
    const char* name;
    // Key into the layout. Layers may share one, as the six heads do with "head".
    const char* rectKey;
};

// The position in this list also picks the colour in colourOf(), so an insertion in the middle
// recolours the layers after it.
const LayerSpec layers[] = {
    {"room0", "room"},          {"room20", "room"},
    {"room50", "room"},         {"room75", "room"},
    {"room100", "room"},        {"panel", "room"},
    {"lip50", "lip50"},         {"lip75", "lip75"},
    {"lip100", "lip100"},       {"ripples", "ripples"},
    {"micL", "micL"},           {"micR", "micR"},
    {"micShakeL", "micShakeL"}, {"micShakeR", "micShakeR"},
    {"kickLeg", "kickLeg"},     {"body", "body"},
    {"head0", "head"},          {"head20", "head"},
    {"head35", "head"},         {"head50", "head"},
    {"head75", "head"},         {"head100", "head"},
    {"blink", "blink"},         {"wince", "wince"},
    {"sweat", "sweat"},         {"armsHit", "arms"},
    {"armsTomUp", "arms"},      {"armsTomMid", "arms"},
    {"armsCymbalHit", "arms"},  {"armsCymbalMid", "arms"},
    {"armsSilence", "arms"},    {"kit", "kit"},
    {"tomL", "tomL"},           {"tomR", "tomR"},
    {"cymbal", "cymbalArea"},   {"cymbalL", "cymbalArea"},
    {"cymbalR", "cymbalArea"},  {"kickBoom", "kickBoom"},
    {"flash", "flash"},         {"hose", "hose"},
    {"puff", "puff"},           {"lampLit", "lampLit"},
    {"dial", "dial"},           {"dialNeedle", "dialNeedle"},
    {"logo", "logo"},
};

juce::String layoutJson(Variant variant)
{
    juce::String entries(layoutEntries);
    // The replacement matches the entry character by character. If the "head" line above is
    // reformatted, nothing is replaced and tinyHead silently equals complete.
    if (variant == Variant::tinyHead)
        entries = entries.replace("\"head\": [245, 101, 95, 80]", "\"head\": [245, 101, 10, 12]");
    return "{ \"design\": { \"width\": 560, \"height\": 420 },\n  \"layout\": {" + entries + "} }";
}

// A PNG with the fastest deflate: the generated pictures are flat, and the table holds 135 of them.
juce::MemoryBlock fastPng(const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // A row is one filter byte plus four bytes a pixel: 560 x 420 takes (2240 + 1) * 420 = 941220
    // bytes before packing.
    std::vector<unsigned char> raw((size_t) ((w * 4 + 1) * h));
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    auto* out8 = raw.data();
    for (int y = 0; y < h; ++y)
    {
        *out8++ = 0;
        // Holds for ARGB images only, the format that png() creates.
        const auto* line = reinterpret_cast<const juce::PixelARGB*>(data.getLinePointer(y));
        for (int x = 0; x < w; ++x)
        {
            // JUCE keeps colours multiplied by alpha while PNG wants them straight, so half
            // transparent pixels are converted, on a copy. Opaque and fully clear pixels need no
            // conversion.
            auto p = line[x];
            if (p.getAlpha() != 255 && p.getAlpha() != 0)
                p.unpremultiply();
            *out8++ = p.getRed();
            *out8++ = p.getGreen();
            *out8++ = p.getBlue();
            *out8++ = p.getAlpha();
        }
    }
    // compressBound gives the worst case for the buffer; compress2 then overwrites packedSize with
    // the length really used, and just that many bytes go into the IDAT chunk.
    uLongf packedSize = compressBound((uLong) raw.size());
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), (uLong) raw.size(), 1);

    juce::MemoryOutputStream out;
    auto bigEndian = [&out](juce::uint32 v) { out.writeIntBigEndian((int) v); };
    // The length written first counts the data alone, while the checksum covers type and data,
    // hence the joined body block.
    auto chunk = [&](const char* type, const unsigned char* bytes, size_t size)
    {
        bigEndian((juce::uint32) size);
        juce::MemoryBlock body(type, 4);
        body.append(bytes, size);
        out.write(body.getData(), body.getSize());
        bigEndian((juce::uint32) crc32(0, static_cast<const Bytef*>(body.getData()), (uInt) body.getSize()));
    };
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, sizeof(signature));
    // Width and height with the highest byte first, then 8 bits a channel, colour type 6 (RGBA),
    // and zeros for standard compression, standard filtering and no interlacing.
    const unsigned char header[] = {(unsigned char) (w >> 24),
                                    (unsigned char) (w >> 16),
                                    (unsigned char) (w >> 8),
                                    (unsigned char) w,
                                    (unsigned char) (h >> 24),
                                    (unsigned char) (h >> 16),
                                    (unsigned char) (h >> 8),
                                    (unsigned char) h,
                                    8,
                                    6,
                                    0,
                                    0,
                                    0};
    chunk("IHDR", header, sizeof(header));
    chunk("IDAT", packed.data(), (size_t) packedSize);
    chunk("IEND", nullptr, 0);
    return out.getMemoryBlock();
}

bool isRoom(const juce::String& name)
{
    return name.startsWith("room") || name == "panel";
}

juce::MemoryBlock png(const juce::String& name, juce::Rectangle<float> rect, int density)
{
    // Rounded as in pixelSize(), so that tests can predict the size of a decoded picture: "flash",
    // 25 x 13 units, becomes 75 x 39 at 3x. At least one pixel is kept in each direction.
    const int w = std::max(1, juce::roundToInt(rect.getWidth() * (float) density));
    const int h = std::max(1, juce::roundToInt(rect.getHeight() * (float) density));
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends the Graphics before fastPng() reads the pixels, so the drawing is
        // complete by then.
        juce::Graphics g(image);
        const auto colour = colourOf(name);
        if (name == "panel")
        {
            // Half transparent, so that a second drawing of it shows; a band at the top shows a squash.
            g.setColour(colour.withAlpha(panelAlpha));
            g.fillAll();
            // Drawn over the half transparent fill, so the band ends up denser than the rest:
            // alpha 128 over 128 gives about 192.
            g.setColour(bandColour().withAlpha(panelAlpha));
            g.fillRect(0, 0, w, 10 * density);
        }
        else if (isRoom(name))
        {
            g.fillAll(colour);
        }
        else
        {
            // Round pictures stay inside their rectangles when turned about their centres.
            g.setColour(colour);
            g.fillEllipse(0.0f, 0.0f, (float) w, (float) h);
        }
    }
    return fastPng(image);
}

// One variant's resources. source points into pointers, and pointers into the strings of names, so
// a Table must stay in place and unchanged once build() has finished.
struct Table
{
    std::map<std::string, juce::MemoryBlock> data;
    std::vector<std::string> names;
    std::vector<const char*> pointers;
    kw::ArtSource source;
};

struct Store
{
    Table tables[3];
};

Store& store();

// The getResource pointer carries no context, so the table number is fixed as a template argument.
// An unknown name gives null and a size of 0. The returned pointer refers to the table's own
// block, so the caller must not free it.
template <int V> const char* lookUp(const char* name, int& numBytes)
{
    auto& table = store().tables[V];
    const auto found = table.data.find(name);
    if (found == table.data.end())
    {
        numBytes = 0;
        return nullptr;
    }
    numBytes = (int) found->second.getSize();
    return static_cast<const char*>(found->second.getData());
}

// Fills one table: the layout first, then three pictures a layer, which makes 1 + 45 * 3 = 136
// names for the complete variant. missingFlash ends with 133, though its layout still lists the
// "flash" rectangle.
void build(Table& table, Variant variant, const char* (*getResource)(const char*, int&) )
{
    const auto json = layoutJson(variant);
    const auto utf8 = json.toStdString();
    table.data["art_json"] = juce::MemoryBlock(utf8.data(), utf8.size());
    table.names.push_back("art_json");

    const auto parsed = juce::JSON::parse(json);
    for (const auto& layer : layers)
    {
        if (variant == Variant::missingFlash && juce::String(layer.name) == "flash")
            continue;
        const auto* value = parsed["layout"].getDynamicObject();
        const auto& array = value->getProperty(layer.rectKey);
        const juce::Rectangle<float> rect((float) array[0], (float) array[1], (float) array[2],
                                          (float) array[3]);
        for (int density = 1; density <= 3; ++density)
        {
            const auto resource = std::string(layer.name) + std::to_string(density) + "x_png";
            table.data[resource] = png(layer.name, rect, density);
            table.names.push_back(resource);
        }
    }
    // Pointers are taken after names has stopped growing; a reallocation would move the strings
    // and leave earlier pointers dangling.
    for (const auto& n : table.names)
        table.pointers.push_back(n.c_str());
    table.source.names = table.pointers.data();
    table.source.count = (int) table.pointers.size();
    table.source.getResource = getResource;
}

Store& store()
{
    static std::unique_ptr<Store> instance;
    if (instance == nullptr)
    {
        instance = std::make_unique<Store>();
        // The slot, the variant and the lookUp argument have to agree on each of these lines,
        // because source() picks the slot by the numeric value of the variant.
        build(instance->tables[0], Variant::complete, &lookUp<0>);
        build(instance->tables[1], Variant::missingFlash, &lookUp<1>);
        build(instance->tables[2], Variant::tinyHead, &lookUp<2>);
    }
    return *instance;
}
} // namespace

const kw::ArtSource& source(Variant variant)
{
    return store().tables[(int) variant].source;
}

// The colour follows from the position in the list. An unknown name runs off the end and gets the
// colour of the next free position, with no error.
juce::Colour colourOf(const juce::String& layer)
{
    int index = 0;
    for (const auto& l : layers)
    {
        if (layer == l.name)
            break;
        ++index;
    }
    // Hues spread by the golden ratio so that neighbours in the list differ clearly.
    const float hue = std::fmod((float) index * 0.618034f, 1.0f);
    // Odd positions are bright (0.9) and even ones dim (0.5), a second difference between
    // neighbours. Positions 0, 1 and 2 have the hues 0, 0.618 and 0.236.
    return juce::Colour::fromHSV(hue, 0.8f, 0.5f + 0.4f * (float) (index % 2), 1.0f);
}

juce::Colour bandColour()
{
    return juce::Colour(0xff10e0e0);
}

// Reads the layout of the complete variant, so its head sizes do not apply to tinyHead. An unknown
// layer gives 0 x 0.
std::pair<int, int> pixelSize(const juce::String& layer, int density)
{
    const auto parsed = juce::JSON::parse(layoutJson(Variant::complete));
    for (const auto& l : layers)
    {
        if (layer == l.name)
        {
            const auto& array = parsed["layout"].getDynamicObject()->getProperty(l.rectKey);
            return {std::max(1, juce::roundToInt((float) array[2] * (float) density)),
                    std::max(1, juce::roundToInt((float) array[3] * (float) density))};
        }
    }
    return {0, 0};
}

int layerCount()
{
    return (int) std::size(layers);
}
} // namespace synthetic
