#pragma once

// The painter's inner loops on plain pointers and strides, with no framework types, so that they can be
// built and checked on any processor. Pixels are the framework's: 32-bit premultiplied ARGB words in
// native byte order (alpha in the top eight bits), 24-bit RGB of three bytes, 8-bit mask levels. Every
// loop gives the same integers as the framework's own smooth resampling, clip and image fill.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw::paint
{
// Instruction sets a kernel may run on; every one gives the same pixels as scalar.
enum class KernelLevel
{
    scalar,
    sse2
};

// The level the painter runs its kernels at, the one place where it is chosen: the best this build holds
// at or below base::SimdDispatch::active(), read again on every call.
KernelLevel kernelLevel() noexcept;
// Whether this build holds the kernels of a level at all.
bool hasKernels(KernelLevel) noexcept;

// Byte offset of the alpha in a 32-bit pixel in memory.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int alphaByte = 0;
#else
constexpr int alphaByte = 3;
#endif

// Where a pixel samples a mask stretched by `scale` from `offset` along one axis: the two neighbouring
// mask pixels and the weight of the second in 256ths; one edge pixel alone beyond the outer pixel centres.
struct Tap
{
    int first, second, weight;
};

void maskTaps(int firstPixel, int pixels, float scale, float offset, int maskPixels, std::vector<Tap>& taps);

// One row of a smooth resampling of an ARGB image. Each output pixel samples the source at (u, v), in
// 16.16 fixed point, stepping by (stepU, stepV); samples outside the source's inner pixels, or whose four
// neighbours are all clear, are skipped: dest keeps what it held and drawn[i] is left alone. Drawn pixels
// set drawn[i] to 1.
struct ResampleSource
{
    const std::uint8_t* pixels;
    std::ptrdiff_t lineStride; // bytes
    int width, height;
};

void resampleRow(KernelLevel, const ResampleSource&, std::int64_t u, std::int64_t v, std::int64_t stepU,
                 std::int64_t stepV, int count, std::uint8_t* dest, std::uint8_t* drawn);

// One row of an ARGB layer weighed by a mask sampled between two of its rows (rowWeight in 256ths towards
// the second) at the columns' taps, as the framework's clip fills an image: pixels outside
// [insideBegin, insideEnd) become clear, and after a pixel at level 254 more pixels at 254 are copied
// unweighed, as the framework's runs are.
struct MaskRows
{
    const std::uint8_t* first;
    const std::uint8_t* second;
    int pixelStride; // bytes between mask pixels
    int rowWeight;
};

void weighRow(const std::uint8_t* layer, std::uint8_t* dest, int count, int insideBegin, int insideEnd,
              const MaskRows&, const Tap* columns);

// An RGB image composed of `to` over `from` through a mask stretched over both, as the framework's clip
// and image fill layer them: level 0 leaves `from`, 255 gives `to`, anything between blends.
struct RgbSource
{
    const std::uint8_t* pixels;
    std::ptrdiff_t lineStride; // bytes
};

struct RgbTarget
{
    std::uint8_t* pixels;
    std::ptrdiff_t lineStride; // bytes
};

struct MaskPlane
{
    const std::uint8_t* pixels;
    std::ptrdiff_t lineStride; // bytes
    int pixelStride;           // bytes
    int width, height;
};

void composeThroughMask(const RgbSource& from, const RgbSource& to, const RgbTarget& out, int width,
                        int height, const MaskPlane& mask);
} // namespace kw::paint
