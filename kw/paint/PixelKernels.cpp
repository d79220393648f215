// The painter's inner loops, scalar and SSE2, with the run-time choice between them.

#include "kw/paint/PixelKernels.h"

#include "base/SimdDispatch.h"

#include <algorithm>
#include <cstring>

// SSE2 is part of every x86-64 processor, so its kernels are built on every such build; elsewhere only
// the scalar ones exist.
#if defined(WUMP_SIMD_X86_64)
#define KW_PAINT_SSE2 1
#include <emmintrin.h>
#endif

namespace kw::paint
{
KernelLevel kernelLevel() noexcept
{
    // The project's one run-time choice of vector code decides, so that limiting it to scalar for a
    // comparison or a suspect machine reaches the painter too. AVX2 runs the SSE2 kernels, NEON the scalar
    // ones.
    switch (base::SimdDispatch::active())
    {
    case base::SimdLevel::sse2:
    case base::SimdLevel::avx2:
        return hasKernels(KernelLevel::sse2) ? KernelLevel::sse2 : KernelLevel::scalar;
    case base::SimdLevel::scalar:
    case base::SimdLevel::neon:
        break;
    }
    return KernelLevel::scalar;
}

bool hasKernels(KernelLevel level) noexcept
{
#if defined(KW_PAINT_SSE2)
    return level == KernelLevel::scalar || level == KernelLevel::sse2;
#else
    return level == KernelLevel::scalar;
#endif
}

void maskTaps(int firstPixel, int pixels, float scale, float offset, int maskPixels, std::vector<Tap>& taps)
{
    taps.resize((size_t) std::max(pixels, 0));
    for (int i = 0; i < pixels; ++i)
    {
        const int position = (int) ((((float) (firstPixel + i) + 0.5f) - offset) / scale * 256.0f) - 128;
        const int low = position >> 8;
        if (low >= 0 && low < maskPixels - 1)
            taps[(size_t) i] = {low, low + 1, position & 255};
        else
        {
            const int edge = std::clamp(low, 0, std::max(maskPixels - 1, 0));
            taps[(size_t) i] = {edge, edge, 0};
        }
    }
}

namespace
{
// A pixel sampled between four, weighted in 256ths along each axis, rounded as the framework's smooth
// resampling rounds it. p00 and p01 are each the left of two neighbouring pixels, on a row and the next.
struct AverageScalar
{
    static void average(const std::uint8_t* p00, const std::uint8_t* p01, std::uint32_t fx, std::uint32_t fy,
                        std::uint8_t* dest) noexcept
    {
        const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w11 = fx * fy,
                            w01 = (256 - fx) * fy;
        for (int i = 0; i < 4; ++i)
            dest[i] = (std::uint8_t)(
                (256u * 128u + w00 * p00[i] + w10 * p00[4 + i] + w11 * p01[4 + i] + w01 * p01[i]) >> 16);
    }
};

#if defined(KW_PAINT_SSE2)
struct AverageSse2
{
    static void average(const std::uint8_t* p00, const std::uint8_t* p01, std::uint32_t fx, std::uint32_t fy,
                        std::uint8_t* dest) noexcept
    {
        // Each row's two pixels are weighed across first, exactly: (256 - fx) p + fx q stays below 2^16.
        // Only the weighing down needs 32 bits; the sum is the same integer either way.
        const auto zero = _mm_setzero_si128();
        auto top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p00)), zero);
        auto bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p01)), zero);
        const auto across = _mm_set_epi16((short) fx, (short) fx, (short) fx, (short) fx, (short) (256 - fx),
                                          (short) (256 - fx), (short) (256 - fx), (short) (256 - fx));
        top = _mm_mullo_epi16(top, across);
        bottom = _mm_mullo_epi16(bottom, across);
        const auto rows = _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom));
        const auto down = _mm_set_epi16((short) fy, (short) fy, (short) fy, (short) fy, (short) (256 - fy),
                                        (short) (256 - fy), (short) (256 - fy), (short) (256 - fy));
        const auto low = _mm_mullo_epi16(rows, down), high = _mm_mulhi_epu16(rows, down);
        auto sum = _mm_add_epi32(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high));
        sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(256 * 128)), 16);
        const auto bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
        const auto packed = (std::uint32_t) _mm_cvtsi128_si32(bytes);
        std::memcpy(dest, &packed, 4);
    }
};
#endif

