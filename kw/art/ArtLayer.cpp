/*
 * Picks one of up to three densities of an image to suit the pixel scale, decodes it on demand and
 * draws it whole, as one frame of a strip, or rotated. The drawing methods all get their pixels
 * from image, which keeps the decoded result in the slot. They return false without drawing when
 * the area is empty or no valid image comes back, so a caller can tell that nothing was painted.
 */
#include "kw/art/ArtLayer.h"

#include "kw/art/PngCheck.h"

#include <cmath>

namespace kw
{
namespace
{
bool hasArea(juce::Rectangle<float> area)
{
    // Written so that NaN sizes count as empty.
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

// A scale of 1.0 gives 1, 1.25 gives 2 and 2.5 gives 3; anything above 3 stays at 3, the largest
// slot.
int wantedDensity(float pixelScale)
{
    // The 0.001 keeps a scale of 2, or a hair above it, on the 2x image.
    const double wanted = std::ceil((double) pixelScale - 0.001);
    // Negated so that a NaN scale lands on 1.
    if (!(wanted >= 2.0))
        return 1;
    if (wanted >= 3.0)
        return 3;
    return 2;
}
} // namespace

const juce::Image& ArtLayer::image(float pixelScale) const
{
    static const juce::Image none;

    if (maxDensity <= 0)
        return none;

    const int wanted = wantedDensity(pixelScale);
    const Slot* chosen = nullptr;

    // A larger image scaled down looks better than a smaller one scaled up.
    for (int d = wanted; d <= 3 && chosen == nullptr; ++d)
        if (slots[(size_t) (d - 1)].data != nullptr && slots[(size_t) (d - 1)].size > 0)
            chosen = &slots[(size_t) (d - 1)];

    // Reached without a choice only when the wanted density and the larger ones hold no bytes. It
    // goes down from the nearest: wanted 3 with only 1x present tries 2, then 1.
    for (int d = wanted - 1; d >= 1 && chosen == nullptr; --d)
        if (slots[(size_t) (d - 1)].data != nullptr && slots[(size_t) (d - 1)].size > 0)
            chosen = &slots[(size_t) (d - 1)];

    if (chosen == nullptr)
        return none;

    // Bytes the decoder would choke on are never handed to it.
    if (!chosen->image.isValid() && isWellFormedPng(chosen->data, (size_t) chosen->size))
        chosen->image = juce::ImageFileFormat::loadFrom(chosen->data, (size_t) chosen->size);

    return chosen->image;
}

bool ArtLayer::draw(juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                    juce::RectanglePlacement placement) const
{
    if (!hasArea(area))
        return false;

    const auto& img = image(pixelScale);
    if (!img.isValid())
        return false;

    g.drawImage(img, area, placement);
    return true;
}

bool ArtLayer::drawFrame(juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, int index,
                         int count) const
{
    if (!hasArea(area) || count < 1)
        return false;

    const auto& img = image(pixelScale);
    if (!img.isValid())
        return false;

    // Whole pixels only: a 643-pixel strip of 10 frames gives 64 each and leaves the last 3
    // columns unused. A strip with fewer pixels than frames gives 0 and is refused.
    const int frameWidth = img.getWidth() / count;
    if (frameWidth <= 0)
        return false;

    const int i = juce::jlimit(0, count - 1, index);
    // A sub-image of its own, so that resampling never reaches into the neighbours.
    const auto frame = img.getClippedImage({i * frameWidth, 0, frameWidth, img.getHeight()});
    g.drawImage(frame, area, juce::RectanglePlacement::stretchToFit);
    return true;
}

bool ArtLayer::drawRotated(juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                           float angle) const
{
    if (!hasArea(area))
        return false;

    const auto& img = image(pixelScale);
    if (!img.isValid() || img.getWidth() <= 0)
        return false;

    const float w = (float) img.getWidth();
    const float h = (float) img.getHeight();
    const float s = area.getWidth() / w;
    const auto centre = area.getCentre();

    // The order matters: the image's centre goes to the origin first, so that scaling and rotation
    // turn about it, and only then to the area's centre. A 128-pixel image in an area 64 wide is
    // scaled by 0.5 both ways, whatever the area's height.
    const auto transform = juce::AffineTransform::translation(-w / 2.0f, -h / 2.0f)
                               .scaled(s, s)
                               .rotated(angle)
                               .translated(centre.x, centre.y);

    juce::Graphics::ScopedSaveState saved(g);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageTransformed(img, transform);
    return true;
}

} // namespace kw
