/*
 * Steps the editor by hand with known levels and checks the numbers behind the drawing: hits, arm
 * poses, sweat, winces, blinks, the kick leg and the gain reduction. A test publishes band peaks
 * as one audio block, calls tick() with a fixed step and reads the outcome through
 * WumpEditorProbe. The rig has stopped the real timer, so time moves by those steps alone. A
 * publish has to come before the tick that should see it, and a tick without a new publish is an
 * idle one.
 */
#include "tests/editor/EditorRig.h"

#include <gtest/gtest.h>

#include <cmath>

using synthetic::Variant;

namespace
{
// A power of two, so that times add up exactly.
constexpr float dt = 1.0f / 128.0f;
// The rig turns -100 dB into a gain of exactly 0.
constexpr float silent = -100.0f;
// Above the activity floor of -60 dB, below the hit floor of -50 dB.
constexpr float murmur = -55.0f;

// The order is that of the arguments of publish(); the value also selects the detector read in the
// velocity test.
enum Band
{
    kickBand,
    tomBand,
    cymbalBand
};

// Puts db on one band and rest on the other two. The default rest keeps the scene active without
// causing hits there.
void publishBand(EditorRig& rig, Band band, float db, float rest = murmur)
{
    rig.publish(band == kickBand ? db : rest, band == tomBand ? db : rest, band == cymbalBand ? db : rest);
}
} // namespace

TEST(WumpEditorAnimation, TenIdleTicksKeepTheGainReductionAndTheEleventhDropsIt)
{
    EditorRig rig;
    rig.publish(-10.0f, -10.0f, -10.0f, 12.0f);
    rig.tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(WumpEditorProbe::grShown(*rig), 12.0f);
    for (int i = 1; i <= 10; ++i)
    {
        rig.tick(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(WumpEditorProbe::grShown(*rig), 12.0f) << "idle tick " << i;
    }
    // After ten held ticks the value falls by 40 dB per second, 0.667 dB a tick. Seven falling
    // ticks take 12 down to 7.33, which the lamp reads out as 7.
    rig.tick(1.0f / 60.0f);
    EXPECT_NEAR(WumpEditorProbe::grShown(*rig), 12.0f - 40.0f / 60.0f, 1e-4f);
    for (int i = 0; i < 6; ++i)
        rig.tick(1.0f / 60.0f);
    EXPECT_NEAR(WumpEditorProbe::grShown(*rig), 12.0f - 7.0f * 40.0f / 60.0f, 1e-3f);
    // The lamp's readout follows the shown value.
    EXPECT_EQ(WumpEditorProbe::lamp(*rig).getDescription(), "Gain reduction: 7 decibels");
}

// A first onset sets the held peak, a quiet stretch follows, and a second onset lands at a chosen
// distance from the peak. Velocity is 1 - distance / 12, kept between 0.35 and 1, so 6 dB below
// gives 0.5. A hit stops being strong somewhere between 1.4 and 1.6 dB, and past 12 dB there is no
// hit.
TEST(WumpEditorAnimation, HitVelocityAndStrengthDependOnTheDistanceToTheHeldPeak)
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
        EditorRig rig;
        publishBand(rig, tomBand, -10.0f);
        rig.tick(dt);
        ASSERT_FLOAT_EQ(WumpEditorProbe::tomBump(*rig), 1.0f);
        // 40 ticks are 0.3125 s, well past the tom's 0.07 s interval, so a missing second hit is
        // due to its distance. The filler at -45 dB lies far more than 12 dB below the peak and
        // causes no hit itself.
        for (int i = 0; i < 40; ++i)
        {
            publishBand(rig, tomBand, -45.0f);
            rig.tick(dt);
        }
        const float bumpBefore = WumpEditorProbe::tomBump(*rig);
        // The held peak sinks by 2 dB per second, and the next tick applies that before it
        // compares. Taking off one tick's share here makes belowPeak exact at the moment of the
        // decision.
        const float peak = WumpEditorProbe::detector(*rig, tomBand).peakDb - 2.0f * dt;
        publishBand(rig, tomBand, peak - c.belowPeak);
        rig.tick(dt);
        if (c.hit)
        {
            EXPECT_NEAR(WumpEditorProbe::tomBump(*rig), c.velocity, 2e-4f) << c.belowPeak << " dB below";
            // The shake left by an earlier hit has faded, so a value of exactly 1 means that this
            // hit started it anew.
            EXPECT_EQ(WumpEditorProbe::micShake(*rig) == 1.0f, c.strong) << c.belowPeak << " dB below";
        }
        else
        {
            EXPECT_LE(WumpEditorProbe::tomBump(*rig), bumpBefore) << c.belowPeak << " dB below";
            EXPECT_LT(WumpEditorProbe::micShake(*rig), 1.0f);
        }
    }
}

