/*
 * Builds PNG files byte by byte and checks that kw::isWellFormedPng accepts images the decoder can
 * read and refuses damaged ones. The small helpers stack up: a checksum and a big-endian writer
 * make a chunk, chunks and compressed rows make a whole file, and decode() then runs that file
 * through an ArtLayer. Accepted images have sample pixels compared, so a pass means the content
 * was read and not merely let through. Refusals start from one good image that is cut, edited or
 * patched, so each row of the table differs from a valid file in a chosen way. The last tests read
 * files from folders named by build-time macros.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtLayer.h"
#include "kw/art/PngCheck.h"
#include "tests/kw_art/ArtTestSupport.h"

#include <functional>

using namespace kwart;

namespace
{
// CRC-32 as PNG uses it, in the bit-reflected form: the register starts as all ones, takes each
// byte at its low end and is inverted at the end. Zero bytes of input give 0.
uint32_t crc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// PNG stores its integers high byte first, so the shift runs from 24 down to 0: 0x01020304 is
// appended as 1, 2, 3, 4.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t) (v >> shift));
}

// Appends one chunk as length, type, body and checksum. The type must have at least four
// characters, because exactly four are copied. An empty body is allowed and gives a 12-byte chunk,
// as for IEND.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    put32(out, (uint32_t) body.size());
    // Taken after the length is written, because the checksum covers the type and body but not the
    // length field.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc(out.data() + start, out.size() - start));
}

// Compresses the rows into a zlib stream, which is the format that IDAT carries.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: the compressor writes out its last block when it is destroyed,
        // so reading the output any earlier would give a truncated stream.
        juce::GZIPCompressorOutputStream zip(out, 9);
        zip.write(raw.data(), raw.size());
    }
    auto* p = static_cast<const uint8_t*>(out.getData());
    return {p, p + out.getDataSize()};
}

// A PNG put together chunk by chunk, so that each part can be spoiled on purpose.
struct Png
{
    // These values go into the header as they stand, with no check that they agree with each other
    // or with the scanlines. That is what lets a test describe an impossible image.
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 8, colourType = 6, interlace = 0;
    std::vector<uint8_t> palette;   // PLTE body, when not empty
    std::vector<uint8_t> scanlines; // filter byte + row, for every row of every pass
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra; // chunks after IDAT

    // Writes signature, IHDR, optional PLTE, a single IDAT, the extra chunks and IEND, in that
    // order. Lengths and checksums are worked out here, after any edit to the fields, so an edited
    // image still has correct framing and only the edited content is wrong.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> header;
        put32(header, width);
        put32(header, height);
        // The two zeros are the compression and filter methods, for which PNG defines only the
        // value 0.
        header.insert(header.end(), {bitDepth, colourType, 0, 0, interlace});
        chunk(out, "IHDR", header);
        if (!palette.empty())
            chunk(out, "PLTE", palette);
        chunk(out, "IDAT", deflate(scanlines));
        for (auto& [type, body] : extra)
            chunk(out, type.c_str(), body);
        chunk(out, "IEND", {});
        return out;
    }
};

// An RGBA image, pixel (x, y) = (x * 40, y * 60, 200, 255), interlaced or not.
Png rgba(uint32_t w, uint32_t h, bool interlaced)
{
    // Bit depth 8 and colour type 6 are the defaults of Png, so four bytes a pixel need no further
    // setup here.
    Png png;
    png.width = w;
    png.height = h;
    png.interlace = interlaced ? 1 : 0;

    // Start offsets and steps of the seven Adam7 passes. The second pass, for example, takes x =
    // 4, 12, 20 and so on in every eighth row from y = 0.
    const int xs[] = {0, 4, 0, 2, 0, 1, 0}, ys[] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
    {
        const int x0 = interlaced ? xs[pass] : 0, y0 = interlaced ? ys[pass] : 0;
        const int sx = interlaced ? dx[pass] : 1, sy = interlaced ? dy[pass] : 1;
        // A pass without columns has no rows in the stream at all, not even filter bytes. Without
        // this skip a narrow image would carry stray zeros. A pass without rows needs no such
        // test, as the loop below then does not run.
        if (x0 >= (int) w)
            continue;
        for (int y = y0; y < (int) h; y += sy)
        {
            // Filter type 0: the row's bytes are stored unchanged.
            png.scanlines.push_back(0);
            for (int x = x0; x < (int) w; x += sx)
                png.scanlines.insert(png.scanlines.end(), {(uint8_t) (x * 40), (uint8_t) (y * 60), 200, 255});
        }
    }
    return png;
}

// Decodes through the same ArtLayer that the art code uses, with the bytes as its only filled
// slot. The slot holds a plain pointer, so the bytes must outlive the layer, which they do because
// the layer is local. A refused file shows up as an invalid image.
juce::Image decode(const std::vector<uint8_t>& bytes)
{
    kw::ArtLayer layer;
    layer.slots[0].data = bytes.data();
    layer.slots[0].size = (int) bytes.size();
    layer.maxDensity = 1;
    return layer.image(1.0f);
}

TEST(PngCheck, AcceptsWhatTheDecoderReads)
{
    for (const auto& image : {solid(7, 5, juce::Colours::red), solid(3, 9, juce::Colours::transparentBlack)})
    {
        const auto bytes = pngBytes(image);
        EXPECT_TRUE(kw::isWellFormedPng(bytes.getData(), bytes.getSize()));
    }
    {
        // An image without an alpha channel, so the writer produces three bytes a pixel where the
        // images above have four.
        juce::Image rgb(juce::Image::RGB, 6, 4, true);
        const auto bytes = pngBytes(rgb);
        EXPECT_TRUE(kw::isWellFormedPng(bytes.getData(), bytes.getSize()));
    }

    // Interlaced, in sizes that leave some passes empty.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{5, 3}, {1, 1}, {9, 9}, {2, 7}, {16, 1}})
    {
        // At 5x3 the third pass has no rows, since it starts at y = 4. At 1x1 only the first pass
        // holds a pixel.
        const auto bytes = rgba(w, h, true).bytes();
        ASSERT_TRUE(kw::isWellFormedPng(bytes.data(), bytes.size())) << w << "x" << h;
        const auto image = decode(bytes);
        ASSERT_TRUE(image.isValid());
        ASSERT_EQ(image.getWidth(), (int) w);
        // The expected colours wrap in uint8_t just as rgba() wraps them: x = 8 gives 320, stored
        // as 64.
        for (int y = 0; y < (int) h; ++y)
            for (int x = 0; x < (int) w; ++x)
                ASSERT_EQ(image.getPixelAt(x, y),
                          juce::Colour((uint8_t) (x * 40), (uint8_t) (y * 60), 200, (uint8_t) 255))
                    << x << "," << y;
    }

    // Two-bit palette: four pixels a byte, rows padded to whole bytes.
    Png palette;
    palette.width = 5;
    palette.height = 2;
    palette.bitDepth = 2;
    palette.colourType = 3;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    // Indices are packed from the high bits down. 0x1b is 00 01 10 11, so the first four pixels
    // use entries 0 to 3, and the top bits of 0x40 give entry 1 for the fifth. In the second row
    // 0xe4 starts with 11, which is entry 3, the colour (9, 9, 9).
    palette.scanlines = {0, 0x1b, 0x40, 0, 0xe4, 0x00};
    const auto bytes = palette.bytes();
    ASSERT_TRUE(kw::isWellFormedPng(bytes.data(), bytes.size()));
    const auto image = decode(bytes);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(1, 0), juce::Colour(0, 255, 0));
    EXPECT_EQ(image.getPixelAt(4, 0), juce::Colour(0, 255, 0));
    EXPECT_EQ(image.getPixelAt(0, 1), juce::Colour(9, 9, 9));

    // Eight-bit palette with transparency, as an optimiser writes it (tRNS before IDAT).
    {
        // Put together by hand because Png::bytes() can place extra chunks only after IDAT, while
        // tRNS has to come before it.
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> header;
        put32(header, 3);
        put32(header, 1);
        header.insert(header.end(), {8, 3, 0, 0, 0});
        chunk(out, "IHDR", header);
        chunk(out, "PLTE", {10, 20, 30, 40, 50, 60});
        // One alpha value for two palette entries is legal: entry 0 becomes fully transparent and
        // entry 1, which has no value, stays opaque.
        chunk(out, "tRNS", {0});
        chunk(out, "IDAT", deflate({0, 0, 1, 1}));
        chunk(out, "IEND", {});
        ASSERT_TRUE(kw::isWellFormedPng(out.data(), out.size()));
        const auto decoded = decode(out);
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.getPixelAt(0, 0).getAlpha(), 0);
        EXPECT_EQ(decoded.getPixelAt(1, 0), juce::Colour(40, 50, 60));
    }

    // Sixteen-bit grey with alpha: four bytes a pixel.
    Png grey;
    grey.width = 2;
    grey.height = 1;
    grey.bitDepth = 16;
    grey.colourType = 4;
    // After the filter byte, each pixel is a 16-bit grey and a 16-bit alpha, high byte first. Grey
    // 0x8000 comes out as 128 in eight bits.
    grey.scanlines = {0, 0xff, 0xff, 0xff, 0xff, 0x80, 0x00, 0xff, 0xff};
    const auto greyBytes = grey.bytes();
    ASSERT_TRUE(kw::isWellFormedPng(greyBytes.data(), greyBytes.size()));
    const auto greyImage = decode(greyBytes);
    ASSERT_TRUE(greyImage.isValid());
    EXPECT_EQ(greyImage.getPixelAt(0, 0), juce::Colour(255, 255, 255));
    EXPECT_EQ(greyImage.getPixelAt(1, 0), juce::Colour(128, 128, 128));
}

TEST(PngCheck, RefusesWhatWouldCrashTheDecoder)
{
    // A row takes 1 + 6 * 4 = 25 bytes, so the four rows make 100. The edits below that shorten
    // the data or change a filter byte rely on this 25.
    const auto good = rgba(6, 4, false);
    const auto goodBytes = good.bytes();
    ASSERT_TRUE(kw::isWellFormedPng(goodBytes.data(), goodBytes.size()));

    // Offsets in the good file: signature 8, IHDR chunk 25, then IDAT.
    const size_t idatData = 8 + 25 + 8;

    using Spoil = std::function<std::vector<uint8_t>()>;
    // Turns an edit of the Png fields into a function that builds the spoiled file. Each call
    // edits a fresh copy of the good image, so no row of the table affects another.
    const auto edited = [&](std::function<void(Png&)> edit) -> Spoil
    {
        return [=]
        {
            auto png = good;
            edit(png);
            return png.bytes();
        };
    };
    // Keeps only the first bytes of the good file. The size must not exceed the file's length.
    const auto cut = [&](size_t size) -> Spoil
    { return [=] { return std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + (long) size); }; };
    // Changes one byte and mends the chunk's checksum, so only the content is wrong.
    const auto poke = [&](size_t chunkStart, size_t offset, uint8_t value) -> Spoil
    {
        // chunkStart is the position of the chunk's length field, and offset counts from the start
        // of its body, 8 bytes further on. The length is read before the byte is changed and
        // locates the stored checksum just after the body.
        return [=]
        {
            auto bytes = goodBytes;
            const uint32_t length = (uint32_t(bytes[chunkStart]) << 24) |
                                    (uint32_t(bytes[chunkStart + 1]) << 16) |
                                    (uint32_t(bytes[chunkStart + 2]) << 8) | bytes[chunkStart + 3];
            bytes[chunkStart + 8 + offset] = value;
            const uint32_t c = crc(bytes.data() + chunkStart + 4, 4 + length);
            for (int i = 0; i < 4; ++i)
                bytes[chunkStart + 8 + length + (size_t) i] = (uint8_t) (c >> (24 - 8 * i));
            return bytes;
        };
    };

    // The cuts at the end rely on IEND being 12 bytes long: taking 12 removes it whole, taking 3
    // leaves a single checksum byte. Poking 0xff into header byte 4 turns height 4 into
    // 0xff000004, beyond PNG's 31-bit limit. A side of 900000 is within that limit, but the RGBA
    // pixels would need 3.24 million million bytes.
    const std::pair<const char*, Spoil> rows[] = {
        {"empty", cut(0)},
        {"signature only", cut(8)},
        {"cut in the header", cut(20)},
        {"cut in the image data", cut(idatData + 5)},
        {"cut before the end chunk", cut(goodBytes.size() - 12)},
        {"cut in the end chunk", cut(goodBytes.size() - 3)},
        {"wrong checksum",
         [&]
         {
             // Changes the fourth byte of the compressed data and leaves the stored checksum
             // alone, which poke() would have mended.
             auto b = goodBytes;
             b[idatData + 3] ^= 0x55;
             return b;
         }},
        {"corrupt compressed data", poke(8 + 25, 4, 0xff)},
        {"height out of range", poke(8, 4, 0xff)},
        {"zero width", edited([](Png& p) { p.width = 0; })},
        {"huge image", edited([](Png& p) { p.width = p.height = 900000; })},
        {"bit depth 3", edited([](Png& p) { p.bitDepth = 3; })},
        {"colour type 5", edited([](Png& p) { p.colourType = 5; })},
        {"unknown interlace", edited([](Png& p) { p.interlace = 2; })},
        {"one row short", edited([](Png& p) { p.scanlines.resize(p.scanlines.size() - 25); })},
        {"bad filter", edited([](Png& p) { p.scanlines[25] = 7; })},
        {"palette image without a palette", edited(
                                                [](Png& p)
                                                {
                                                    // One byte a pixel makes a row 1 + 6 = 7 bytes. With
                                                    // the amount of data right for the new colour type,
                                                    // the absent palette is what remains wrong.
                                                    p.colourType = 3;
                                                    p.scanlines = std::vector<uint8_t>(4 * 7, 0);
                                                })},
        {"unknown critical chunk", edited(
                                       [](Png& p) {
                                           // The capital first letter marks a chunk as critical,
                                           // meaning a decoder that does not know it may not skip
                                           // it.
                                           p.extra.push_back({"QUUX", {1, 2}});
                                       })},
        {"second image data after another chunk", edited(
                                                      [](Png& p)
                                                      {
                                                          // All IDAT chunks have to follow one another, so the
                                                          // text chunk between them is what breaks the order.
                                                          p.extra.push_back({"tEXt", {'a', 0, 'b'}});
                                                          p.extra.push_back({"IDAT", {1}});
                                                      })},
        {"a chunk type that is no name", edited(
                                             [](Png& p) {
                                                 // Chunk types consist of letters only, so the digits
                                                 // make this one invalid even though its first letter
                                                 // is lower case.
                                                 p.extra.push_back({"a1b2", {}});
                                             })},
        {"not a PNG", [] { return std::vector<uint8_t>(200, 0x42); }},
        {"a JPEG's start",
         []
         {
             std::vector<uint8_t> b(200, 0);
             b[0] = 0xff;
             b[1] = 0xd8;
             b[2] = 0xff;
             return b;
         }},
    };

    // Each file is refused twice: by the checker directly, and by the layer, which must return an
    // invalid image instead of failing inside the decoder.
    for (const auto& [what, spoil] : rows)
    {
        const auto bytes = spoil();
        EXPECT_FALSE(kw::isWellFormedPng(bytes.data(), bytes.size())) << what;
        EXPECT_FALSE(decode(bytes).isValid()) << what;
    }

    // Ancillary chunks after the image data are fine.
    const auto withText = edited([](Png& p) { p.extra.push_back({"tEXt", {'a', 0, 'b'}}); })();
    EXPECT_TRUE(kw::isWellFormedPng(withText.data(), withText.size()));
    // A null pointer is refused even when the size claims there is data.
    EXPECT_FALSE(kw::isWellFormedPng(nullptr, 100));
}
} // namespace

namespace
{
// The checker must never turn away art that the decoder reads: every layer this
// repository ships passes it and decodes.
TEST(PngCheck, PassesEveryShippedLayer)
{
    const juce::File folder(KW_RESOURCES_DIR);
    // Only files directly in the folder are taken, since the search does not go into subfolders.
    const auto files = folder.findChildFiles(juce::File::findFiles, false, "*.png");
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        EXPECT_TRUE(kw::isWellFormedPng(bytes.getData(), bytes.getSize())) << file.getFileName();
        // Decodes with the framework's own loader and not with decode(), so this result does not
        // depend on the checker.
        EXPECT_TRUE(juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize()).isValid())
            << file.getFileName();
    }
}
} // namespace

namespace
{
// Every row is present but the compressed stream never ends: libpng stops with an error, which
// the framework's reader does not survive. Found by fuzzing; kept with the fuzzer's corpus.
TEST(PngCheck, RefusesAnImageStreamThatNeverEnds)
{
    juce::MemoryBlock bytes;
    // Loading is asserted first, because an empty block would be refused as well and the test
    // would then pass without having looked at the file.
    ASSERT_TRUE(juce::File(KW_PNG_REGRESSIONS_DIR)
                    .getChildFile("png-unterminated-zlib-stream.png")
                    .loadFileAsData(bytes));
    // Only the checker sees these bytes. They are deliberately not passed to the framework's
    // reader here.
    EXPECT_FALSE(kw::isWellFormedPng(bytes.getData(), bytes.getSize()));
}
} // namespace
