#include "tests/editor/EditorRig.h"

#include "editor/WumpArtSource.h"

#include <gtest/gtest.h>

#include <algorithm>

using synthetic::colourOf;
using synthetic::Variant;

namespace
{
const juce::Colour background(0xff1f1d1b);

// What a pixel of the face shows after the given number of drawings of a flat colour over the background.
juce::Colour layered(juce::Colour colour, juce::uint8 alpha, int times)
{
    juce::Image image(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(image);
    g.fillAll(background);
    for (int i = 0; i < times; ++i)
    {
        g.setColour(colour.withAlpha(alpha));
        g.fillRect(0, 0, 1, 1);
    }
    return image.getPixelAt(0, 0);
}

bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

::testing::AssertionResult shows(const juce::Image& image, int x, int y, juce::Colour expected)
{
    const auto actual = image.getPixelAt(x, y);
    if (near(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true) << ", expected "
           << expected.toDisplayString(true);
}

const juce::Rectangle<int> wholeRoom(0, 0, 560, 420);
} // namespace

TEST(WumpEditorScene, OpensOnTheSceneFaceWithTheCastleOfTheKnob)
{
    EditorRig rig(Variant::complete, 60.0f);
    EXPECT_TRUE(rig->sceneArtComplete());
    EXPECT_EQ(WumpEditorProbe::castle(*rig).toState, 3);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).fromState, 3);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).fade, 1.0f);
    EXPECT_FALSE(WumpEditorProbe::knob(*rig).isShowing());
    EXPECT_TRUE(WumpEditorProbe::lamp(*rig).sceneDraws);
    EXPECT_EQ(WumpEditorProbe::lamp(*rig).getBounds(), juce::Rectangle<int>(0, 276, 78, 81));

    const auto image = render(*rig);
    EXPECT_TRUE(shows(image, 500, 50, colourOf("room50")));
    // The sagging wall hangs in front of the kit.
    EXPECT_TRUE(shows(image, 283, 240, colourOf("lip50")));
    EXPECT_TRUE(shows(image, 36, 352, colourOf("dialNeedle")));
}

TEST(WumpEditorScene, PanelStateDrawsNoRoomOverThePanelUnlessTheCastleBounces)
{
    EditorRig rig;
    const auto panel = colourOf("panel");
    auto still = render(*rig);
    EXPECT_TRUE(shows(still, 500, 100, layered(panel, synthetic::panelAlpha, 1)));
    EXPECT_TRUE(shows(still, 500, 300, layered(panel, synthetic::panelAlpha, 1)));
    // No lip at this state: the kit shows.
    EXPECT_TRUE(shows(still, 283, 240, colourOf("kit")));
    EXPECT_TRUE(shows(still, 288, 160, colourOf("armsSilence")));

    WumpEditorProbe::castle(*rig).bounce.shown = 1.0f;
    auto bouncing = render(*rig);
    // Above the floor line the squashed panel lies over the panel; below it, the panel alone.
    EXPECT_TRUE(shows(bouncing, 500, 100, layered(panel, synthetic::panelAlpha, 2)));
    EXPECT_TRUE(shows(bouncing, 500, 300, layered(panel, synthetic::panelAlpha, 1)));
    // The squash pulls the top band down about the floor line (y 10 goes to about 13.1).
    EXPECT_FALSE(near(bouncing.getPixelAt(500, 12), still.getPixelAt(500, 12)));
    EXPECT_TRUE(near(bouncing.getPixelAt(500, 16), layered(panel, synthetic::panelAlpha, 2)));
}

