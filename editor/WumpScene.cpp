// The scene's motion, one step per tick: hits, the castle's states and fade, the poses and what they repaint.

#include "editor/WumpScene.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Rectangle<float> widen(juce::Rectangle<float> r, float n)
{
    return {r.getX() - n, r.getY() - n, std::max(r.getWidth() + 2.0f * n, 0.0f),
            std::max(r.getHeight() + 2.0f * n, 0.0f)};
}

juce::Rectangle<float> unite(juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a.getUnion(b);
}

float bandDb(float peak)
{
    if (!(peak > 0.0f))
        return -100.0f;
    return std::max(20.0f * std::log10(peak), -100.0f);
}

float decay(float dt, float tau)
{
    return std::exp(-dt / tau);
}

// Repaint rules: whether the shown copy s takes the value v.
bool followA(float v, float& s, float threshold, bool paced)
{
    if ((std::abs(v - s) > threshold && paced) || (v != s && (v == 0.0f || v == 1.0f)))
    {
        s = v;
        return true;
    }
    return false;
}

bool followB(float v, float& s, float threshold)
{
    if (std::abs(v - s) > threshold || (v != s && v == 0.0f))
    {
        s = v;
        return true;
    }
    return false;
}

bool followC(float v, float& s, float threshold)
{
    if (std::abs(v - s) > threshold || (v != s && (v == 0.0f || v == 1.0f)))
    {
        s = v;
        return true;
    }
    return false;
}

bool followD(float v, float& s, float threshold, bool paced)
{
    if ((std::abs(v - s) > threshold && paced) || (v != s && v == 0.0f))
    {
        s = v;
        return true;
    }
    return false;
}

float needleFor(float knob, float dialAngle)
{
    return (knob - 35.0f) * 2.2f + dialAngle;
}
} // namespace

WumpScene::WumpScene(const LayoutReader& read, float knob, juce::int64 blinkSeed) : random(blinkSeed)
{
    auto point = [&](const char* key) { return read(key).getPosition(); };
    auto& l = layout;
    l.room = read("room");
    l.ripples = read("ripples");
    l.micL = read("micL");
    l.micR = read("micR");
    l.clown = read("clown");
    l.kitArea = read("kitArea");
    l.sweat = read("sweat");
    l.dial = read("dial");
    l.lampLit = read("lampLit");
    l.hose = read("hose");
    l.puff = read("puff");
    l.lips = {read("lip50"), read("lip75"), read("lip100")};
    l.floorY = read("floorY").getY();
    l.dialAngle = read("dialAngle").getX();
    l.kitCentre = point("kitCentre");
    l.micFootL = point("micFootL");
    l.micFootR = point("micFootR");
    l.hip = point("hip");
    l.legLift = point("legLift");
    l.headCentre = point("headCentre");
    for (size_t i = 0; i < stateValues.size(); ++i)
    {
        const auto value = std::to_string(stateValues[i]);
        l.micLean[i] = read(("micLean" + value).c_str()).getX();
        l.micSink[i] = read(("micSink" + value).c_str()).getX();
        l.blinkOK[i] = read(("blinkOK" + value).c_str()).getX() > 0.5f;
    }

    // The largest tick asks for seven regions: repainting then allocates nothing.
    dirty.reserve(8);
    heldState = toState = fromState = quantiseState(knob, 2);
    needleAngle = needleFor(knob, l.dialAngle);
}

int WumpScene::quantiseState(float value, int current)
{
    auto midpoint = [](int k)
    { return (float) (stateValues[(size_t) k - 1] + stateValues[(size_t) k]) * 0.5f; };

    int i = 0;
    for (int k = 1; k <= 5; ++k)
    {
        if (value >= midpoint(k))
            i = k;
        else
            break;
    }
    if (current < i && value < midpoint(i) + 1.5f)
        return std::max(current, i - 1);
    if (i < current && value > midpoint(i + 1) - 1.5f)
        return std::min(i + 1, current);
    return i;
}