TEST(WumpEditorAnimation, EachBandWaitsItsIntervalBetweenHits)
{
    struct Case
    {
        Band band;
        int ticks; // between the two onsets, at 1/128 s
        bool secondHits;
    };
    // The tick counts bracket each interval: 0.09 * 128 = 11.52, so 11 is too early and 12 is
    // enough; 0.07 * 128 = 8.96, so 8 is too early and 9 is enough.
    const Case cases[] = {
        {kickBand, 6, false},    {kickBand, 11, false},  {kickBand, 12, true}, // 0.09 s
        {tomBand, 8, false},     {tomBand, 9, true},                           // 0.07 s
        {cymbalBand, 11, false}, {cymbalBand, 12, true},                       // 0.09 s
    };
    for (const auto& c : cases)
    {
        EditorRig rig(Variant::complete, 50.0f);
        publishBand(rig, c.band, -10.0f, silent);
        rig.tick(dt);
        for (int i = 1; i < c.ticks; ++i)
        {
            publishBand(rig, c.band, -40.0f, silent);
            rig.tick(dt);
        }
        // Louder than the first onset, thus a new maximum with velocity 1. The band's value is
        // then exactly 1 if the hit counted, and a faded remainder of the first hit if not.
        publishBand(rig, c.band, -6.0f, silent);
        rig.tick(dt);
        float value = 0.0f;
        switch (c.band)
        {
        case kickBand:
            value = WumpEditorProbe::kickBoom(*rig);
            break;
        case tomBand:
            value = WumpEditorProbe::tomBump(*rig);
            break;
        case cymbalBand:
            value = WumpEditorProbe::cymbalSway(*rig);
            break;
        }
        EXPECT_EQ(value == 1.0f, c.secondHits) << "band " << c.band << " after " << c.ticks << " ticks";
    }
}

TEST(WumpEditorAnimation, TomWinsATieWithTheCymbalAndTheArmsFollowTheirTimeline)
{
    EditorRig rig;
    // Both bands rise from silence to the same level in one block, so neither has the larger rise.
    rig.publish(silent, -10.0f, -10.0f);
    rig.tick(dt);
    EXPECT_EQ(WumpEditorProbe::armsPose(*rig), 0); // "armsHit"
    EXPECT_EQ(WumpEditorProbe::cymbalFrame(*rig), 0);
    EXPECT_GT(WumpEditorProbe::tomBump(*rig), 0.0f);

    // In ticks of 1/128 s, pose 0 lasts through k = 14 (0.109 s), pose 2 from 15 to 21 (0.164 s),
    // and pose 1 from 22 on.
    for (int k = 1; k <= 30; ++k)
    {
        rig.publish(silent, -40.0f, silent);
        rig.tick(dt);
        const float since = (float) k * dt;
        const int expected = since < 0.11f ? 0 : since < 0.17f ? 2 : 1;
        ASSERT_EQ(WumpEditorProbe::armsPose(*rig), expected) << since << " s after the hit";
    }

    // Nothing above -60 dB: the arms come to rest 1.2 s after the last loud block.
    const double lastLoud = WumpEditorProbe::clock(*rig);
    // The last pass ends 153 ticks after the loud block, at 1.195 s, just short of the limit. The
    // four ticks after the loop reach 1.227 s and cross it.
    while (WumpEditorProbe::clock(*rig) - lastLoud < 1.19)
    {
        rig.publish(silent, silent, silent);
        rig.tick(dt);
        ASSERT_EQ(WumpEditorProbe::armsPose(*rig), 1);
    }
    for (int i = 0; i < 4; ++i)
    {
        rig.publish(silent, silent, silent);
        rig.tick(dt);
    }
    EXPECT_EQ(WumpEditorProbe::armsPose(*rig), 5); // "armsSilence"
}