TEST(WumpEditorScene, KnobChangeFadesTheCastleInNoisePatchesOverAQuarterSecond)
{
    EditorRig rig;
    rig.setKnob(50.0f);
    rig.repaints.clear();

    rig.tick(1.0f / 32.0f);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).fromState, 2);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).toState, 3);
    EXPECT_FLOAT_EQ(WumpEditorProbe::castle(*rig).fade, 0.125f);
    rig.tick(1.0f / 32.0f);
    rig.tick(1.0f / 32.0f);
    rig.tick(1.0f / 32.0f);
    EXPECT_FLOAT_EQ(WumpEditorProbe::castle(*rig).fade, 0.5f);

    // Half way both rooms show, in patches. The old room is the panel drawn again over the face's panel.
    const auto image = render(*rig);
    const auto oldRoom = layered(colourOf("panel"), synthetic::panelAlpha, 2);
    const auto newRoom = colourOf("room50");
    int olds = 0, news = 0;
    for (int y = 20; y < 80; y += 2)
        for (int x = 440; x < 556; x += 2)
        {
            const auto p = image.getPixelAt(x, y);
            olds += near(p, oldRoom) ? 1 : 0;
            news += near(p, newRoom) ? 1 : 0;
        }
    EXPECT_GT(olds, 200);
    EXPECT_GT(news, 200);

    int ticks = 4;
    while (WumpEditorProbe::castle(*rig).fade < 1.0f && ticks < 20)
    {
        rig.tick(1.0f / 32.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 8);
    // Every fade step repainted the whole room; the steps after it do not.
    EXPECT_EQ(std::count(rig.repaints.begin(), rig.repaints.end(), wholeRoom), 8);
    rig.repaints.clear();
    rig.tick(1.0f / 32.0f);
    EXPECT_EQ(std::count(rig.repaints.begin(), rig.repaints.end(), wholeRoom), 0);
    EXPECT_TRUE(shows(render(*rig), 500, 50, newRoom));
}

TEST(WumpEditorScene, KnobMovedDuringAFadeFinishesItThenFadesOn)
{
    EditorRig rig;
    rig.setKnob(50.0f);
    rig.tick(0.05f);
    rig.tick(0.05f);
    rig.setKnob(100.0f);
    while (WumpEditorProbe::castle(*rig).fade < 1.0f)
    {
        rig.tick(0.05f);
        EXPECT_EQ(WumpEditorProbe::castle(*rig).toState, 3);
    }
    EXPECT_EQ(WumpEditorProbe::castle(*rig).heldState, 5);
    rig.tick(0.05f);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).fromState, 3);
    EXPECT_EQ(WumpEditorProbe::castle(*rig).toState, 5);
    EXPECT_NEAR(WumpEditorProbe::castle(*rig).fade, 0.2f, 1e-6f);
    for (int i = 0; i < 5; ++i)
        rig.tick(0.05f);
    EXPECT_TRUE(shows(render(*rig), 500, 50, colourOf("room100")));
}

class WumpEditorRegions : public ::testing::TestWithParam<bool>
{
};

// With the generated art, whose flat shapes show any stale pixel, and with the plug-in's own.
INSTANTIATE_TEST_SUITE_P(Art, WumpEditorRegions, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "PluginArt" : "GeneratedArt"; });

TEST_P(WumpEditorRegions, RepaintsWithDrumAudioMatchAFullRepaint)
{
    EditorRig rig(GetParam() ? wumpArtSource() : synthetic::source(Variant::complete), 75.0f);
    rig.processor.setPlayConfigDetails(2, 2, 48000.0, 800);
    rig.processor.prepareToPlay(48000.0, 800);
    juce::AudioBuffer<float> buffer(2, 800);
    juce::MidiBuffer midi;
    DrumPattern drums;

    auto screen = render(*rig);
    rig.repaints.clear();
    bool sawTomArms = false, sawCymbalArms = false, sawBounce = false, sawGlow = false, sawPuff = false;
    for (int tick = 1; tick <= 360; ++tick)
    {
        // Knob moves while the drums play: castle fades under bounces.
        if (tick == 150)
            rig.setKnob(45.0f);
        if (tick == 250)
            rig.setKnob(90.0f);
        drums.render(buffer);
        rig.processor.processBlock(buffer, midi);
        rig.tick(1.0f / 60.0f);
        if (tick == 153 || tick == 253)
        {
            ASSERT_LT(WumpEditorProbe::castle(*rig).fade, 1.0f);
        }
        paintRegions(*rig, screen, rig.repaints);
        rig.repaints.clear();

        sawTomArms = sawTomArms || WumpEditorProbe::drummer(*rig).armsPose == Drummer::ArmsPose::hit;
        sawCymbalArms =
            sawCymbalArms || WumpEditorProbe::drummer(*rig).armsPose == Drummer::ArmsPose::cymbalHit;
        sawBounce = sawBounce || WumpEditorProbe::castle(*rig).bounce.shown > 0.0f;
        sawGlow = sawGlow || WumpEditorProbe::blower(*rig).lampGlow.value > 0.3f;
        sawPuff = sawPuff || WumpEditorProbe::blower(*rig).activity.value > 0.0f;

        if (tick % 20 == 0 || tick == 152 || tick == 254)
        {
            juce::Point<int> where;
            const auto full = render(*rig);
            // Image resampling steps from the start of each clipped span, so edges may differ by a
            // level or two; a stale region differs by a whole layer.
            const int difference = maxDifference(screen, full, &where);
            if (difference > 6)
            {
                saveForReview(screen, "regions.png");
                saveForReview(full, "full.png");
            }
            ASSERT_LE(difference, 6) << "stale pixels at (" << where.x << ", " << where.y << ") after tick "
                                     << tick;
        }
    }
    EXPECT_TRUE(sawTomArms);
    EXPECT_TRUE(sawCymbalArms);
    EXPECT_TRUE(sawBounce);
    EXPECT_TRUE(sawGlow);
    EXPECT_TRUE(sawPuff);
}

