#pragma once

// What a tick asks to repaint, in design units, from what each actor says it moved: each moved layer's
// area before and after, widened by what its drawing spills over its rectangle. A fade step or a bounce
// repaints the whole room; any other change of the drummer, his whole place with the castle's front walls.

#include "editor/Blower.h"
#include "editor/Castle.h"
#include "editor/Drummer.h"
#include "editor/Microphones.h"
#include "editor/SceneLayout.h"

#include <vector>

class RepaintRegion
{
public:
    RepaintRegion();

    void gather(const SceneLayout&, const Castle&, const Drummer&, const Microphones&, const Blower&);
    // In the order they were gathered.
    const std::vector<juce::Rectangle<float>>& regions() const noexcept { return areas; }

private:
    void add(const Movement& m, float widenBy)
    {
        if (m.moved)
            areas.push_back(widen(m.area(), widenBy));
    }
    static juce::Rectangle<float> widen(juce::Rectangle<float>, float n);

    std::vector<juce::Rectangle<float>> areas;
};
