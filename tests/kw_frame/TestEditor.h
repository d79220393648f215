#pragma once

#include "kw/editor/EditorBase.h"

namespace kwtest
{
// The smallest face: the frame alone, with its insides reachable by the tests.
class TestEditor : public kw::EditorBase
{
public:
    TestEditor(juce::AudioProcessor& p, const kw::ArtSource& source) : kw::EditorBase(p, source, 560, 420) {}

    using kw::EditorBase::about;
    using kw::EditorBase::art;
    using kw::EditorBase::cache;
    using kw::EditorBase::logo;

    juce::Rectangle<int> laidOut;
    int layouts = 0;

protected:
    void layoutFace(juce::Rectangle<int> area) override
    {
        laidOut = area;
        ++layouts;
    }
};
} // namespace kwtest