// The quick paths (the room over the base editor's face, the squash drawn once, layers clipped to what
// they show) against plain layering of every layer whole.
TEST(WumpEditorScene, QuickPaintingShowsWhatPlainLayeringShows)
{
    struct Case
    {
        float knob;
        float bounce;
        bool fading;
        int width, height;
        float scale;
    };
    const Case cases[] = {
        {60.0f, 0.0f, false, 560, 420, 1.0f},   {60.0f, 1.0f, false, 560, 420, 1.0f},
        {35.0f, 0.0f, false, 560, 420, 2.0f},   {35.0f, 0.7f, false, 560, 420, 2.0f},
        {100.0f, 0.45f, false, 560, 420, 3.0f}, {0.0f, 0.9f, false, 700, 460, 1.0f},
        {75.0f, 0.8f, true, 560, 420, 2.0f},    {20.0f, 0.3f, false, 560, 420, 1.5f},
        {50.0f, 0.0f, true, 560, 420, 1.0f},    {100.0f, 0.6f, true, 560, 420, 3.0f},
        {0.0f, 0.5f, true, 700, 460, 1.5f},
    };
    for (const auto& c : cases)
    {
        EditorRig rig(wumpArtSource(), c.fading ? 35.0f : c.knob);
        rig->setSize(c.width, c.height);
        if (c.fading)
        {
            rig.setKnob(c.knob);
            rig.tick(0.1f);
            ASSERT_LT(WumpEditorProbe::castle(*rig).fade, 1.0f);
        }
        auto& e = *rig;
        WumpEditorProbe::castle(e).bounce.shown = c.bounce;
        WumpEditorProbe::castle(e).ripple.shown = 0.4f;
        WumpEditorProbe::drummer(e).sweat.shown = 0.3f;
        WumpEditorProbe::microphones(e).angle.shown = 1.7f;
        WumpEditorProbe::microphones(e).shake.shown = 0.6f;
        WumpEditorProbe::drummer(e).legLift.shown = 0.5f;
        WumpEditorProbe::blower(e).activity.shown = 0.8f;
        WumpEditorProbe::blower(e).lampGlow.shown = 0.5f;

        const auto quick = render(e, c.scale);
        WumpEditorProbe::quickPaint(e) = false;
        const auto plain = render(e, c.scale);
        juce::Point<int> where;
        const int difference = maxDifference(quick, plain, &where);
        if (difference > 2)
        {
            saveForReview(quick, "quick.png");
            saveForReview(plain, "plain.png");
        }
        EXPECT_LE(difference, 2) << "knob " << c.knob << ", bounce " << c.bounce << ", scale " << c.scale
                                 << ": pixel (" << where.x << ", " << where.y << ")";
    }
}

// The room of a fade is composed once and kept: it must follow every fade step and every change of
// density, or the castle would freeze part way or show the art of another density.
TEST(WumpEditorScene, AKeptFadeRoomFollowsEachFadeStepAndDensity)
{
    EditorRig rig(wumpArtSource(), 35.0f);
    auto& e = *rig;
    rig.setKnob(75.0f);
    rig.tick(0.05f);
    WumpEditorProbe::castle(e).bounce.shown = 0.5f;
    render(e, 2.0f);

    for (const float scale : {2.0f, 3.0f, 1.0f})
    {
        rig.tick(0.04f);
        ASSERT_LT(WumpEditorProbe::castle(e).fade, 1.0f);
        const float other = scale == 3.0f ? 1.0f : 3.0f;
        WumpEditorProbe::quickPaint(e) = true;
        const juce::Image quick[] = {render(e, scale), render(e, scale), render(e, other)};
        WumpEditorProbe::quickPaint(e) = false;
        const juce::Image plain[] = {render(e, scale), render(e, scale), render(e, other)};
        for (int i = 0; i < 3; ++i)
        {
            juce::Point<int> where;
            EXPECT_LE(maxDifference(quick[i], plain[i], &where), 2)
                << "stepped to scale " << scale << ", painting " << i << ": pixel (" << where.x << ", "
                << where.y << ")";
        }
    }
}

