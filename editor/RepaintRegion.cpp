// The actors' moves gathered into the regions a tick repaints.

#include "editor/RepaintRegion.h"

#include <algorithm>

juce::Rectangle<float> RepaintRegion::widen(juce::Rectangle<float> r, float n)
{
    return {r.getX() - n, r.getY() - n, std::max(r.getWidth() + 2.0f * n, 0.0f),
            std::max(r.getHeight() + 2.0f * n, 0.0f)};
}

RepaintRegion::RepaintRegion()
{
    // The largest tick asks for seven regions: repainting then allocates nothing.
    areas.reserve(8);
}

void RepaintRegion::gather(const SceneLayout& layout, const Castle& castle, const Drummer& drummer,
                           const Microphones& microphones, const Blower& blower)
{
    areas.clear();

    add(blower.needleMovement(), 2.0f);
    add(castle.rippleMovement(), 2.0f);
    add(microphones.movement(), 3.0f);
    if (const auto& sweat = drummer.sweatMovement(); sweat.moved)
        areas.push_back(widen(sweat.area(), 2.0f).transformedBy(castle.bounceOffset()));
    add(blower.lampMovement(), 1.0f);
    add(blower.airMovement(), 1.0f);

    if (const auto& room = castle.roomMovement(); room.moved)
    {
        areas.push_back(room.area());
    }
    else if (const auto& body = drummer.bodyMovement(); body.moved)
    {
        auto region = body.area();
        if (castle.toState >= 3 || castle.fromState >= 3)
        {
            const auto& lips = layout.lips;
            region = Movement::unite(Movement::unite(region, lips[0]), Movement::unite(lips[1], lips[2]));
        }
        // At rest and where the castle's bounce carries it.
        region = Movement::unite(region, region.transformedBy(castle.bounceOffset()));
        areas.push_back(widen(region, 2.0f));
    }
}
