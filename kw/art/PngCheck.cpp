/*
 * Decides whether a block of bytes is a PNG that the image decoder can be given. isWellFormedPng
 * walks the chunks, checking lengths, checksums, order and header values, and gathers the image
 * data as it goes. Only then does imageDataComplete inflate that data, row by row into one buffer,
 * to prove that it has exactly the size the header promises. The first broken rule ends the check
 * with false, and no pixels are kept.
 */
#include "kw/art/PngCheck.h"

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kw
{
namespace
{
// libpng's default limits, and a ceiling on decoded size (4 bytes a pixel, twice over while decoding).
constexpr uint32_t maxSide = 1000000;
// 67108864 pixels, for example 8192 by 8192, which is 256 MiB at 4 bytes a pixel. maxSide alone
// would let through far larger areas.
constexpr uint64_t maxPixels = uint64_t(1) << 26;

uint32_t be32(const uint8_t* p)
{
    // Each byte is widened before the shift, because a byte promoted to int could overflow when
    // moved up by 24.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The remainders of the 256 byte values for the reflected CRC-32 polynomial, so that crc32 handles
// a byte per step instead of a bit. Built once, on the first call.
const std::array<uint32_t, 256>& crcTable()
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The register starts as all ones and is inverted at the end, as PNG's chunk checksum requires.
uint32_t crc32(const uint8_t* p, size_t n)
{
    const auto& table = crcTable();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool isLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lists the depths PNG allows for each colour type. A type outside the list fails, so channelsOf
// sees only valid types.
bool validDepth(int colourType, int bitDepth)
{
    switch (colourType)
    {
    case 0:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:
    case 4:
    case 6:
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

int channelsOf(int colourType)
{
    // The default covers types 0 and 3, grey and palette index. Type 6 at depth 8 makes 32 bits a
    // pixel.
    switch (colourType)
    {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// Inflates the image data and checks that it holds every row with a known filter and then ends:
// a stream that stops short of its end, or carries data past it, makes libpng raise an error or a
// warning, and the framework's PNG reader does not survive either.
bool imageDataComplete(const juce::MemoryBlock& idat, uint32_t width, uint32_t height, int bitsPerPixel,
                       bool interlaced)
{
    // Start and step of the seven Adam7 passes, indexed by pass.
    static constexpr int xStart[] = {0, 4, 0, 2, 0, 1, 0}, yStart[] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int xStep[] = {8, 8, 4, 4, 2, 2, 1}, yStep[] = {8, 8, 8, 4, 4, 2, 2};

    // zlib counts its input in uInt, so a larger block could not be passed in one piece.
    if (idat.getSize() == 0 || idat.getSize() > (size_t) std::numeric_limits<uInt>::max())
        return false;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(idat.getData()));
    stream.avail_in = (uInt) idat.getSize();

    // Packed bits are rounded up to whole bytes, plus one byte for the row's filter: 10 pixels of
    // 1 bit take 2 + 1 = 3. Rows of an interlaced pass are never wider, so this buffer fits them
    // too.
    const uint64_t fullRowBytes = (uint64_t(width) * (uint64_t) bitsPerPixel + 7) / 8 + 1;
    juce::HeapBlock<uint8_t> row((size_t) fullRowBytes);
    bool ended = false;

    // Fills the row; false when the stream is broken or ends first.
    auto readRow = [&](uInt bytes)
    {
        stream.next_out = row.get();
        stream.avail_out = bytes;
        while (stream.avail_out > 0)
        {
            // The stream may end together with the last byte of a row, which is fine; asking for
            // another byte after that is not. Input that runs out early makes inflate return
            // something other than Z_OK.
            if (ended)
                return false;
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                ended = true;
            else if (result != Z_OK)
                return false;
        }
        return true;
    };

    bool complete = true;
    for (int pass = 0; complete && pass < (interlaced ? 7 : 1); ++pass)
    {
        uint64_t w = width, h = height;
        if (interlaced)
        {
            // Counts the columns a pass covers, rounding up. In the second pass, with start 4 and
            // step 8, a width of 5 gives (5 - 4 + 7) / 8 = 1 and a width of 4 gives 0.
            w = width > (uint32_t) xStart[pass]
                    ? (width - (uint32_t) xStart[pass] + (uint32_t) xStep[pass] - 1) / (uint32_t) xStep[pass]
                    : 0;
            h = height > (uint32_t) yStart[pass]
                    ? (height - (uint32_t) yStart[pass] + (uint32_t) yStep[pass] - 1) / (uint32_t) yStep[pass]
                    : 0;
        }
        // An empty pass has no rows in the stream, not even filter bytes, so reading one would put
        // the count out of step.
        if (w == 0 || h == 0)
            continue;

        const auto rowBytes = (uInt) ((w * (uint64_t) bitsPerPixel + 7) / 8 + 1);
        // The first byte of each row is its filter, and PNG defines only 0 to 4.
        for (uint64_t y = 0; complete && y < h; ++y)
            complete = readRow(rowBytes) && row[0] <= 4;
    }

    if (complete && !ended)
    {
        // Every row is there: the stream must end now, with nothing left over.
        uint8_t extra = 0;
        // One byte of room lets inflate reach the end marker and the checksum. If that byte gets
        // filled, the stream holds more than the rows.
        stream.next_out = &extra;
        stream.avail_out = 1;
        const int result = inflate(&stream, Z_NO_FLUSH);
        ended = result == Z_STREAM_END && stream.avail_out == 1;
        complete = ended;
    }
    // Input left after the end of the stream also fails the check.
    complete = complete && ended && stream.avail_in == 0;
    // Nothing returns between inflateInit and here, so zlib's state is freed on every path.
    inflateEnd(&stream);
    return complete;
}
} // namespace

bool isWellFormedPng(const void* data, size_t size) noexcept
{
    static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    // The smallest possible frame: the 8-byte signature, a 25-byte IHDR chunk and a 12-byte IEND
    // chunk.
    if (data == nullptr || size < 8 + 25 + 12)
        return false;

    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < 8; ++i)
        if (bytes[i] != signature[i])
            return false;

    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false, sawHeader = false, sawPalette = false, inData = false, dataDone = false;
    juce::MemoryBlock idat;

    size_t pos = 8;
    for (;;)
    {
        // pos never passes size, so the subtraction cannot wrap. Every chunk needs 12 bytes
        // besides its body: length, type and checksum, 4 each.
        if (size - pos < 12)
            return false;

        const uint32_t length = be32(bytes + pos);
        const uint8_t* type = bytes + pos + 4;
        // Compared by subtraction, because adding an untested length to pos could overflow. This
        // must come before the checksum, which reads the whole body.
        if (length > 0x7fffffffu || size - pos - 12 < length)
            return false;
        for (int i = 0; i < 4; ++i)
            if (!isLetter(type[i]))
                return false;
        // The checksum covers the type and the body but not the length field.
        if (crc32(type, 4 + (size_t) length) != be32(type + 4 + length))
            return false;

        const uint8_t* body = type + 4;
        const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        // An upper-case first letter marks a chunk that a decoder must understand.
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';

        if (!sawHeader)
        {
            if (!is("IHDR") || length != 13)
                return false;
            width = be32(body);
            height = be32(body + 4);
            bitDepth = body[8];
            colourType = body[9];
            // The product is taken in 64 bits, since two sides within maxSide can overflow 32.
            if (width == 0 || height == 0 || width > maxSide || height > maxSide ||
                uint64_t(width) * height > maxPixels || !validDepth(colourType, bitDepth) || body[10] != 0 ||
                body[11] != 0 || body[12] > 1)
                return false;
            interlaced = body[12] == 1;
            sawHeader = true;
        }
        else if (is("IDAT"))
        {
            // IDAT chunks must follow one another without a gap, and a palette image needs its
            // palette first.
            if (dataDone || (colourType == 3 && !sawPalette))
                return false;
            inData = true;
            idat.append(body, length);
        }
        else
        {
            // The first other chunk after image data closes it. This comes before the IEND test,
            // which relies on dataDone to know that there was data at all.
            if (inData)
                dataDone = true;

            if (is("IEND"))
            {
                if (!dataDone)
                    return false;
                break;
            }
            if (is("PLTE"))
            {
                // At most one palette, before the image data and only for types that may carry
                // one, in whole 3-byte entries: 1 to 256 of them, so up to 768 bytes.
                if (sawPalette || dataDone || (colourType != 2 && colourType != 3 && colourType != 6) ||
                    length == 0 || length % 3 != 0 || length / 3 > 256)
                    return false;
                sawPalette = true;
            }
            else if (critical)
            {
                // Refuses unknown critical chunks and also a second IHDR. Other chunks are skipped
                // once their name and checksum have passed.
                return false;
            }
        }

        pos += 12 + (size_t) length;
    }

    // Reached only through IEND; bytes after that chunk are not looked at.
    return imageDataComplete(idat, width, height, channelsOf(colourType) * bitDepth, interlaced);
}

} // namespace kw
