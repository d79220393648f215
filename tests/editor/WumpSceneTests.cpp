// The scene's motion driven directly, with no editor and no display: the values a processor would
// publish go in, and the poses, the castle's state and the regions to repaint come out.

#include "editor/Easing.h"
#include "editor/WumpArtSource.h"
#include "editor/WumpScene.h"
#include "kw/art/ArtStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// The scene's private state, read by the tests.
struct WumpSceneProbe
{
    // The numbers follow the Band enum below, so a Band can be passed straight in; anything other
    // than 0 or 1 gives the cymbal detector.
    static const DrumHits::HitDetector& detector(const WumpScene& s, int band)
    {
        return band == 0 ? s.hits.kickDetector : band == 1 ? s.hits.tomDetector : s.hits.cymbalDetector;
    }
    static double clock(const WumpScene& s) { return s.clock; }
    // Time that advances while the scene is active, kept apart from the clock. The blink test
    // measures in it because blinks are spaced in active time.
    static double activeTime(const WumpScene& s) { return s.activeTime; }
    // This and the probes below that read value see the moving quantity itself, not its shown
    // copy, which follows it once a threshold is passed and a repaint is allowed. Reading shown
    // would make the timing checks depend on repainting.
    static float sweat(const WumpScene& s) { return s.drummer.sweat.value; }
    static float legLift(const WumpScene& s) { return s.drummer.legLift.value; }
    static float kickBoom(const WumpScene& s) { return s.drummer.kickBoom.value; }
    static float tomBump(const WumpScene& s) { return s.drummer.tomBump.value; }
    static float cymbalSway(const WumpScene& s) { return s.drummer.cymbalSway; }
    static Drummer::CymbalFrame cymbalFrame(const WumpScene& s) { return s.drummer.cymbalFrame; }
    static float micShake(const WumpScene& s) { return s.microphones.shake.value; }
    static float lampGlow(const WumpScene& s) { return s.blower.lampGlow.value; }
    static float blower(const WumpScene& s) { return s.blower.activity.value; }
};

namespace
{
// A power of two, so that times add up exactly.
constexpr float dt = 1.0f / 128.0f;
// The exact level at which publish switches to a gain of 0, so the band carries no signal at all
// rather than a very faint one.
constexpr float silent = -100.0f;
// Above the activity floor of -60 dB, below the hit floor of -50 dB.
constexpr float murmur = -55.0f;

// The order must match the numbers that WumpSceneProbe::detector tests for, since the enum
// converts to its int argument.
enum Band
{
    kickBand,
    tomBand,
    cymbalBand
};

// The plug-in's own layout documents.
const kw::LayoutDocuments& documents()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the scenes built from it.
    static const auto store = std::make_unique<kw::ArtStore>(wumpArtSource());
    return store->documents;
}

// The scene as the editor drives it: one audio block's values before a tick, or none.
struct SceneRig
{
    // The default of 35 is state 2, the panel state. A test that changes knob before its first
    // tick therefore sees a move away from 35, not a scene that was built at the new value.
    explicit SceneRig(float knobValue = 35.0f) : knob(knobValue), scene(documents(), knobValue, 0x57756d70) {}

    // Replaces the whole of pending, so a second call before a tick discards the first, and fields
    // set by hand must be set after it. Band levels come in as dB and are stored as linear gain,
    // -20 dB as 0.1; the gain reduction stays in dB.
    void publish(float lowDb, float midDb, float highDb, float grDb = 0.0f)
    {
        // The formula alone would give 0.00001 at -100 dB, so silence is mapped to exactly 0.
        auto gain = [](float db) { return db <= -100.0f ? 0.0f : std::pow(10.0f, db / 20.0f); };
        // The values fill Published by position, so this list depends on the order in which its
        // fields are declared. The leading true marks that a block arrived.
        pending = {true, grDb, gain(lowDb), gain(midDb), gain(highDb), knob};
    }

    // Advances the scene by the given number of seconds, using the block set by publish, or none
    // if nothing was published since the last tick.
    void tick(float step)
    {
        // Copied again here so that a change to knob reaches the scene on idle ticks too, when
        // publish has not filled it in.
        pending.knob = knob;
        scene.step(pending, step);
        // One block feeds one tick. Without this reset the same block would count again on the
        // next tick and no tick would ever be idle.
        pending = {};
        // Regions pile up over many ticks until a test clears repaints, so a test about one
        // stretch of time must clear it first.
        repaints.insert(repaints.end(), scene.regions().begin(), scene.regions().end());
    }