template <class Average>
void resampleRowWith(const ResampleSource& source, std::int64_t u, std::int64_t v, std::int64_t stepU,
                     std::int64_t stepV, int count, std::uint8_t* dest, std::uint8_t* drawn)
{
    const int maxX = source.width - 1, maxY = source.height - 1;
    for (int x = 0; x < count; ++x, u += stepU, v += stepV, dest += 4)
    {
        const int hx = (int) (u >> 8) - 128, hy = (int) (v >> 8) - 128;
        const int lx = hx >> 8, ly = hy >> 8;
        // Beyond the pixels next to the rim the framework samples the rim alone.
        if (lx < 0 || ly < 0 || lx >= maxX || ly >= maxY)
            continue;
        const auto* p00 = source.pixels + (std::ptrdiff_t) ly * source.lineStride + (std::ptrdiff_t) lx * 4;
        const auto* p01 = p00 + source.lineStride;
        if ((p00[alphaByte] | p00[4 + alphaByte] | p01[alphaByte] | p01[4 + alphaByte]) == 0)
            continue;
        Average::average(p00, p01, (std::uint32_t)(hx & 255), (std::uint32_t)(hy & 255), dest);
        drawn[x] = 1;
    }
}

std::uint32_t load(const std::uint8_t* p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store(std::uint8_t* p, std::uint32_t v) noexcept
{
    std::memcpy(p, &v, 4);
}
} // namespace

void resampleRow(KernelLevel level, const ResampleSource& source, std::int64_t u, std::int64_t v,
                 std::int64_t stepU, std::int64_t stepV, int count, std::uint8_t* dest, std::uint8_t* drawn)
{
#if defined(KW_PAINT_SSE2)
    if (level == KernelLevel::sse2)
    {
        resampleRowWith<AverageSse2>(source, u, v, stepU, stepV, count, dest, drawn);
        return;
    }
#endif
    (void) level;
    resampleRowWith<AverageScalar>(source, u, v, stepU, stepV, count, dest, drawn);
}

void weighRow(const std::uint8_t* layer, std::uint8_t* dest, int count, int insideBegin, int insideEnd,
              const MaskRows& mask, const Tap* columns)
{
    const auto* m0 = mask.first;
    const auto* m1 = mask.second;
    const int stride = mask.pixelStride;
    const auto v = (std::uint32_t) mask.rowWeight;
    auto levelAt = [&](int x)
    {
        const auto& tap = columns[x];
        const auto w = (std::uint32_t) tap.weight;
        return (int) ((32768u + (256u - w) * (256u - v) * m0[tap.first * stride] +
                       w * (256u - v) * m0[tap.second * stride] + w * v * m1[tap.second * stride] +
                       (256u - w) * v * m1[tap.first * stride]) >>
                      16);
    };

    int previous = -1;
    for (int x = 0; x < count; ++x)
    {
        if (x < insideBegin || x >= insideEnd)
        {
            store(dest + (std::ptrdiff_t) x * 4, 0);
            previous = -1;
            continue;
        }
        auto pixel = load(layer + (std::ptrdiff_t) x * 4);
        if ((pixel >> 24) == 0)
        {
            // Nothing to weigh; the level is found later only if a run of 254 needs it.
            store(dest + (std::ptrdiff_t) x * 4, pixel);
            previous = -2;
            continue;
        }
        const int alpha = levelAt(x);
        if (previous == -2)
            previous = x > 0 && x > insideBegin ? levelAt(x - 1) : -1;
        // A run of 254 or 255 copies the layer after its first pixel; a first pixel of 255 copies too.
        if (alpha == 0)
            pixel = 0;
        else if (alpha < 254 || (alpha == 254 && previous != 254))
        {
            const auto even = ((pixel & 0x00ff00ffu) * (std::uint32_t) alpha >> 8) & 0x00ff00ffu;
            const auto odd = (((pixel >> 8) & 0x00ff00ffu) * (std::uint32_t) alpha >> 8) & 0x00ff00ffu;
            pixel = even | (odd << 8);
        }
        store(dest + (std::ptrdiff_t) x * 4, pixel);
        previous = alpha;
    }
}

