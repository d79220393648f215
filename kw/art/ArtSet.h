#pragma once

#include "kw/art/ArtLayer.h"
#include "kw/art/ArtStore.h"
#include "kw/art/LayoutDocuments.h"

namespace kw
{

// The art of one editor: the library's well-known layers, the layout documents
// and the face scale. Layer pointers stay valid while the store's cache lives.
class ArtSet
{
public:
    ArtLayer* knob = nullptr;
    ArtLayer* toggle = nullptr;
    ArtLayer* button = nullptr;
    ArtLayer* lamp = nullptr;
    ArtLayer* bezel = nullptr;
    ArtLayer* glyphs = nullptr;
    ArtLayer* panel = nullptr;
    ArtLayer* lettering = nullptr;
    ArtLayer* selector = nullptr;

    LayoutDocuments documents;
    ArtStore* store = nullptr;
    // Component pixels per design pixel.
    float scale = 1.0f;

    void fill(ArtStore&);
    ArtLayer* layer(const juce::String& name) const;
    // The pixel scale every drawing call is given.
    float densityFor(juce::Graphics&) const;
};

} // namespace kw