TEST(WumpEditorAnimation, CymbalWithTheLargerRiseWinsAndSwingsForAboutHalfASecond)
{
    EditorRig rig;
    // The cymbal rises by 90 dB and the tom by 80 dB in the same block; the smaller rise must give
    // no hit at all.
    rig.publish(silent, -20.0f, -10.0f);
    rig.tick(dt);
    EXPECT_EQ(WumpEditorProbe::armsPose(*rig), 3); // "armsCymbalHit"
    EXPECT_EQ(WumpEditorProbe::tomBump(*rig), 0.0f);
    EXPECT_EQ(WumpEditorProbe::cymbalFrame(*rig), 1);

    // Starts at 1 for the tick of the hit, which the loop below does not see.
    int swinging = 1;
    bool sawRight = false;
    for (int k = 1; k < 200; ++k)
    {
        rig.publish(silent, silent, -40.0f);
        rig.tick(dt);
        const float since = (float) k * dt;
        if (since >= 0.11f && since < 0.17f)
        {
            EXPECT_EQ(WumpEditorProbe::armsPose(*rig), 4) << since; // "armsCymbalMid"
        }
        if (WumpEditorProbe::cymbalFrame(*rig) != 0)
            ++swinging;
        sawRight = sawRight || WumpEditorProbe::cymbalFrame(*rig) == 2;
    }
    // Until e^(-t / 0.35) falls below 0.2: 0.563 s.
    EXPECT_NEAR((float) swinging * dt, 0.35f * std::log(5.0f), 2.0f * dt);
    // The swing opens with frame 1 and has to reach frame 2 at least once.
    EXPECT_TRUE(sawRight);
}

// A falling sweat value marks a new start. Between knob 35 and 100 the interval shrinks from 3 s
// to 0.9 s; halfway, at 67.5, it is 3 - 2.1 / 2 = 1.95 s.
TEST(WumpEditorAnimation, SweatDropsStartNoMoreOftenThanTheKnobAllows)
{
    struct Case
    {
        float knob;
        double interval; // 0: never
    };
    for (const auto c : {Case{10.0f, 0.0}, Case{35.0f, 3.0}, Case{67.5f, 1.95}, Case{100.0f, 0.9}})
    {
        EditorRig rig(Variant::complete, c.knob);
        std::vector<double> starts;
        float before = WumpEditorProbe::sweat(*rig);
        for (int k = 0; k < 128 * 8; ++k)
        {
            // A strong kick every 16 ticks (0.125 s).
            publishBand(rig, kickBand, k % 16 == 0 ? -10.0f : -40.0f, silent);
            rig.tick(dt);
            const float now = WumpEditorProbe::sweat(*rig);
            if (now < before)
                starts.push_back(WumpEditorProbe::clock(*rig));
            before = now;
        }
        if (c.interval == 0.0)
        {
            EXPECT_TRUE(starts.empty()) << "knob " << c.knob;
            continue;
        }
        ASSERT_GE(starts.size(), 2u) << "knob " << c.knob;
        EXPECT_NEAR(starts.front(), dt, 1e-9);
        for (size_t i = 1; i < starts.size(); ++i)
        {
            // A start waits for a kick, and kicks come every 0.125 s, so the gap is the interval
            // rounded up to that grid: 0.9 s becomes 1.0 s and 1.95 s becomes 2.0 s.
            EXPECT_GE(starts[i] - starts[i - 1], c.interval - 1e-6) << "knob " << c.knob;
            EXPECT_LT(starts[i] - starts[i - 1], c.interval + 0.125 + 1e-6) << "knob " << c.knob;
        }
    }
}