// A layer under the transform of its last resampling is blitted from the kept result: it must be sampled
// anew when its transform moves, and when a repaint reaches pixels that the kept result never sampled.
TEST(WumpEditorScene, AKeptResamplingFollowsItsTransformAndTheRepaintedPixels)
{
    EditorRig rig(wumpArtSource(), 60.0f);
    auto& e = *rig;
    WumpEditorProbe::castle(e).ripple.shown = 0.4f;
    WumpEditorProbe::microphones(e).shake.shown = 0.6f;
    constexpr float scale = 2.0f;
    const auto mic = WumpEditorProbe::layout(e).micL;
    const auto micTop = mic.withHeight(mic.getHeight() * 0.3f).getSmallestIntegerContainer();

    struct Step
    {
        float micAngle;
        bool wholeFace; // else only the top of the left microphone
    };
    const Step steps[] = {{1.7f, false}, {1.7f, true}, {-2.3f, true}, {-2.3f, true}, {-2.3f, false}};
    juce::Image screen(juce::Image::ARGB, e.getWidth() * (int) scale, e.getHeight() * (int) scale, true);
    for (const auto& step : steps)
    {
        WumpEditorProbe::microphones(e).angle.shown = step.micAngle;
        {
            juce::Graphics g(screen);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.reduceClipRegion(step.wholeFace ? e.getLocalBounds() : micTop);
            e.paintEntireComponent(g, true);
        }
        if (!step.wholeFace)
            continue;
        WumpEditorProbe::quickPaint(e) = false;
        const auto plain = render(e, scale);
        WumpEditorProbe::quickPaint(e) = true;
        juce::Point<int> where;
        EXPECT_LE(maxDifference(screen, plain, &where), 2)
            << "microphone at " << step.micAngle << " degrees: pixel (" << where.x << ", " << where.y << ")";
    }
}

TEST(WumpEditorScene, LayersAtPixelScaleThreeLandWhereTheyDoAtOne)
{
    EditorRig rig(Variant::complete, 50.0f);
    const auto one = render(*rig, 1.0f);
    const auto three = render(*rig, 3.0f);
    ASSERT_EQ(three.getWidth(), 1680);
    for (const auto p : {juce::Point<int>(500, 50), juce::Point<int>(283, 240), juce::Point<int>(36, 352),
                         juce::Point<int>(288, 160)})
        EXPECT_TRUE(near(three.getPixelAt(p.x * 3 + 1, p.y * 3 + 1), one.getPixelAt(p.x, p.y)))
            << p.x << ", " << p.y;
}

TEST(WumpEditorScene, PluginOpensItsOwnArtOnTheSceneFace)
{
    WumpProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* wump = dynamic_cast<WumpEditor*>(editor.get());
    ASSERT_NE(wump, nullptr);
    EXPECT_TRUE(wump->sceneArtComplete());
    EXPECT_EQ(WumpEditorProbe::ticker(*wump).getTimerInterval(), 1000 / 60);
    EXPECT_EQ(WumpEditorProbe::dial(*wump).getParentComponent(), wump);
    EXPECT_GE(wump->getWidth(), 560);

    // Every layer of the plug-in's art registers at each density: 1x is the layout size, 2x and 3x twice
    // and three times it.
    wump->setSize(560, 420);
    const auto one = render(*wump, 1.0f);
    const auto two = render(*wump, 2.0f);
    int mismatched = 0;
    for (int y = 5; y < 420; y += 23)
        for (int x = 5; x < 560; x += 23)
        {
            const auto a = one.getPixelAt(x, y);
            const auto b = two.getPixelAt(2 * x, 2 * y);
            if (std::abs(a.getBrightness() - b.getBrightness()) > 0.25f)
                ++mismatched;
        }
    EXPECT_LT(mismatched, 20);
}
