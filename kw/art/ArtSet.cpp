/*
 * Binds an editor's fixed layer pointers to one store and copies its layout documents, so that
 * drawing code needs no lookup by name. A layer the store lacks becomes null, so users of the
 * pointers must check them.
 */
#include "kw/art/ArtSet.h"

namespace kw
{

void ArtSet::fill(ArtStore& source)
{
    knob = source.layer("knob");
    toggle = source.layer("toggle");
    button = source.layer("button");
    lamp = source.layer("lamp");
    bezel = source.layer("bezel");
    glyphs = source.layer("glyphs");
    panel = source.layer("panel");
    lettering = source.layer("lettering");
    selector = source.layer("selector");
    documents = source.documents;
    store = &source;
    scale = 1.0f;
}

ArtLayer* ArtSet::layer(const juce::String& name) const
{
    return store != nullptr ? store->layer(name) : nullptr;
}

float ArtSet::densityFor(juce::Graphics& g) const
{
    // A physical scale of 2 with a face scale of 1.5 gives 3, which selects the 3x image.
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}

} // namespace kw