    // Gives tests the scene's public members as rig->member; private state goes through the probe
    // with rig.scene.
    WumpScene* operator->() { return &scene; }

    float knob;
    WumpScene scene;
    WumpScene::Published pending;
    std::vector<juce::Rectangle<float>> repaints;
};

// Gives one band the level and the other two the rest level. The default rest, murmur, keeps the
// scene active without causing hits; silent leaves the other bands without any signal.
void publishBand(SceneRig& rig, Band band, float db, float rest = murmur)
{
    rig.publish(band == kickBand ? db : rest, band == tomBand ? db : rest, band == cymbalBand ? db : rest);
}

using Probe = WumpSceneProbe;
using Pose = Drummer::ArmsPose;
using Frame = Drummer::CymbalFrame;
} // namespace

// Failures name the pose and the frame.
void PrintTo(Drummer::ArmsPose pose, std::ostream* os)
{
    // Indexed by the enumerator's value, so the names must stand in the order of the enum.
    const char* const names[] = {"hit", "tomUp", "tomMid", "cymbalHit", "cymbalMid", "silence"};
    *os << names[(int) pose];
}

// GoogleTest finds PrintTo through the namespace of the printed type, so both overloads stand
// outside the unnamed namespace; inside it they would be passed over and failures would show raw
// values.
void PrintTo(Drummer::CymbalFrame frame, std::ostream* os)
{
    const char* const names[] = {"level", "tippedLeft", "tippedRight"};
    *os << names[(int) frame];
}