float WumpScene::smoothTowards(float a, float b, float dt, float tau)
{
    const float r = a + (1.0f - std::exp(-dt / tau)) * (b - a);
    return std::abs(r - b) <= 0.001f ? b : r;
}

float WumpScene::stateLayoutValue(const std::array<float, 6>& perState) const
{
    const float target = perState[(size_t) juce::jlimit(0, 5, toState)];
    if (fading())
    {
        const float start = perState[(size_t) juce::jlimit(0, 5, fromState)];
        return start + (target - start) * fade;
    }
    return target;
}

float WumpScene::hoseFactor() const
{
    float hose = hoseFactors[(size_t) juce::jlimit(0, 5, toState)];
    if (fade < 1.0f)
    {
        const float start = hoseFactors[(size_t) juce::jlimit(0, 5, fromState)];
        hose = start + (hose - start) * fade;
    }
    return hose;
}

juce::AffineTransform WumpScene::bounceOffset() const
{
    if (bounceShown > 0.0f)
        return juce::AffineTransform::translation(0.0f, 1.6f * bounceShown);
    return {};
}

juce::AffineTransform WumpScene::squash() const
{
    return juce::AffineTransform::scale(1.0f, squashFactor(), 0.0f, layout.floorY);
}

juce::AffineTransform WumpScene::micTransform(int side, float wobble) const
{
    const float sign = side == 0 ? -1.0f : 1.0f;
    const float degrees = (stateLayoutValue(layout.micLean) + 0.9f * wobble) * sign;
    const auto foot = side == 0 ? layout.micFootL : layout.micFootR;
    return juce::AffineTransform::rotation(juce::degreesToRadians(degrees), foot.x, foot.y)
        .translated(0.0f, stateLayoutValue(layout.micSink))
        .followedBy(bounceOffset());
}

juce::AffineTransform WumpScene::legTransform(float lift) const
{
    const auto hip = layout.hip;
    const auto amount = layout.legLift;
    return juce::AffineTransform::rotation(juce::degreesToRadians(lift * amount.x), hip.x, hip.y)
        .translated(0.0f, -lift * amount.y)
        .followedBy(bounceOffset());
}

juce::AffineTransform WumpScene::rippleTransform(float progress) const
{
    const float r = juce::jlimit(0.0f, 1.0f, progress) * 0.45f + 0.75f;
    const auto centre = layout.kitCentre;
    return juce::AffineTransform::scale(r, 0.4f * r + 0.6f, centre.x, centre.y);
}

juce::AffineTransform WumpScene::sweatTransform(float progress) const
{
    const float a = juce::jlimit(0.0f, 1.0f, progress);
    const float s = 0.3f * a + 0.9f;
    const auto centre = layout.headCentre;
    return juce::AffineTransform::scale(s, s, centre.x, centre.y)
        .translated(0.0f, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)));
}

void WumpScene::repaintDesign(juce::Rectangle<float> r)
{
    dirty.push_back(r);
}

WumpScene::Hit WumpScene::detectHit(HitDetector& detector, float levelDb, double interval)
{
    Hit result;
    if (!newAudio || !active)
    {
        detector.envDb -= 60.0f * tickDt;
        if (!active)
            detector.envDb = detector.peakDb = -100.0f;
        return result;
    }
    detector.peakDb = std::max(detector.peakDb - 2.0f * tickDt, levelDb);
    if (levelDb > -50.0f && levelDb > detector.envDb + 4.0f && levelDb > detector.peakDb - 12.0f &&
        clock - detector.lastHitTime >= interval)
    {
        detector.lastHitTime = clock;
        result.hit = true;
        result.velocity = juce::jlimit(0.35f, 1.0f, 1.0f - (detector.peakDb - levelDb) / 12.0f);
        result.riseDb = levelDb - detector.envDb;
        result.strong = levelDb >= detector.peakDb - 1.5f;
    }
    detector.envDb = std::max(detector.envDb - 60.0f * tickDt, levelDb);
    return result;
}

