// The library's compositor: each layer drawn the cheapest way that leaves the framework's pixels.

#include "kw/paint/Painter.h"

#include "kw/paint/PixelKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kw::paint
{
static_assert(juce::PixelARGB::indexA == alphaByte, "the kernels' alpha byte is the framework's");

namespace
{
bool onWholePixels(float v)
{
    return std::abs(v - std::round(v)) < 0.001f;
}

float physicalScale(juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

// Neither turned nor sheared: rows stay rows.
bool axisAligned(const juce::AffineTransform& t)
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f;
}

juce::AffineTransform fitTo(const juce::Image& image, juce::Rectangle<float> area)
{
    return juce::AffineTransform::scale(area.getWidth() / (float) image.getWidth(),
                                        area.getHeight() / (float) image.getHeight())
        .translated(area.getX(), area.getY());
}

// The device clip in whole device pixels.
juce::Rectangle<int> deviceClip(juce::Graphics& g, float physical)
{
    return g.getClipBounds()
        .toFloat()
        .transformedBy(juce::AffineTransform::scale(physical))
        .getSmallestIntegerContainer();
}

// The scratch image, made larger when it cannot hold the area; it never shrinks, so painting stops
// allocating once the largest area has been seen.
juce::Image& grownToHold(juce::Image& scratch, juce::Rectangle<int> area)
{
    if (!scratch.isValid() || scratch.getWidth() < area.getWidth() || scratch.getHeight() < area.getHeight())
        scratch = juce::Image(juce::Image::ARGB,
                              std::max(area.getWidth(), scratch.isValid() ? scratch.getWidth() : 0),
                              std::max(area.getHeight(), scratch.isValid() ? scratch.getHeight() : 0), false,
                              juce::SoftwareImageType());
    return scratch;
}

// Whether the framework draws an image under this image-to-device transform as a plain copy of its
// pixels: any translation when sampling the nearest pixel, else one that is whole, or within an eighth
// of a pixel of it.
bool blitsOneToOne(const juce::AffineTransform& t, bool nearest)
{
    constexpr float error = 0.002f;
    if (!(std::abs(t.mat00 - 1.0f) < error && std::abs(t.mat11 - 1.0f) < error && std::abs(t.mat01) < error &&
          std::abs(t.mat10) < error))
        return false;
    if (nearest)
        return true;
    const auto tx = (int) (t.getTranslationX() * 256.0f);
    const auto ty = (int) (t.getTranslationY() * 256.0f);
    return ((tx | ty) & 224) == 0;
}

// Where the framework's nearest-pixel blit puts an image's top left under this image-to-device transform.
juce::Point<int> nearestBlitPosition(const juce::AffineTransform& t)
{
    return {((int) (t.getTranslationX() * 256.0f) + 128) >> 8,
            ((int) (t.getTranslationY() * 256.0f) + 128) >> 8};
}
} // namespace

Painter::Kept& Painter::keptFor(const juce::Image& image)
{
    auto& entry = kept[image.getPixelData()];
    if (!entry.facts.image.isValid())
        entry.facts = ImageFacts::of(image);
    return entry;
}

bool Painter::isOpaque(const juce::Image& image)
{
    return image.isValid() && keptFor(image).facts.opaque;
}

void Painter::forget()
{
    kept.clear();
    composed = {};
}

void Painter::drawLayer(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                        const juce::AffineTransform& toComponent, float opacity)
{
    if (area.isEmpty() || !(opacity > 0.0f))
        return;
    // A small repaint region touches few layers: the rest are not worth setting up.
    if (!g.clipRegionIntersects(area.transformedBy(toComponent).getSmallestIntegerContainer().expanded(1)))
        return;
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    const float physical = physicalScale(g);
    const auto placed = fitTo(image, area).followedBy(toComponent);
    const auto toDevice = placed.scaled(physical);
    // An unturned layer whose pixels land one to one on the device's is blitted, not resampled.
    const bool nearest = axisAligned(toComponent) && blitsOneToOne(toDevice, true);

    auto& entry = keptFor(image);
    const auto& facts = entry.facts;
    if (quick && !nearest && drawResampled(g, entry, toDevice, physical, opacity))
        return;

    if (quick && nearest && facts.sparse && drawBlits(g, facts, area, toComponent, physical, opacity))
        return;

    juce::Graphics::ScopedSaveState state(g);
    // Only the tiles that show anything are drawn: the rest would leave every pixel as it was.
    if (facts.sparse && quick)
    {
        // A blit cuts its clip region out of a table of the whole image, one hole at a time: for a blit
        // a ragged region costs more than the empty tiles it spares, so it keeps only their bounds.
        if (blitsOneToOne(toDevice, nearest))
        {
            if (!g.reduceClipRegion(
                    facts.visibleBounds.toFloat().transformedBy(placed).getSmallestIntegerContainer()))
                return;
        }
        else
        {
            juce::RectangleList<int> visible;
            for (const auto& r : facts.visible)
                visible.add(r.toFloat().expanded(2.0f).transformedBy(placed).getSmallestIntegerContainer());
            if (!g.reduceClipRegion(visible))
                return;
        }
    }
    g.addTransform(toComponent);
    g.setOpacity(std::min(opacity, 1.0f));

    if (nearest)
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
}

bool Painter::drawBlits(juce::Graphics& g, const ImageFacts& facts, juce::Rectangle<float> area,
                        const juce::AffineTransform& toComponent, float physical, float opacity) const
{
    // The parts of a sparse layer that show anything, each blitted to where the framework's nearest-pixel
    // blit of the whole image puts it. Device pixels must be whole multiples of component pixels.
    const auto& image = facts.image;
    if (facts.blits.empty() || !onWholePixels(physical) || physical < 0.999f || image.getWidth() <= 0 ||
        image.getHeight() <= 0)
        return false;
    const auto fit = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit(image.getBounds().toFloat(), area);
    const auto t = fit.followedBy(toComponent.followedBy(juce::AffineTransform::scale(physical)));
    if (!blitsOneToOne(t, true))
        return false;
    const auto at = nearestBlitPosition(t);

    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.setOpacity(std::min(opacity, 1.0f));
    for (const auto& [part, pixels] : facts.blits)
        if (g.clipRegionIntersects(part + at))
            g.drawImageAt(pixels, at.x + part.getX(), at.y + part.getY());
    return true;
}

bool Painter::drawResampled(juce::Graphics& g, Kept& entry, const juce::AffineTransform& toDevice,
                            float physical, float opacity)
{
    // The framework's smooth resampling, done here for an image with a clear rim, so that only the pixels
    // near something visible are sampled, and the empty ones are skipped. Device pixels must be whole
    // multiples of component pixels, and the image must not shrink much, so that a device pixel on the
    // image's edge reaches little further in than the rim.
    const auto& facts = entry.facts;
    const auto& image = facts.image;
    const auto& t = toDevice;
    if (image.getFormat() != juce::Image::ARGB || !facts.clearRim || !onWholePixels(physical) ||
        physical < 0.999f || t.mat00 * t.mat00 + t.mat10 * t.mat10 < 0.5f ||
        t.mat01 * t.mat01 + t.mat11 * t.mat11 < 0.5f || t.isSingularity())
        return false;

    const auto bounds =
        image.getBounds().toFloat().transformedBy(t).getSmallestIntegerContainer().getIntersection(
            deviceClip(g, physical));
    if (bounds.isEmpty())
        return true;

    // A moving layer often holds still while what lies behind it is repainted: under the transform of its
    // last resampling, and inside the pixels sampled then, it is blitted from that.
    auto& last = entry.resampling;
    const int bandRows = 12 * (int) std::lround(physical);
    if (!(last.image.isValid() && last.toDevice == t && last.bandRows == bandRows &&
          last.sampled.contains(bounds)))
    {
        last.toDevice = t;
        last.bandRows = bandRows;
        last.sampled = bounds;
        last.area = {};
        juce::RectangleList<int> work;
        for (const auto& r : facts.visible)
            work.add(r.expanded(2).toFloat().transformedBy(t).getSmallestIntegerContainer().getIntersection(
                bounds));
        if (!work.isEmpty())
            resample(image, t, work, last);
    }
    if (last.area.isEmpty())
        return true;

    // Blitted in bands of rows, each cut into the runs of columns that hold anything: clear pixels cost as
    // much to blend as any others, so a gap between runs is left out once it spares more than a blit costs.
    const auto area = last.area;
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.setOpacity(std::min(opacity, 1.0f));
    const int w = area.getWidth(), shortestGap = std::max(8, ImageFacts::pixelsPerBlit / bandRows);
    for (int top = 0, band = 0; top < area.getHeight(); top += bandRows, ++band)
    {
        const int rows = std::min(bandRows, area.getHeight() - top);
        if (!g.clipRegionIntersects({area.getX(), area.getY() + top, w, rows}))
            continue;
        const auto* drawn = last.drawnColumns.data() + (size_t) band * (size_t) w;
        for (int x = 0; x < w;)
        {
            if (drawn[x] == 0)
            {
                ++x;
                continue;
            }
            int end = x + 1, gap = 0;
            for (int i = end; i < w && gap < shortestGap; ++i)
            {
                if (drawn[i] != 0)
                {
                    end = i + 1;
                    gap = 0;
                }
                else
                    ++gap;
            }
            g.drawImageAt(last.image.getClippedImage({x, top, end - x, rows}), area.getX() + x,
                          area.getY() + top);
            x = end;
        }
    }
    return true;
}

void Painter::resample(const juce::Image& image, const juce::AffineTransform& t,
                       const juce::RectangleList<int>& work, KeptResampling& kept)
{
    const auto area = work.getBounds();
    kept.area = area;
    auto& scratch = grownToHold(kept.image, area);
    const int bandRows = kept.bandRows;
    auto& drawnColumns = kept.drawnColumns;
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(scratch, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memset(out.getLinePointer(y), 0, (size_t) area.getWidth() * 4);

    const auto inverse = t.inverted();
    const auto stepX = (std::int64_t) std::llround(inverse.mat00 * 65536.0f);
    const auto stepY = (std::int64_t) std::llround(inverse.mat10 * 65536.0f);
    const ResampleSource from{source.data, (std::ptrdiff_t) source.lineStride, image.getWidth(),
                              image.getHeight()};
    const auto level = kernelLevel();
    const int bands = (area.getHeight() + bandRows - 1) / bandRows;
    drawnColumns.assign((size_t) bands * (size_t) area.getWidth(), 0);
    for (const auto& r : work)
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            float sx = (float) r.getX() + 0.5f, sy = (float) y + 0.5f;
            inverse.transformPoint(sx, sy);
            const auto u = (std::int64_t)(sx * 65536.0f), v = (std::int64_t)(sy * 65536.0f);
            auto* dest = out.getLinePointer(y - area.getY()) + (size_t) (r.getX() - area.getX()) * 4;
            auto* drawn = drawnColumns.data() +
                          (size_t) ((y - area.getY()) / bandRows) * (size_t) area.getWidth() +
                          (size_t) (r.getX() - area.getX());
            resampleRow(level, from, u, v, stepX, stepY, r.getWidth(), dest, drawn);
        }
}

void Painter::drawMaskedLayer(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                              juce::Rectangle<float> maskArea, const juce::Image& mask,
                              const juce::AffineTransform& toComponent)
{
    if (!mask.isValid())
        return;
    if (quick && drawMaskedBlit(g, image, area, maskArea, mask, toComponent))
        return;
    juce::Graphics::ScopedSaveState state(g);
    // The mask is resampled over the whole clip: first cut that down to where the layer lands.
    if (quick &&
        !g.reduceClipRegion(area.transformedBy(toComponent).getSmallestIntegerContainer().expanded(1)))
        return;
    const auto placement = juce::AffineTransform::scale(maskArea.getWidth() / (float) mask.getWidth(),
                                                        maskArea.getHeight() / (float) mask.getHeight())
                               .translated(maskArea.getX(), maskArea.getY())
                               .followedBy(toComponent);
    g.reduceClipRegion(mask, placement);
    drawLayer(g, image, area, toComponent, 1.0f);
}

bool Painter::drawMaskedBlit(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                             juce::Rectangle<float> maskArea, const juce::Image& mask,
                             const juce::AffineTransform& toComponent)
{
    // A layer blitted one to one through a mask stretched without turning: the mask is resampled, and the
    // layer's pixels weighed by it, here, as the framework's clip and image fill would, into one image
    // that is then blitted. Anything else takes the framework's way.
    if (area.isEmpty() || maskArea.isEmpty() || mask.getFormat() != juce::Image::SingleChannel ||
        mask.getWidth() < 1 || mask.getHeight() < 1 || !axisAligned(toComponent) || !image.isValid() ||
        image.getFormat() != juce::Image::ARGB)
        return false;
    const float physical = physicalScale(g);
    if (!onWholePixels(physical) || physical < 0.999f)
        return false;

    const auto toDevice = toComponent.scaled(physical);
    const auto placed = fitTo(image, area).followedBy(toDevice);
    if (!blitsOneToOne(placed, true))
        return false;
    const auto at = nearestBlitPosition(placed);
    const int ix = at.x, iy = at.y;
    const juce::Rectangle<int> imageArea(ix, iy, image.getWidth(), image.getHeight());

    const auto maskOnDevice = maskArea.transformedBy(toDevice);
    const float sx = maskOnDevice.getWidth() / (float) mask.getWidth(),
                sy = maskOnDevice.getHeight() / (float) mask.getHeight();
    const auto target = imageArea.getIntersection(deviceClip(g, physical))
                            .getIntersection(maskOnDevice.getSmallestIntegerContainer());
    if (target.isEmpty())
        return true;

    // Pixels only part covered by the mask's rectangle are weighed by that cover as well; this way
    // takes them only when the layer shows nothing there.
    const juce::Rectangle<int> inner(
        (int) std::ceil(maskOnDevice.getX()), (int) std::ceil(maskOnDevice.getY()),
        (int) std::floor(maskOnDevice.getRight()) - (int) std::ceil(maskOnDevice.getX()),
        (int) std::floor(maskOnDevice.getBottom()) - (int) std::ceil(maskOnDevice.getY()));
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    auto shows = [&](int x, int y) { return source.getPixelColour(x - ix, y - iy).getAlpha() != 0; };
    for (int y = target.getY(); y < target.getBottom(); ++y)
    {
        const bool rowInside = y >= inner.getY() && y < inner.getBottom();
        for (int x = target.getX(); x < target.getRight(); ++x)
        {
            if (rowInside && x == inner.getX() && inner.getRight() < target.getRight())
                x = std::max(x, inner.getRight());
            else if (rowInside && x >= inner.getX() && x < inner.getRight())
                continue;
            if (shows(x, y))
                return false;
        }
    }

    auto& scratch = grownToHold(maskedScratch, target);
    std::vector<Tap> columns, rows;
    maskTaps(target.getX(), target.getWidth(), sx, maskOnDevice.getX(), mask.getWidth(), columns);
    maskTaps(target.getY(), target.getHeight(), sy, maskOnDevice.getY(), mask.getHeight(), rows);
    {
        const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out(scratch, juce::Image::BitmapData::writeOnly);
        const int insideBegin = inner.getX() - target.getX(), insideEnd = inner.getRight() - target.getX();
        for (int y = 0; y < target.getHeight(); ++y)
        {
            const int deviceY = target.getY() + y;
            const bool rowInside = deviceY >= inner.getY() && deviceY < inner.getBottom();
            const auto& row = rows[(size_t) y];
            const MaskRows weights{m.getLinePointer(row.first), m.getLinePointer(row.second), m.pixelStride,
                                   row.weight};
            weighRow(source.getLinePointer(deviceY - iy) + (size_t) (target.getX() - ix) * 4,
                     out.getLinePointer(y), target.getWidth(), rowInside ? insideBegin : 0,
                     rowInside ? insideEnd : 0, weights, columns.data());
        }
    }

    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / physical));
    g.drawImageAt(scratch.getClippedImage(target.withZeroOrigin()), target.getX(), target.getY());
    return true;
}

