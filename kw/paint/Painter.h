#pragma once

// A small compositor for faces drawn from image layers: it draws each layer the cheapest way that leaves
// what the framework's own drawing would (a level or two in 255 at most), and falls back to the framework
// wherever it cannot promise that. Message thread only; one painter per editor.
//
// What it keeps, and why:
// - The facts of every image it has drawn (opaque, visible tiles, rim), found once per image. Each entry
//   holds its image, so that the pixel data that keys it can be neither freed nor reused under it.
// - With each such image its last smooth resampling, so that a layer holding still while what lies behind
//   it is repainted is blitted from it: up to one image of the layer's device bounds each.
// - The last composition of two images through a mask, with both images, so that a dissolve is composed
//   once for each change of its mask however often it is painted.
// - A scratch image as large as the largest masked blit so far.
// All of it lives until forget() or the painter's end: call forget() when the images drawn are replaced.

#include "kw/paint/ImageFacts.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <vector>

namespace kw::paint
{
class Painter
{
public:
    // Off, everything goes the framework's way: the reference the quick ways must match.
    bool quick = true;

    // Draws the image stretched over area, a rectangle of the caller's space that toComponent maps to the
    // context's component pixels, at an opacity. One to one on device pixels it is blitted (a sparse image
    // by the parts that show anything); turned or scaled, an image with a clear rim is resampled here near
    // what it shows, onto whole multiples of component pixels; anything else the framework draws.
    void drawLayer(juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                   const juce::AffineTransform& toComponent, float opacity);
    // The same at full opacity through a single-channel mask stretched over maskArea (the caller's space).
    void drawMaskedLayer(juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                         juce::Rectangle<float> maskArea, const juce::Image& mask,
                         const juce::AffineTransform& toComponent);

    // Whether the image, stretched over area, lands one to one on whole device pixels, with the area on
    // whole component pixels too.
    bool landsOnWholePixels(juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                            const juce::AffineTransform& toComponent) const;
    bool isOpaque(const juce::Image&);

    // `to` over `from` through the mask stretched over both, as the framework's clip and image fill layer
    // them; opaque images of one size (RGB ones, for the quick way), else null. Kept until an image, the
    // mask or maskVersion changes: a caller that changes the mask's pixels counts up maskVersion.
    const juce::Image* composeThroughMask(const juce::Image& from, const juce::Image& to,
                                          const juce::Image& mask, int maskVersion);

    // An opaque image squashed vertically by a factor about a line, sampled by rows: each band of rows whose
    // displacement rounds to the same whole number of device pixels is the image shifted down by that much.
    struct SquashBand
    {
        juce::Rectangle<int> rows;   // component pixels drawn from this band's shifted image
        float shift = 0.0f;          // in the caller's space
        juce::Rectangle<int> filled; // those of its rows that the shifted image covers
    };
    // toComponent: a uniform scale and a translation. Bands cover the clip (component pixels) above lineY.
    std::vector<SquashBand> squashBands(juce::Graphics&, juce::Rectangle<int> clip, float squash, float lineY,
                                        juce::Rectangle<float> area,
                                        const juce::AffineTransform& toComponent) const;
    void drawSquashed(juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                      const juce::AffineTransform& toComponent, const std::vector<SquashBand>&);

    // Lets go of everything kept.
    void forget();

private:
    // A layer's last smooth resampling: the device pixels it sampled, and the result, with per band of its
    // rows which columns hold anything.
    struct KeptResampling
    {
        juce::AffineTransform toDevice;
        juce::Rectangle<int> sampled;
        juce::Rectangle<int> area; // where the result's top left lies, and its size
        juce::Image image;
        std::vector<std::uint8_t> drawnColumns;
        int bandRows = 0;
    };
    struct Kept
    {
        ImageFacts facts;
        KeptResampling resampling;
    };
    struct Composed
    {
        juce::Image image, from, to;
        const juce::ImagePixelData* mask = nullptr;
        int maskVersion = -1;
        bool quick = true;
    };

    Kept& keptFor(const juce::Image&);
    bool drawBlits(juce::Graphics&, const ImageFacts&, juce::Rectangle<float> area,
                   const juce::AffineTransform& toComponent, float physical, float opacity) const;
    // Draws an image resampled under an image-to-device transform; false when it cannot, and nothing was
    // drawn.
    bool drawResampled(juce::Graphics&, Kept&, const juce::AffineTransform& toDevice, float physical,
                       float opacity);
    static void resample(const juce::Image&, const juce::AffineTransform& toDevice,
                         const juce::RectangleList<int>& work, KeptResampling&);
    bool drawMaskedBlit(juce::Graphics&, const juce::Image&, juce::Rectangle<float> area,
                        juce::Rectangle<float> maskArea, const juce::Image& mask,
                        const juce::AffineTransform& toComponent);

    std::map<const juce::ImagePixelData*, Kept> kept;
    Composed composed;
    juce::Image maskedScratch;
};
} // namespace kw::paint