void WumpScene::step(const Published& published, float dt)
{
    tickDt = dt;
    dirty.clear();
    fadeMoved = false;
    bool roomDirty = false;
    bool drummerDirty = false;

    // 1. Time and audio.
    clock += dt;
    parity = !parity;
    newAudio = published.newAudio;

    // 2. Levels.
    float low = -100.0f, mid = -100.0f, high = -100.0f, loudest = -100.0f;
    if (newAudio)
    {
        idleTicks = 0;
        grTaken = published.grPeakDb;
        low = bandDb(published.lowBandPeak);
        mid = bandDb(published.midBandPeak);
        high = bandDb(published.highBandPeak);
        loudest = std::max({low, mid, high});
    }
    else
    {
        idleTicks = std::min(idleTicks + 1, 1000);
        if (idleTicks > 10)
            grTaken = 0.0f;
    }

    // 3.
    if (loudest > -60.0f)
        lastLoudTime = clock;

    // 4. Activity.
    active = idleTicks <= 10 && clock - lastLoudTime <= 0.5;
    float grTarget = 0.0f;
    if (active)
    {
        activeTime += dt;
        grTarget = grTaken;
    }

    // 5. Displayed gain reduction.
    const float grBefore = grShown;
    grShown = std::max(grShown - 40.0f * dt, grTarget);
    if (grShown < 0.05f)
        grShown = 0.0f;
    lampLevel = 1.0f - std::exp(-std::max(grShown, 0.0f) / 6.0f);

    // 6. Hits.
    const Hit kick = detectHit(kickDetector, low, 0.09);
    Hit tom = detectHit(tomDetector, mid, 0.07);
    Hit cymbal = detectHit(cymbalDetector, high, 0.09);
    if (tom.hit && cymbal.hit)
    {
        if (cymbal.riseDb <= tom.riseDb)
            cymbal = Hit{};
        else
            tom = Hit{};
    }
    const bool anyHit = kick.hit || tom.hit || cymbal.hit;
    const bool strong = (kick.hit && kick.strong) || (tom.hit && tom.strong) || (cymbal.hit && cymbal.strong);
    float velocity = 0.0f;
    for (const Hit* h : std::array<const Hit*, 3>{&kick, &tom, &cymbal})
        if (h->hit)
            velocity = std::max(velocity, h->velocity);
    if (kick.hit)
        lastKickTime = clock;

    // 7. Dial.
    const float knobValue = published.knob;
    const float angle = needleFor(knobValue, layout.dialAngle);
    if (!(angle == needleAngle))
    {
        needleAngle = angle;
        repaintDesign(widen(layout.dial, 2.0f));
    }

    // 8. Castle state.
    heldState = quantiseState(knobValue, heldState);
    bool fadeStep = fade < 1.0f;
    if (!fadeStep && heldState != toState)
    {
        fromState = toState;
        toState = heldState;
        fade = 0.0f;
        fadeStep = true;
    }
    if (fadeStep)
    {
        fade = std::min(fade + 4.0f * dt, 1.0f);
        fadeMoved = true;
        roomDirty = true;
    }

    // 9. Arms.
    if (tom.hit || cymbal.hit)
    {
        armsTimer = 0.0f;
        lastHitWasCymbal = cymbal.hit;
    }
    else if (armsTimer < 0.17f)
    {
        armsTimer += dt;
    }
    int pose;
    if (armsTimer < 0.17f)
    {
        if (lastHitWasCymbal)
            pose = armsTimer < 0.11f ? 3 : 4;
        else
            pose = armsTimer < 0.11f ? 0 : 2;
    }
    else
    {
        pose = clock - lastLoudTime > 1.2 ? 5 : 1;
    }
    if (pose != armsPose)
    {
        armsPose = pose;
        drummerDirty = true;
    }

    // 10. Kick leg.
    const float sinceKick = (float) (clock - lastKickTime);
    const float liftTarget = (active && sinceKick >= 0.07f && clock - lastKickTime < 2.5) ? 1.0f : 0.0f;
    if (kick.hit)
        legLift = 0.0f;
    else
        legLift = smoothTowards(legLift, liftTarget, dt, 0.12f);
    if (followA(legLift, legLiftShown, 0.01f, parity || kick.hit))
        drummerDirty = true;

    // 11. Kick boom.
    if (kick.hit)
        kickBoom = 1.0f;
    else
        kickBoom *= decay(dt, 0.09f);
    if (kickBoom < 0.02f)
        kickBoom = 0.0f;
    if (followB(kickBoom, kickBoomShown, 0.02f))
        drummerDirty = true;

    // 12. Ripples.
    if (kick.hit)
        ripple = 0.0f;
    else if (ripple < 1.0f)
        ripple = std::min(ripple + dt / 0.6f, 1.0f);
    if (ripple != rippleShown && (parity || kick.hit || ripple == 1.0f))
    {
        const auto rect = layout.ripples;
        juce::Rectangle<float> region;
        if (rippleShown != 1.0f)
            region = rect.transformedBy(rippleTransform(rippleShown));
        rippleShown = ripple;
        region = unite(region, rect.transformedBy(rippleTransform(ripple)));
        repaintDesign(widen(region, 2.0f));
    }

    // 13. Tom bump.
    if (tom.hit)
        tomBump = tom.velocity;
    else
        tomBump *= decay(dt, 0.1f);
    if (tomBump < 0.05f)
        tomBump = 0.0f;
    if (followB(tomBump, tomBumpShown, 0.05f))
        drummerDirty = true;

    // 14. Flash.
    if (tom.hit)
        lastTomTime = clock;
    const double age = clock - lastTomTime;
    flash = age < 0.05 ? 1.0f : (float) std::max(1.0 - (age - 0.05) / 0.08, 0.0);
    if (followC(flash, flashShown, 0.05f))
        drummerDirty = true;

    // 15. Cymbal.
    if (cymbal.hit)
    {
        cymbalTime = 0.0;
        cymbalSway = cymbal.velocity;
    }
    else
    {
        cymbalSway *= decay(dt, 0.35f);
        cymbalTime += dt;
    }
    if (cymbalSway < 0.2f)
    {
        cymbalSway = 0.0f;
        cymbalFrame = 0;
    }
    else
    {
        const double phase = cymbalTime * 9.0;
        cymbalFrame = phase - std::floor(phase) < 0.5 ? 1 : 2;
    }
    if (cymbalFrame != cymbalFrameShown)
    {
        cymbalFrameShown = cymbalFrame;
        drummerDirty = true;
    }

    // 16. Bounce: the harder the compressor works, the more a hit bounces the castle.
    if (anyHit)
        bounce = std::max(bounce, (juce::jlimit(0.0f, 1.0f, grShown / 18.0f) * 0.7f + 0.3f) * velocity);
    else
        bounce *= decay(dt, 0.15f);
    if (bounce < 0.03f)
        bounce = 0.0f;
    if (followD(bounce, bounceShown, 0.02f, parity || anyHit))
        roomDirty = true;

    // 17. Microphone wobble: a 3 Hz spring, damping ratio 0.25, stepped semi-implicitly.
    if (anyHit)
        micVelocity += 6.0f * velocity;
    {
        float x = micAngle;
        float v = micVelocity;
        v = v + (-355.30576f * x - 9.424778f * v) * dt;
        x = x + v * dt;
        if (std::abs(x) < 0.01f && std::abs(v) < 0.05f)
            x = v = 0.0f;
        micAngle = x;
        micVelocity = v;
    }

    // 18. Microphone shake.
    if (strong)
        micShake = 1.0f;
    else
        micShake *= decay(dt, 0.15f);
    if (micShake < 0.03f)
        micShake = 0.0f;
    const bool micMoved = (parity || anyHit) && (std::abs(micAngle - micAngleShown) > 0.02f ||
                                                 std::abs(micShake - micShakeShown) > 0.03f);
    if (micMoved || (micAngle == 0.0f && micAngleShown != 0.0f) ||
        (micShake == 0.0f && micShakeShown != 0.0f))
    {
        auto regionAt = [&](float wobble)
        {
            return unite(layout.micL.transformedBy(micTransform(0, wobble)),
                         layout.micR.transformedBy(micTransform(1, wobble)));
        };
        auto region = regionAt(micAngleShown);
        micAngleShown = micAngle;
        micShakeShown = micShake;
        region = unite(region, regionAt(micAngle));
        repaintDesign(widen(region, 3.0f));
    }

    // 19. Sweat.
    const float sweatInterval =
        knobValue < 20.0f ? 1.0e6f : 3.0f - (juce::jlimit(35.0f, 100.0f, knobValue) - 35.0f) * 2.1f / 65.0f;
    if (strong && clock - lastSweatTime >= (double) sweatInterval)
    {
        lastSweatTime = clock;
        sweat = 0.0f;
    }
    if (sweat < 1.0f)
        sweat = std::min(sweat + 2.0f * dt, 1.0f);
    if (sweat != sweatShown)
    {
        const auto rect = layout.sweat;
        juce::Rectangle<float> region;
        if (sweatShown != 1.0f)
            region = rect.transformedBy(sweatTransform(sweatShown));
        sweatShown = sweat;
        region = unite(region, rect.transformedBy(sweatTransform(sweat)));
        repaintDesign(widen(region, 2.0f).transformedBy(bounceOffset()));
        drummerDirty = true;
    }

    // 20. Wince: only at the panel's state, at most once per 1.2 s.
    bool winceNow = false;
    if (toState == 2 && fade >= 1.0f)
    {
        if (strong && clock - (winceUntil - 0.14) >= 1.2)
            winceUntil = clock + 0.14;
        winceNow = winceUntil > clock;
    }

    // 21. Blink.
    const bool blinkAllowed = active && fade >= 1.0f && layout.blinkOK[(size_t) juce::jlimit(0, 5, toState)];
    if (active && activeTime >= nextBlinkAt)
    {
        blinkUntil = clock + 0.13;
        nextBlinkAt = activeTime + 2.5 + 4.0 * (double) random.nextFloat();
    }
    const bool blinkNow = blinkAllowed && blinkUntil > clock;
    if (winceNow != wince || blinkNow != blink)
    {
        wince = winceNow;
        blink = blinkNow;
        drummerDirty = true;
    }

    // 22. Lamp glow.
    lampGlow = 1.0f - std::exp(-std::max(grShown, 0.0f) / 6.0f);
    if (lampGlow < 0.004f)
        lampGlow = 0.0f;
    if (followB(lampGlow, lampGlowShown, 0.01f))
        repaintDesign(widen(layout.lampLit, 1.0f));

    // 23. Blower: the castle is blown up again while the gain reduction falls back.
    const float rate = (grBefore - grShown) / std::max(dt, 0.001f);
    const float blowerTarget =
        active ? juce::jlimit(0.0f, 1.0f, (std::max(rate, 0.0f) - 25.0f) / 55.0f) : 0.0f;
    const float blowerTau = blowerTarget > blower ? 0.05f : 0.3f;
    blower = blower + (1.0f - std::exp(-dt / blowerTau)) * (blowerTarget - blower);
    if (std::abs(blower - blowerTarget) <= 0.001f)
        blower = blowerTarget;
    if (blower < 0.02f && blowerTarget == 0.0f)
        blower = 0.0f;
    if (followD(blower, blowerShown, 0.03f, parity))
        repaintDesign(widen(unite(layout.hose, layout.puff), 1.0f));

    // 24. Repaint.
    if (roomDirty)
    {
        repaintDesign(layout.room);
    }
    else if (drummerDirty)
    {
        auto region = unite(layout.clown, layout.kitArea);
        if (toState >= 3 || fromState >= 3)
            region = unite(unite(region, layout.lips[0]), unite(layout.lips[1], layout.lips[2]));
        region = unite(region, region.transformedBy(bounceOffset()));
        repaintDesign(widen(region, 2.0f));
    }
}