bool Painter::landsOnWholePixels(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                                 const juce::AffineTransform& toComponent) const
{
    const float c = toComponent.mat00;
    if (area.isEmpty() || !image.isValid() || !axisAligned(toComponent) || toComponent.mat11 != c ||
        !(c > 0.0f))
        return false;
    const float physical = physicalScale(g);
    const float p = physical * c;
    const float n = std::round(p);
    if (n < 1.0f || std::abs(p - n) >= 0.002f * n)
        return false;
    if (std::abs((float) image.getWidth() - area.getWidth() * p) > 0.01f ||
        std::abs((float) image.getHeight() - area.getHeight() * p) > 0.01f)
        return false;
    const auto landed = area.transformedBy(toComponent);
    for (const float v : {landed.getX(), landed.getY(), landed.getRight(), landed.getBottom()})
        if (!onWholePixels(v) || !onWholePixels(v * physical))
            return false;
    return true;
}

const juce::Image* Painter::composeThroughMask(const juce::Image& from, const juce::Image& to,
                                               const juce::Image& mask, int maskVersion)
{
    if (!from.isValid() || !to.isValid() || !mask.isValid() || to.getBounds() != from.getBounds() ||
        !isOpaque(from) || !isOpaque(to))
        return nullptr;
    if (quick && (from.getFormat() != juce::Image::RGB || to.getFormat() != juce::Image::RGB))
        return nullptr;

    auto& d = composed;
    if (d.image.isValid() && d.from.getPixelData() == from.getPixelData() &&
        d.to.getPixelData() == to.getPixelData() && d.mask == mask.getPixelData() &&
        d.maskVersion == maskVersion && d.quick == quick)
        return &d.image;

    d.from = from;
    d.to = to;
    d.mask = mask.getPixelData();
    d.maskVersion = maskVersion;
    d.quick = quick;
    const int w = from.getWidth(), h = from.getHeight();
    const auto format = quick ? juce::Image::RGB : juce::Image::ARGB;
    if (!d.image.isValid() || d.image.getFormat() != format || d.image.getWidth() != w ||
        d.image.getHeight() != h)
        d.image = juce::Image(format, w, h, false, juce::SoftwareImageType());
    if (quick)
    {
        const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData a(from, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(to, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData o(d.image, juce::Image::BitmapData::writeOnly);
        paint::composeThroughMask({a.data, a.lineStride}, {b.data, b.lineStride}, {o.data, o.lineStride}, w,
                                  h,
                                  {m.data, m.lineStride, m.pixelStride, mask.getWidth(), mask.getHeight()});
    }
    else
    {
        // The plain way: the framework's own layering, once, into an image of the device's pixels.
        juce::Graphics layered(d.image);
        layered.drawImageAt(from, 0, 0);
        layered.reduceClipRegion(mask, juce::AffineTransform::scale((float) w / (float) mask.getWidth(),
                                                                    (float) h / (float) mask.getHeight()));
        layered.drawImageAt(to, 0, 0);
    }
    return &d.image;
}

std::vector<Painter::SquashBand> Painter::squashBands(juce::Graphics& g, juce::Rectangle<int> clip,
                                                      float squash, float lineY, juce::Rectangle<float> area,
                                                      const juce::AffineTransform& toComponent) const
{
    std::vector<SquashBand> bands;
    const float s = squash;
    const float c = toComponent.mat11;
    const float p = physicalScale(g) * c;
    if (!(p > 0.0f) || !(s < 1.0f) || !(s > 0.0f) || clip.isEmpty())
        return bands;
    const float rowsPerPixel = s / ((1.0f - s) * p);
    const float top = toComponent.mat12;
    const float areaTop = top + area.getY() * c;

    int lower = clip.getBottom();
    for (int k = 0; lower > clip.getY() && k < 1000; ++k)
    {
        const float edge = lineY - ((float) k + 0.5f) * rowsPerPixel;
        const int upper = std::max(clip.getY(), (int) std::lround(top + edge * c));
        if (upper < lower)
        {
            SquashBand band;
            band.rows = {clip.getX(), upper, clip.getWidth(), lower - upper};
            band.shift = (float) k / p;
            // Rows that the shifted image fills completely.
            const int filledTop = std::max(upper, (int) std::ceil(areaTop + band.shift * c - 0.001f));
            band.filled = {clip.getX(), filledTop, clip.getWidth(), std::max(lower - filledTop, 0)};
            bands.push_back(band);
        }
        lower = std::min(lower, upper);
    }
    return bands;
}

void Painter::drawSquashed(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                           const juce::AffineTransform& toComponent, const std::vector<SquashBand>& bands)
{
    for (const auto& band : bands)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(band.rows);
        drawLayer(g, image, area,
                  juce::AffineTransform::translation(0.0f, band.shift).followedBy(toComponent), 1.0f);
    }
}
} // namespace kw::paint
