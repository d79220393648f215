// The microphones' spring, their shake and where they stand.

#include "editor/Microphones.h"

#include "editor/Easing.h"

#include <cmath>

// Swings both microphones on one shared spring that hits push, and fades a shake that strong hits
// set to full. step advances the hidden values first, then copies them to the shown ones when
// either wants showing, recording the area before and after. The castle passed in supplies the
// lean, sink and bounce for both areas.
Microphones::Microphones(const SceneLayout& sceneLayout) : layout(sceneLayout) {}

juce::AffineTransform Microphones::transform(Side side, float wobbleAngle, const Castle& castle) const
{
    const float sign = side == left ? -1.0f : 1.0f;
    // The sides mirror each other: a lean of 10 with wobble 2 gives 11.8 degrees on the right and
    // -11.8 on the left.
    const float degrees = (castle.stateLayoutValue(layout.micLean) + 0.9f * wobbleAngle) * sign;
    const auto foot = side == left ? layout.micFootL : layout.micFootR;
    // Turns about the foot in its layout place, so the sink and the bounce must come after the
    // rotation.
    return juce::AffineTransform::rotation(juce::degreesToRadians(degrees), foot.x, foot.y)
        .translated(0.0f, castle.stateLayoutValue(layout.micSink))
        .followedBy(castle.bounceOffset());
}

juce::Rectangle<float> Microphones::bothAt(float wobbleAngle, const Castle& castle) const
{
    return Movement::unite(layout.micL.transformedBy(transform(left, wobbleAngle, castle)),
                           layout.micR.transformedBy(transform(right, wobbleAngle, castle)));
}

void Microphones::step(const SceneTick& tick, const DrumHits::Hits& hits, const Castle& castle)
{
    // A 3 Hz spring with a damping ratio of 0.25, stepped semi-implicitly.
    if (hits.any)
        velocity += 6.0f * hits.velocity;
    {
        float x = angle.value;
        float v = velocity;
        // The constants are (2π * 3) squared and 2 * 0.25 * 2π * 3. The position below must use
        // this new velocity.
        v = v + (-355.30576f * x - 9.424778f * v) * tick.dt;
        x = x + v * tick.dt;
        // Both must be small, since a swing through the middle has a small angle but a high speed.
        if (std::abs(x) < 0.01f && std::abs(v) < 0.05f)
            x = v = 0.0f;
        angle.value = x;
        velocity = v;
    }

    auto& s = shake.value;
    if (hits.strong)
        s = 1.0f;
    else
        s *= easing::decay(tick.dt, 0.15f);
    if (s < 0.03f)
        s = 0.0f;

    // The two follow together: both are drawn under one transform.
    moved = {};
    const bool mayRepaint = tick.parity || hits.any;
    if (angle.wantsShowing(mayRepaint) || shake.wantsShowing(mayRepaint))
    {
        moved.moved = true;
        // Must be taken before the shown angle is overwritten, or the old place would be lost.
        moved.before = bothAt(angle.shown, castle);
        angle.shown = angle.value;
        shake.shown = shake.value;
        moved.after = bothAt(angle.shown, castle);
    }
}