TEST(WumpEditorAnimation, WinceShowsOnlyAtThePanelStateBrieflyAndRarely)
{
    for (const float knob : {35.0f, 50.0f})
    {
        EditorRig rig(Variant::complete, knob);
        std::vector<double> onsets;
        std::vector<int> durations;
        bool before = false;
        // 576 ticks are 4.5 s: room for winces with the kicks at 0, 1.25, 2.5 and 3.75 s, and for
        // the last one to finish.
        for (int k = 0; k < 128 * 9 / 2; ++k)
        {
            publishBand(rig, kickBand, k % 16 == 0 ? -10.0f : -40.0f, silent);
            rig.tick(dt);
            const bool now = WumpEditorProbe::wince(*rig);
            if (now && !before)
            {
                onsets.push_back(WumpEditorProbe::clock(*rig));
                durations.push_back(0);
            }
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
        // The 1.2 s pause ends between two kicks, so the next wince comes with the tenth kick,
        // after 1.25 s.
        for (size_t i = 1; i < onsets.size(); ++i)
            EXPECT_NEAR(onsets[i] - onsets[i - 1], 1.25, 1e-6);
        for (size_t i = 0; i < durations.size(); ++i)
            EXPECT_EQ(durations[i], 18) << "wince at " << onsets[i] << " s";
    }
}

// The synthetic layout sets "blinkOK35" to 1 and "blinkOK50" to 0, which decides the first two
// cases. The third publishes nothing, so the scene never becomes active.
TEST(WumpEditorAnimation, BlinksNeedAnActiveSceneAndTheStatesPermission)
{
    struct Case
    {
        float knob;
        bool audio;
        bool blinks;
    };
    for (const auto c : {Case{35.0f, true, true}, Case{50.0f, true, false}, Case{35.0f, false, false}})
    {
        EditorRig rig(Variant::complete, c.knob);
        std::vector<double> onsets; // in active time
        bool before = false;
        for (int k = 0; k < 64 * 20; ++k)
        {
            if (c.audio)
                rig.publish(murmur, murmur, murmur);
            rig.tick(1.0f / 64.0f);
            const bool now = WumpEditorProbe::blink(*rig);
            if (now && !before)
                onsets.push_back(WumpEditorProbe::activeTime(*rig));
            before = now;
        }
        if (!c.blinks)
        {
            EXPECT_TRUE(onsets.empty()) << "knob " << c.knob;
            continue;
        }
        // The first blink comes at 3 s and later ones at most 6.5 s apart, so even the slowest run
        // has them at about 3, 9.5 and 16 s, inside the 20 s played.
        ASSERT_GE(onsets.size(), 3u);
        EXPECT_NEAR(onsets.front(), 3.0, 1.0 / 64.0);
        for (size_t i = 1; i < onsets.size(); ++i)
        {
            EXPECT_GE(onsets[i] - onsets[i - 1], 2.5 - 1e-6);
            EXPECT_LE(onsets[i] - onsets[i - 1], 6.5 + 1.0 / 64.0);
        }
    }
}

TEST(WumpEditorAnimation, KickLegDropsOnTheHitAndRisesAfterSeventyMilliseconds)
{
    EditorRig rig;
    for (int k = 0; k < 64; ++k)
    {
        publishBand(rig, kickBand, murmur, silent);
        rig.tick(dt);
    }
    // No kick yet: the lift rests at 0.
    EXPECT_EQ(WumpEditorProbe::legLift(*rig), 0.0f);
    publishBand(rig, kickBand, -6.0f, silent);
    rig.tick(dt);
    EXPECT_EQ(WumpEditorProbe::legLift(*rig), 0.0f);
    // 0.07 s falls between tick 8 (0.0625 s) and tick 9 (0.0703 s), so the zero is checked up to 8
    // and the rise after 10.
    for (int k = 1; k <= 10; ++k)
    {
        publishBand(rig, kickBand, murmur, silent);
        rig.tick(dt);
        if ((float) k * dt < 0.07f)
        {
            EXPECT_EQ(WumpEditorProbe::legLift(*rig), 0.0f) << k;
        }
    }
    EXPECT_GT(WumpEditorProbe::legLift(*rig), 0.0f);
}

TEST(WumpEditorAnimation, AQuietSceneStopsRepainting)
{
    EditorRig rig(Variant::complete, 75.0f);
    for (int k = 0; k < 60; ++k)
    {
        publishBand(rig, k % 2 == 0 ? kickBand : cymbalBand, k % 8 == 0 ? -6.0f : -40.0f, silent);
        // publishBand() stores a gain reduction of 0, so this has to come after it and before the
        // tick.
        rig.processor.grPeakDb.store(15.0f);
        rig.tick(1.0f / 60.0f);
    }
    EXPECT_FALSE(rig.repaints.empty());
    // Four seconds without new blocks let the motions and the lamp run out. Then the list is
    // emptied, and one more second must add nothing to it.
    for (int k = 0; k < 240; ++k)
        rig.tick(1.0f / 60.0f);
    rig.repaints.clear();
    for (int k = 0; k < 60; ++k)
        rig.tick(1.0f / 60.0f);
    EXPECT_TRUE(rig.repaints.empty());
    // Exact zeros are asked for: a value that merely crept towards zero would go on changing.
    EXPECT_EQ(WumpEditorProbe::lampGlow(*rig), 0.0f);
    EXPECT_EQ(WumpEditorProbe::blower(*rig), 0.0f);
}
