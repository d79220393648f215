#pragma once

#include "kw/art/ArtLayer.h"
#include "kw/art/ArtSource.h"
#include "kw/art/LayoutDocuments.h"

#include <map>
#include <memory>

namespace kw
{

// Everything built from one resource table: its PNG layers by stem and its
// layout documents. Built once, never changed afterwards.
class ArtStore
{
public:
    explicit ArtStore(const ArtSource&);

    // Null when there is no layer of that name or it holds no bytes.
    ArtLayer* layer(const juce::String& name) const;

    std::map<juce::String, std::unique_ptr<ArtLayer>> layers;
    LayoutDocuments documents;
};

} // namespace kw