void composeThroughMask(const RgbSource& from, const RgbSource& to, const RgbTarget& out, int width,
                        int height, const MaskPlane& mask)
{
    const int w = width, h = height, mw = mask.width, mh = mask.height;
    if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0)
        return;

    std::vector<Tap> columns, rows;
    maskTaps(0, w, (float) w / (float) mw, 0.0f, mw, columns);
    maskTaps(0, h, (float) h / (float) mh, 0.0f, mh, rows);

    // Pixels that sample between the same two mask columns, as spans: where those columns agree, the
    // whole span has one level.
    struct Span
    {
        int begin, end, first, second;
    };
    std::vector<Span> spans;
    for (int x = 0; x < w; ++x)
    {
        const auto& tap = columns[(size_t) x];
        if (spans.empty() || spans.back().first != tap.first || spans.back().second != tap.second)
            spans.push_back({x, x + 1, tap.first, tap.second});
        else
            spans.back().end = x + 1;
    }

    std::vector<std::uint32_t> column((size_t) mw);
    constexpr size_t stride = 3;

    for (int y = 0; y < h; ++y)
    {
        const auto& row = rows[(size_t) y];
        const auto* m0 = mask.pixels + (std::ptrdiff_t) row.first * mask.lineStride;
        const auto* m1 = mask.pixels + (std::ptrdiff_t) row.second * mask.lineStride;
        for (int u = 0; u < mw; ++u)
            column[(size_t) u] = (std::uint32_t)(m0[u * mask.pixelStride] * (256 - row.weight) +
                                                 m1[u * mask.pixelStride] * row.weight);

        const auto* lineA = from.pixels + (std::ptrdiff_t) y * from.lineStride;
        const auto* lineB = to.pixels + (std::ptrdiff_t) y * to.lineStride;
        auto* line = out.pixels + (std::ptrdiff_t) y * out.lineStride;
        // Pixels at one level, as the clip hands them to the image fill: level 0 leaves the outgoing
        // image, 255 copies the incoming one, and anything between blends, except that a run of 254
        // copies after blending its first pixel.
        int previous = -1;
        auto copy = [](std::uint8_t* dst, const std::uint8_t* src, size_t bytes)
        {
            // Most runs inside a ramp are a pixel or two long.
            if (bytes <= 4 * stride)
                for (size_t i = 0; i < bytes; ++i)
                    dst[i] = src[i];
            else
                std::memcpy(dst, src, bytes);
        };
        auto put = [&](int begin, int end, int alpha)
        {
            const size_t offset = (size_t) begin * stride, bytes = (size_t) (end - begin) * stride;
            if (alpha == 0)
                copy(line + offset, lineA + offset, bytes);
            else if (alpha == 255 || (alpha == 254 && previous == 254))
                copy(line + offset, lineB + offset, bytes);
            else
            {
                // The framework's blend of an opaque pixel over another at an extra alpha, channel by
                // channel.
                const int blended = alpha == 254 ? begin + 1 : end;
                const auto a = (std::uint32_t) alpha;
                const std::uint32_t keep = 256u - ((a * 255u) >> 8);
                for (size_t i = offset; i < (size_t) blended * stride; ++i)
                    line[i] = (std::uint8_t) std::min(((a * lineB[i]) >> 8) + ((lineA[i] * keep) >> 8), 255u);
                if (blended < end)
                    copy(line + (size_t) blended * stride, lineB + (size_t) blended * stride,
                         (size_t) (end - blended) * stride);
            }
            previous = alpha;
        };

        for (size_t i = 0; i < spans.size();)
        {
            const auto& span = spans[i];
            const auto c0 = column[(size_t) span.first], c1 = column[(size_t) span.second];
            if (c0 == c1)
            {
                // Flat: this span and any flat ones after it at the same level go as one.
                const int alpha = (int) ((c0 + 128u) >> 8);
                int end = span.end;
                for (++i; i < spans.size(); ++i)
                {
                    const auto& next = spans[i];
                    const auto n0 = column[(size_t) next.first];
                    if (n0 != column[(size_t) next.second] || (int) ((n0 + 128u) >> 8) != alpha)
                        break;
                    end = next.end;
                }
                put(span.begin, end, alpha);
                continue;
            }
            auto levelAt = [&](int x)
            {
                const auto weight = (std::uint32_t) columns[(size_t) x].weight;
                return (int) ((c0 * (256u - weight) + c1 * weight + 32768u) >> 16);
            };
            for (int x = span.begin, alpha = levelAt(x); x < span.end;)
            {
                int end = x + 1, next = -1;
                while (end < span.end && (next = levelAt(end)) == alpha)
                    ++end;
                put(x, end, alpha);
                x = end;
                alpha = next;
            }
            ++i;
        }
    }
}
} // namespace kw::paint