// The margin is inclusive on both sides: around the midpoint 10, state 0 gives way at 11.5 and
// state 1 at 8.5. On a jump the last midpoint crossed still needs its margin, so 43 from state 0
// stops at 2, because state 3 needs 42.5 + 1.5 = 44.
TEST(WumpScene, QuantiseHoldsEachStateUntilOneAndAHalfPastTheMidpoint)
{
    struct Case
    {
        float value;
        int current;
        int expected;
    };
    const Case cases[] = {
        // Around every midpoint (10, 27.5, 42.5, 62.5, 87.5), from below and from above.
        {9.9f, 0, 0},
        {10.0f, 0, 0},
        {11.4f, 0, 0},
        {11.5f, 0, 1},
        {8.6f, 1, 1},
        {8.5f, 1, 0},
        {28.9f, 1, 1},
        {29.0f, 1, 2},
        {26.1f, 2, 2},
        {26.0f, 2, 1},
        {42.5f, 2, 2},
        {43.9f, 2, 2},
        {44.0f, 2, 3},
        {41.5f, 3, 3},
        {41.0f, 3, 2},
        {63.9f, 3, 3},
        {64.0f, 3, 4},
        {61.1f, 4, 4},
        {61.0f, 4, 3},
        {88.9f, 4, 4},
        {89.0f, 4, 5},
        {86.1f, 5, 5},
        {86.0f, 5, 4},
        // Values well inside a state need no history.
        {0.0f, 3, 0},
        {35.0f, 5, 2},
        {100.0f, 0, 5},
        {50.0f, 0, 3},
        // Jumps over several states stop one short while within the margin.
        {43.0f, 0, 2},
        {44.0f, 0, 3},
        {100.0f, 0, 5},
        {88.0f, 0, 4},
        {9.0f, 5, 1},
        {8.0f, 5, 0},
        {0.0f, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Castle::quantiseState(c.value, c.current), c.expected)
            << "value " << c.value << " from state " << c.current;
}

TEST(WumpScene, SmoothingApproachesOnePoleAndSnapsNearTheTarget)
{
    // A step as long as the time constant covers 1 - 1/e of the way, about 0.632.
    EXPECT_NEAR(easing::smoothTowards(0.0f, 1.0f, 0.12f, 0.12f), 1.0f - std::exp(-1.0f), 1e-6);
    // These two lines bracket the snap distance. After the step a gap of 0.001 would shrink to
    // about 0.00092 and must close completely, while a gap of 0.002 shrinks to about 0.00184 and
    // must stay open. Closing exactly is what lets a scene at rest stop repainting.
    EXPECT_EQ(easing::smoothTowards(0.999f, 1.0f, 0.01f, 0.12f), 1.0f);
    EXPECT_LT(easing::smoothTowards(0.998f, 1.0f, 0.01f, 0.12f), 1.0f);
    EXPECT_EQ(easing::smoothTowards(0.5f, 0.5f, 0.01f, 0.12f), 0.5f);
}

// The needle turns 2.2 degrees per knob unit away from 35: (0 - 35) * 2.2 = -77 and (100 - 35) *
// 2.2 = 143.
TEST(WumpScene, NeedleTurnsWithTheKnobAndRepaintsOnlyTheDial)
{
    struct Case
    {
        float knob;
        float turn;
    };
    for (const auto c : {Case{35.0f, 0.0f}, Case{0.0f, -77.0f}, Case{100.0f, 143.0f}})
    {
        // Built at 35 and moved before the first tick, so the tick has a change to show, except in
        // the case that stays at 35.
        SceneRig rig;
        rig.knob = c.knob;
        rig.tick(1.0f / 60.0f);
        // Measured from the layout's dial angle, which is where the needle stands at 35, so the
        // test holds for any art.
        EXPECT_NEAR(rig->blower.needleAngle - rig->layout.dialAngle, c.turn, 1e-3f) << "knob " << c.knob;
        // The dial [13, 329, 46, 46] widened by 2 units.
        const juce::Rectangle<float> dialRegion(11.0f, 327.0f, 50.0f, 50.0f);
        const bool repainted =
            std::find(rig.repaints.begin(), rig.repaints.end(), dialRegion) != rig.repaints.end();
        // Looks for this exact rectangle among the regions; at 35 the needle has not moved and the
        // dial must be left out.
        EXPECT_EQ(repainted, c.knob != 35.0f) << "knob " << c.knob;
    }
}

// Ticks can fall between audio blocks, so a missing block must not make the reading flicker. The
// value is held for ten idle ticks and then falls at 40 dB per second.
TEST(WumpScene, TenIdleTicksKeepTheGainReductionAndTheEleventhDropsIt)
{
    SceneRig rig;
    rig.publish(-10.0f, -10.0f, -10.0f, 12.0f);
    rig.tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(rig->grShown(), 12.0f);
    for (int i = 1; i <= 10; ++i)
    {
        rig.tick(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(rig->grShown(), 12.0f) << "idle tick " << i;
    }
    rig.tick(1.0f / 60.0f);
    // One tick of the fall: 40 / 60 is about 0.667 dB, leaving 11.333 dB.
    EXPECT_NEAR(rig->grShown(), 12.0f - 40.0f / 60.0f, 1e-4f);
    for (int i = 0; i < 6; ++i)
        rig.tick(1.0f / 60.0f);
    // The eleventh idle tick and the six after it make seven steps down, from 12 to about 7.333
    // dB. The looser tolerance allows for rounding added up over the steps.
    EXPECT_NEAR(rig->grShown(), 12.0f - 7.0f * 40.0f / 60.0f, 1e-3f);
    // The lamp glows with the shown value.
    EXPECT_FLOAT_EQ(rig->blower.lampLevel, 1.0f - std::exp(-rig->grShown() / 6.0f));
}

// Velocity is 1 - d / 12 for an onset d dB below the held peak, kept between 0.35 and 1, so 6 dB
// below gives 0.5. Beyond 12 dB there is no hit. A strong hit lies within 1.5 dB of the peak,
// which the cases at 1.4 and 1.6 bracket.
TEST(WumpScene, HitVelocityAndStrengthDependOnTheDistanceToTheHeldPeak)
{
    struct Case
    {
        float belowPeak; // dB relative to the held peak at the time of the second onset
        bool hit;
        float velocity;
        bool strong;
    };
    const Case cases[] = {
        {-3.0f, true, 1.0f, true}, // a new maximum
        {0.0f, true, 1.0f, true},  // at the peak
        {1.4f, true, 1.0f - 1.4f / 12.0f, true},
        {1.6f, true, 1.0f - 1.6f / 12.0f, false},
        {6.0f, true, 0.5f, false},
        {11.0f, true, 0.35f, false}, // 1 - 11/12 is raised to the floor
        {12.01f, false, 0.0f, false},
        {14.0f, false, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SceneRig rig;
        publishBand(rig, tomBand, -10.0f);
        rig.tick(dt);
        ASSERT_FLOAT_EQ(Probe::tomBump(rig.scene), 1.0f);
        // Forty ticks, 0.3125 s, outlast the tom's 0.07 s interval and let the bump and the shake
        // of the first hit die down. At -45 dB the band is far more than 12 dB under the held
        // peak, so these blocks cause no hit, and they give the next level something to rise from.
        for (int i = 0; i < 40; ++i)
        {
            publishBand(rig, tomBand, -45.0f);
            rig.tick(dt);
        }
        const float bumpBefore = Probe::tomBump(rig.scene);
        // The held peak sinks by 2 dB per second, and the coming tick lowers it once more before
        // comparing. Taking off that 2 * dt, about 0.016 dB, keeps the cases close to the 12 dB
        // edge on their intended side.
        const float peak = Probe::detector(rig.scene, tomBand).peakDb - 2.0f * dt;
        publishBand(rig, tomBand, peak - c.belowPeak);
        rig.tick(dt);
        if (c.hit)
        {
            EXPECT_NEAR(Probe::tomBump(rig.scene), c.velocity, 2e-4f) << c.belowPeak << " dB below";
            // The shake is exactly 1 just on the tick of a strong hit and decays afterwards, so
            // equality tells a new strong hit from what remains of the first.
            EXPECT_EQ(Probe::micShake(rig.scene) == 1.0f, c.strong) << c.belowPeak << " dB below";
        }
        else
        {
            // With no hit the bump goes on decaying, so it must not be above its value before the
            // tick.
            EXPECT_LE(Probe::tomBump(rig.scene), bumpBefore) << c.belowPeak << " dB below";
            EXPECT_LT(Probe::micShake(rig.scene), 1.0f);
        }
    }
}

// The tick counts straddle each interval: 11 ticks are 0.086 s and 12 are 0.094 s, around 0.09 s;
// 8 ticks are 0.0625 s and 9 are 0.0703 s, around 0.07 s.
TEST(WumpScene, EachBandWaitsItsIntervalBetweenHits)
{
    struct Case
    {
        Band band;
        int ticks; // between the two onsets, at 1/128 s
        bool secondHits;
    };
    const Case cases[] = {
        {kickBand, 6, false},    {kickBand, 11, false},  {kickBand, 12, true}, // 0.09 s
        {tomBand, 8, false},     {tomBand, 9, true},                           // 0.07 s
        {cymbalBand, 11, false}, {cymbalBand, 12, true},                       // 0.09 s
    };
    for (const auto& c : cases)
    {
        SceneRig rig(50.0f);
        publishBand(rig, c.band, -10.0f, silent);
        rig.tick(dt);
        // Starts at 1 so that the second onset lands exactly c.ticks ticks after the first. The
        // drop to -40 dB between them makes the second a fresh rise.
        for (int i = 1; i < c.ticks; ++i)
        {
            publishBand(rig, c.band, -40.0f, silent);
            rig.tick(dt);
        }
        // Louder than the first onset, so its strength cannot be the reason for a refusal; the
        // interval alone decides.
        publishBand(rig, c.band, -6.0f, silent);
        rig.tick(dt);
        float value = 0.0f;
        // Each band is read through its own response, which is exactly 1 on the tick of a
        // full-velocity hit and has moved off 1 by the later ticks tried here.
        switch (c.band)
        {
        case kickBand:
            value = Probe::kickBoom(rig.scene);
            break;
        case tomBand:
            value = Probe::tomBump(rig.scene);
            break;
        case cymbalBand:
            value = Probe::cymbalSway(rig.scene);
            break;
        }
        EXPECT_EQ(value == 1.0f, c.secondHits) << "band " << c.band << " after " << c.ticks << " ticks";
    }
}

// Both bands rise from silence to the same level. The cymbal staying level shows that its hit is
// dropped, not just hidden behind the tom's arms.
TEST(WumpScene, TomWinsATieWithTheCymbalAndTheArmsFollowTheirTimeline)
{
    SceneRig rig;
    rig.publish(silent, -10.0f, -10.0f);
    rig.tick(dt);
    EXPECT_EQ(rig->drummer.armsPose, Pose::hit);
    EXPECT_EQ(Probe::cymbalFrame(rig.scene), Frame::level);
    EXPECT_GT(Probe::tomBump(rig.scene), 0.0f);

    // With steps of 1/128 s the arms hold the hit up to k = 14 (0.109 s), show the middle pose
    // from 15 to 21 and are up from 22. The -40 dB blocks keep the scene active but lie too far
    // under the peak to hit again.
    for (int k = 1; k <= 30; ++k)
    {
        rig.publish(silent, -40.0f, silent);
        rig.tick(dt);
        const float since = (float) k * dt;
        const auto expected = since < 0.11f ? Pose::hit : since < 0.17f ? Pose::tomMid : Pose::tomUp;
        ASSERT_EQ(rig->drummer.armsPose, expected) << since << " s after the hit";
    }

    // Nothing above -60 dB: the arms come to rest 1.2 s after the last loud block.
    const double lastLoud = Probe::clock(rig.scene);
    // Stops at 1.19 s because the body ticks once more before checking: the last check falls at
    // 153 / 128 = 1.195 s, still short of 1.2 s.
    while (Probe::clock(rig.scene) - lastLoud < 1.19)
    {
        rig.publish(silent, silent, silent);
        rig.tick(dt);
        ASSERT_EQ(rig->drummer.armsPose, Pose::tomUp);
    }
    // Four more ticks reach 157 / 128 = 1.227 s, past the 1.2 s limit.
    for (int i = 0; i < 4; ++i)
    {
        rig.publish(silent, silent, silent);
        rig.tick(dt);
    }
    EXPECT_EQ(rig->drummer.armsPose, Pose::silence);
}

// The arms can serve one drum at a time. Here the cymbal rises 10 dB higher than the tom, so the
// tom's hit is dropped and its bump stays at 0.
TEST(WumpScene, CymbalWithTheLargerRiseWinsAndSwingsForAboutHalfASecond)
{
    SceneRig rig;
    rig.publish(silent, -20.0f, -10.0f);
    rig.tick(dt);
    EXPECT_EQ(rig->drummer.armsPose, Pose::cymbalHit);
    EXPECT_EQ(Probe::tomBump(rig.scene), 0.0f);
    EXPECT_EQ(Probe::cymbalFrame(rig.scene), Frame::tippedLeft);

    // Starts at 1 because the tick of the hit, checked above, already showed a tipped frame.
    int swinging = 1;
    bool sawRight = false;
    for (int k = 1; k < 200; ++k)
    {
        rig.publish(silent, silent, -40.0f);
        rig.tick(dt);
        const float since = (float) k * dt;
        if (since >= 0.11f && since < 0.17f)
        {
            EXPECT_EQ(rig->drummer.armsPose, Pose::cymbalMid) << since;
        }
        // Counts both tilts. The swing should last 0.35 * ln 5 = 0.563 s, and with a tolerance of
        // two ticks it cannot linger at level on its way from one side to the other.
        if (Probe::cymbalFrame(rig.scene) != Frame::level)
            ++swinging;
        sawRight = sawRight || Probe::cymbalFrame(rig.scene) == Frame::tippedRight;
    }
    // Until e^(-t / 0.35) falls below 0.2: 0.563 s.
    EXPECT_NEAR((float) swinging * dt, 0.35f * std::log(5.0f), 2.0f * dt);
    // The count alone would also pass for a cymbal that leaned left throughout.
    EXPECT_TRUE(sawRight);
}

// The shortest gap between drops shrinks evenly from 3 s at knob 35 to 0.9 s at 100, so 67.5, half
// way, gives 1.95 s. At 10 no drop starts however hard the kick is played.
TEST(WumpScene, SweatDropsStartNoMoreOftenThanTheKnobAllows)
{
    struct Case
    {
        float knob;
        double interval; // 0: never
    };
    for (const auto c : {Case{10.0f, 0.0}, Case{35.0f, 3.0}, Case{67.5f, 1.95}, Case{100.0f, 0.9}})
    {
        SceneRig rig(c.knob);
        std::vector<double> starts;
        float before = Probe::sweat(rig.scene);
        for (int k = 0; k < 128 * 8; ++k)
        {
            // A strong kick every 16 ticks (0.125 s).
            publishBand(rig, kickBand, k % 16 == 0 ? -10.0f : -40.0f, silent);
            rig.tick(dt);
            const float now = Probe::sweat(rig.scene);
            // A drop's value rises as it runs, so a fall means that a new one has begun.
            if (now < before)
                starts.push_back(Probe::clock(rig.scene));
            before = now;
        }
        if (c.interval == 0.0)
        {
            EXPECT_TRUE(starts.empty()) << "knob " << c.knob;
            continue;
        }
        ASSERT_GE(starts.size(), 2u) << "knob " << c.knob;
        // The first strong kick starts a drop at once, with no interval to wait out beforehand.
        EXPECT_NEAR(starts.front(), dt, 1e-9);
        for (size_t i = 1; i < starts.size(); ++i)
        {
            EXPECT_GE(starts[i] - starts[i - 1], c.interval - 1e-6) << "knob " << c.knob;
            // A drop needs a kick to start it, and kicks come every 0.125 s, so it may be late by
            // up to that much: after 1.95 s the next kick is at 2.0 s.
            EXPECT_LT(starts[i] - starts[i - 1], c.interval + 0.125 + 1e-6) << "knob " << c.knob;
        }
    }
}

// Knob 35 is the panel state and 50 the state above it; the same kicks must give no wince there.
TEST(WumpScene, WinceShowsOnlyAtThePanelStateBrieflyAndRarely)
{
    for (const float knob : {35.0f, 50.0f})
    {
        SceneRig rig(knob);
        std::vector<double> onsets;
        std::vector<int> durations;
        bool before = false;
        // 4.5 s. Kicks fall on multiples of 0.125 s, so the 1.2 s limit rounds up to 1.25 s and
        // winces begin 0, 1.25, 2.5 and 3.75 s after the first. The fifth would come at 5 s, and
        // the fourth has time to finish.
        for (int k = 0; k < 128 * 9 / 2; ++k)
        {
            publishBand(rig, kickBand, k % 16 == 0 ? -10.0f : -40.0f, silent);
            rig.tick(dt);
            const bool now = rig->drummer.wince;
            if (now && !before)
            {
                onsets.push_back(Probe::clock(rig.scene));
                durations.push_back(0);
            }
            // The list cannot be empty here, since the first tick of a wince has just pushed its
            // entry.
            if (now)
                ++durations.back();
            before = now;
        }
        if (knob != 35.0f)
        {
            EXPECT_TRUE(onsets.empty());
            continue;
        }
        // Strong hits every 0.125 s; a wince at most every 1.2 s, each 0.14 s long (18 ticks).
        ASSERT_EQ(onsets.size(), 4u);
        for (size_t i = 1; i < onsets.size(); ++i)
            EXPECT_NEAR(onsets[i] - onsets[i - 1], 1.25, 1e-6);
        // 0.14 s is 17.92 ticks, so the wince is still shown on the eighteenth.
        for (size_t i = 0; i < durations.size(); ++i)
            EXPECT_EQ(durations[i], 18) << "wince at " << onsets[i] << " s";
    }
}

// The murmur is loud enough to keep the scene active and too soft for hits, so blinks are seen on
// their own. The last case has permission but no audio, and must stay without a blink.
TEST(WumpScene, BlinksNeedAnActiveSceneAndTheStatesPermission)
{
    struct Case
    {
        float knob;
        bool audio;
        bool blinks;
    };
    for (const auto c : {Case{35.0f, true, true}, Case{50.0f, true, false}, Case{35.0f, false, false}})
    {
        SceneRig rig(c.knob);
        std::vector<double> onsets; // in active time
        bool before = false;
        // 20 s leave room for three blinks even at the longest spacing: 3 + 6.5 + 6.5 = 16 s.
        for (int k = 0; k < 64 * 20; ++k)
        {
            if (c.audio)
                rig.publish(murmur, murmur, murmur);
            rig.tick(1.0f / 64.0f);
            const bool now = rig->drummer.blink;
            if (now && !before)
                onsets.push_back(Probe::activeTime(rig.scene));
            before = now;
        }
        if (!c.blinks)
        {
            EXPECT_TRUE(onsets.empty()) << "knob " << c.knob;
            continue;
        }
        ASSERT_GE(onsets.size(), 3u);
        EXPECT_NEAR(onsets.front(), 3.0, 1.0 / 64.0);
        for (size_t i = 1; i < onsets.size(); ++i)
        {
            EXPECT_GE(onsets[i] - onsets[i - 1], 2.5 - 1e-6);
            // The spacing varies between 2.5 and 6.5 s; a blink shows on the first tick at or
            // after its time, hence the extra tick.
            EXPECT_LE(onsets[i] - onsets[i - 1], 6.5 + 1.0 / 64.0);
        }
    }
}

TEST(WumpScene, KickLegDropsOnTheHitAndRisesAfterSeventyMilliseconds)
{
    SceneRig rig;
    for (int k = 0; k < 64; ++k)
    {
        publishBand(rig, kickBand, murmur, silent);
        rig.tick(dt);
    }
    // No kick yet: the lift rests at 0.
    EXPECT_EQ(Probe::legLift(rig.scene), 0.0f);
    publishBand(rig, kickBand, -6.0f, silent);
    rig.tick(dt);
    EXPECT_EQ(Probe::legLift(rig.scene), 0.0f);
    // k = 8 is 0.0625 s and must still show 0; k = 9 is 0.0703 s, where the leg may start to rise,
    // so after ten ticks the lift must be above 0.
    for (int k = 1; k <= 10; ++k)
    {
        publishBand(rig, kickBand, murmur, silent);
        rig.tick(dt);
        if ((float) k * dt < 0.07f)
        {
            EXPECT_EQ(Probe::legLift(rig.scene), 0.0f) << k;
        }
    }
    EXPECT_GT(Probe::legLift(rig.scene), 0.0f);
}

// Checks that the eased values land exactly on their rest. One that only crept towards it would go
// on asking for repaints in an idle editor.
TEST(WumpScene, AQuietSceneStopsRepainting)
{
    SceneRig rig(75.0f);
    for (int k = 0; k < 60; ++k)
    {
        publishBand(rig, k % 2 == 0 ? kickBand : cymbalBand, k % 8 == 0 ? -6.0f : -40.0f, silent);
        // Set after publishBand, which replaces pending and passes no gain reduction.
        rig.pending.grPeakDb = 15.0f;
        rig.tick(1.0f / 60.0f);
    }
    EXPECT_FALSE(rig.repaints.empty());
    // Four seconds for the motions to settle. The gain reduction alone needs ten held ticks and
    // then 15 / 40 = 0.375 s to fall to 0.
    for (int k = 0; k < 240; ++k)
        rig.tick(1.0f / 60.0f);
    rig.repaints.clear();
    for (int k = 0; k < 60; ++k)
        rig.tick(1.0f / 60.0f);
    EXPECT_TRUE(rig.repaints.empty());
    EXPECT_EQ(Probe::lampGlow(rig.scene), 0.0f);
    EXPECT_EQ(Probe::blower(rig.scene), 0.0f);
}

// A value drives a repaint only when its shown copy moves, so small moves are held back. Reaching
// a rest is exempt from both the threshold and the wait, or the picture would stay slightly off
// once motion ends.
TEST(ShownValue, FollowsPastItsThresholdWhenItMayAndOntoItsRestAtOnce)
{
    using Rests = ShownValue::Rests;
    struct Case
    {
        float shown, value, threshold;
        Rests rests;
        bool mayRepaint;
        bool follows;
    };
    // The threshold cases use 0.25, 0.5 and 0.75, which floats hold exactly, so the distance
    // equals the threshold without rounding.
    const Case cases[] = {
        {0.5f, 0.53f, 0.02f, Rests::atZero, true, true},
        {0.5f, 0.53f, 0.02f, Rests::atZero, false, false}, // a big move waits for a tick that may repaint
        {0.5f, 0.51f, 0.02f, Rests::atZero, true, false},
        {0.5f, 0.47f, 0.02f, Rests::atZero, true, true},
        {0.5f, 0.75f, 0.25f, Rests::atZero, true, false}, // the threshold is a strict bound
        {0.5f, 0.25f, 0.25f, Rests::atZero, true, false},
        {0.01f, 0.0f, 0.02f, Rests::atZero, false, true}, // rest is shown at once, on any tick
        {0.0f, 0.0f, 0.02f, Rests::atZero, true, false},
        {0.995f, 1.0f, 0.02f, Rests::atZero, true, false}, // 1 is no rest of this value
        {0.995f, 1.0f, 0.02f, Rests::atZeroAndOne, false, true},
        {0.005f, 0.0f, 0.02f, Rests::atZeroAndOne, false, true},
        {0.999f, 1.0f, 0.0f, Rests::atOne, false, true},
        {0.001f, 0.0f, 0.0f, Rests::atOne, false, false}, // 0 is no rest of this value
        {0.4f, 0.40001f, 0.0f, Rests::atOne, true, true}, // no threshold: any move shows
        {0.4f, 0.4f, 0.0f, Rests::atOne, true, false},
    };
    for (const auto& c : cases)
    {
        ShownValue v(c.shown, c.threshold, c.rests);
        v.value = c.value;
        EXPECT_EQ(v.follow(c.mayRepaint), c.follows) << c.shown << " to " << c.value << ", threshold "
                                                     << c.threshold << ", may repaint " << c.mayRepaint;
        // Following takes over the whole value, not a step towards it; otherwise shown stays
        // untouched.
        EXPECT_EQ(v.shown, c.follows ? c.value : c.shown);
    }
}

TEST(SceneLayout, MissingKeysGiveTheirFallbacks)
{
    // Keys end in the knob value of a state: 0, 20, 35, 50, 75 and 100 are states 0 to 5. Entries
    // hold four numbers; a single value such as micLean50 is read from the first.
    const std::string document = R"({ "layout": {
        "head35": [1, 2, 3, 4], "head100": [5, 6, 7, 8], "lip75": [9, 10, 11, 12],
        "micLean50": [2.5, 0, 0, 0], "blinkOK20": [1, 0, 0, 0] } })";
    kw::LayoutDocuments documents;
    documents.addDocument(document.data(), (int) document.size());
    const SceneLayout layout(documents);

    // Without a "head" each state's head has a rectangle of its own, or none.
    EXPECT_EQ(layout.headOfState[2], juce::Rectangle<float>(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(layout.headOfState[5], juce::Rectangle<float>(5.0f, 6.0f, 7.0f, 8.0f));
    EXPECT_TRUE(layout.headOfState[0].isEmpty());
    EXPECT_TRUE(layout.room.isEmpty());
    // Lips belong to the states from 50 up.
    EXPECT_EQ(layout.lipOfState(4), juce::Rectangle<float>(9.0f, 10.0f, 11.0f, 12.0f));
    EXPECT_TRUE(layout.lipOfState(2).isEmpty());
    // State 3 may have a lip, but the document gives no lip50, so its rectangle is empty like that
    // of state 2, which has none by rule.
    EXPECT_TRUE(layout.lipOfState(3).isEmpty());
    // Per-state values by the state's knob value.
    EXPECT_EQ(layout.micLean[3], 2.5f);
    EXPECT_EQ(layout.micLean[2], 0.0f);
    EXPECT_TRUE(layout.blinkOK[1]);
    EXPECT_FALSE(layout.blinkOK[2]);
    // The value beside the dial has a place of its own.
    EXPECT_FALSE(layout.dialValue.isEmpty());

    // With a "head", every state draws into it.
    const std::string withHead = R"({ "layout": { "head": [20, 30, 40, 50], "head35": [1, 2, 3, 4] } })";
    // A second set of documents, so that nothing from the first can fill in for a key.
    kw::LayoutDocuments headed;
    headed.addDocument(withHead.data(), (int) withHead.size());
    const SceneLayout headedLayout(headed);
    // The shared head wins over head35 as well, so state 2 is no exception.
    for (const auto& r : headedLayout.headOfState)
        EXPECT_EQ(r, juce::Rectangle<float>(20.0f, 30.0f, 40.0f, 50.0f));
}
