/*
 * Checks the pieces around the animation: layer names, dissolve masks, the dial with its value
 * window, the gain reduction lamp, the plain face and the cache of decoded art. Many tests build
 * an EditorRig, act on one component through WumpEditorProbe and read the result at once. The
 * variant given to the rig picks the face: complete art shows the scene, art without "flash" the
 * plain face. Decoded pictures arrive through the message loop, so the test of the cache's
 * contents pumps messages before it judges them.
 */
#include "tests/editor/EditorRig.h"
#include "tests/kw_controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using synthetic::Variant;

namespace
{
// Counts the pixels at each grey level. It reads the first byte of a pixel, which is the whole
// pixel in the single channel masks used here.
std::vector<int> histogram(const juce::Image& image)
{
    std::vector<int> counts(256, 0);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[data.getLinePointer(y)[x * data.pixelStride]];
    return counts;
}

int pixel(const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    return data.getLinePointer(y)[x * data.pixelStride];
}
} // namespace

// State 2 is the odd one: its room is the picture "panel", while its head is named like the
// others, and its lip name is empty.
TEST(WumpEditorState, LayerNamesFollowTheStateValues)
{
    EXPECT_EQ(WumpEditor::roomLayerName(0), "room0");
    EXPECT_EQ(WumpEditor::roomLayerName(2), "panel");
    EXPECT_EQ(WumpEditor::roomLayerName(5), "room100");
    EXPECT_EQ(WumpEditor::headLayerName(2), "head35");
    EXPECT_EQ(WumpEditor::lipLayerName(2), "");
    EXPECT_EQ(WumpEditor::lipLayerName(3), "lip50");
    EXPECT_EQ(WumpEditor::lipLayerName(5), "lip100");
}

// Half of the 560 x 420 room is 280 x 210. The head's 95 x 80 gives 47.5 x 40, rounded up to 48 x
// 40. The tiny head's 10 x 12 would give 5 x 6, which the floor lifts to 8 x 8.
TEST(WumpEditorMasks, SizesFollowTheLayoutAtHalfSizeWithAFloorOfEight)
{
    EditorRig rig;
    EXPECT_EQ(WumpEditorProbe::roomNoise(*rig).getBounds(), juce::Rectangle<int>(0, 0, 280, 210));
    EXPECT_EQ(WumpEditorProbe::roomToMask(*rig).getBounds(), juce::Rectangle<int>(0, 0, 280, 210));
    EXPECT_EQ(WumpEditorProbe::headNoise(*rig).getBounds(), juce::Rectangle<int>(0, 0, 48, 40));
    EXPECT_EQ(WumpEditorProbe::headFromMask(*rig).getBounds(), juce::Rectangle<int>(0, 0, 48, 40));
    EXPECT_EQ(WumpEditorProbe::roomNoise(*rig).getFormat(), juce::Image::SingleChannel);

    EditorRig tiny(Variant::tinyHead);
    EXPECT_EQ(WumpEditorProbe::headNoise(*tiny).getBounds(), juce::Rectangle<int>(0, 0, 8, 8));
    EXPECT_EQ(WumpEditorProbe::headToMask(*tiny).getBounds(), juce::Rectangle<int>(0, 0, 8, 8));
}

TEST(WumpEditorMasks, NoiseIsEqualisedAndRepeatable)
{
    juce::Image a, b, c;
    // a and b get equal arguments and must match; c differs from them in the fourth argument alone
    // and must not.
    WumpDissolve::buildNoiseMask(a, 280, 210, 1380929357, 5, 3);
    WumpDissolve::buildNoiseMask(b, 280, 210, 1380929357, 5, 3);
    WumpDissolve::buildNoiseMask(c, 280, 210, 1212498244, 5, 3);

    const auto counts = histogram(a);
    // 58800 pixels over 256 levels make about 230 a level, with 23 either way allowed. With an
    // even histogram, equal steps of a threshold uncover equal areas.
    const double expected = 280.0 * 210.0 / 256.0;
    for (int level = 1; level < 255; ++level)
        EXPECT_NEAR(counts[(size_t) level], expected, expected * 0.1) << "grey " << level;
    // The two end levels take half a step each.
    EXPECT_NEAR(counts[0], expected / 2.0, expected * 0.1);
    EXPECT_NEAR(counts[255], expected / 2.0, expected * 0.1);

    // Equalised noise has much the same histogram whatever its pattern, so this line proves little
    // alone; the loop also compares single pixels on a grid of 7.
    EXPECT_EQ(histogram(a), histogram(b));
    bool same = true, differs = false;
    for (int y = 0; y < 210; y += 7)
        for (int x = 0; x < 280; x += 7)
        {
            same = same && pixel(a, x, y) == pixel(b, x, y);
            differs = differs || pixel(a, x, y) != pixel(c, x, y);
        }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);

    // Neighbouring pixels are close: value noise, not white noise.
    long step = 0;
    // Two unrelated, evenly spread greys differ by about 85 on average, so a mean step below 8
    // shows a smooth field. A row of 280 pixels has 279 neighbouring pairs.
    for (int y = 0; y < 210; ++y)
        for (int x = 1; x < 280; ++x)
            step += std::abs(pixel(a, x, y) - pixel(a, x - 1, y));
    EXPECT_LT((double) step / (210.0 * 279.0), 8.0);
}

TEST(WumpEditorMasks, DissolveRunsFromAllOldToAllNewInComplementaryMasks)
{
    juce::Image noise;
    WumpDissolve::buildNoiseMask(noise, 48, 40, 1212498244, 3, 2);
    juce::Image to(juce::Image::SingleChannel, 48, 40, true), from(juce::Image::SingleChannel, 48, 40, true);

    // At either end no pixel may be left in between, whatever the noise holds there: 0 shows the
    // old picture everywhere and 1 the new one.
    WumpDissolve::updateDissolve(noise, to, from, 0.0f);
    EXPECT_EQ(histogram(to)[0], 48 * 40);
    EXPECT_EQ(histogram(from)[255], 48 * 40);

    WumpDissolve::updateDissolve(noise, to, from, 1.0f);
    EXPECT_EQ(histogram(to)[255], 48 * 40);
    EXPECT_EQ(histogram(from)[0], 48 * 40);

    WumpDissolve::updateDissolve(noise, to, from, 0.5f);
    const auto half = histogram(to);
    // Halfway, more than a fifth of the mask (384 of 1920 pixels) has to be fully old and as much
    // fully new; what remains may lie in a soft edge.
    EXPECT_GT(half[0], 48 * 40 / 5);
    EXPECT_GT(half[255], 48 * 40 / 5);
    // The two masks add up to 255 at each pixel, so what one picture loses the other gains, with
    // neither a gap nor a double exposure.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(pixel(to, x, y) + pixel(from, x, y), 255);
}

TEST(WumpEditorDial, TakesClicksOnlyInsideItsCircle)
{
    EditorRig rig;
    // The bounds are widened to whole pixels: the rectangle runs from 7.077 to 64.469 across,
    // which becomes 7 to 65, hence a width of 58.
    auto& dial = WumpEditorProbe::dial(*rig);
    EXPECT_EQ(dial.getParentComponent(), rig.editor.get());
    // "dialHit" [7.077, 323.044, 57.392, 57.392] at face scale 1.
    EXPECT_EQ(dial.getBounds(), juce::Rectangle<int>(7, 323, 58, 58));
    // The circle fills the 58 pixel square, so its centre is near (29, 29) and its radius about
    // 29. The point (2, 2) is some 38 pixels from the centre and (55, 55) some 37, so both miss
    // although they lie inside the bounds.
    EXPECT_TRUE(dial.hitTest(29, 29));
    EXPECT_TRUE(dial.hitTest(0, 29));
    EXPECT_TRUE(dial.hitTest(29, 57));
    EXPECT_FALSE(dial.hitTest(2, 2));
    EXPECT_FALSE(dial.hitTest(55, 55));
    EXPECT_FALSE(dial.hitTest(56, 3));

    // With no width there is no circle, so even the origin has to miss.
    dial.setBounds(0, 0, 0, 10);
    EXPECT_FALSE(dial.hitTest(0, 0));
}

TEST(WumpEditorDial, IsBoundToTheParameterWithTheHostIndexAndReturnsToDefault)
{
    // The parameter is set before the editor exists, so the 60 read from the dial shows that it
    // took its value from the parameter when it was built.
    EditorRig rig(Variant::complete, 60.0f);
    auto& dial = WumpEditorProbe::dial(*rig);
    EXPECT_NEAR(dial.getValue(), 60.0, 1e-4);
    EXPECT_EQ((int) dial.getProperties()["kwControlParameterIndex"], 0);
    EXPECT_TRUE(dial.isDoubleClickReturnEnabled());
    EXPECT_NEAR(dial.getDoubleClickReturnValue(), 35.0, 1e-4);
    EXPECT_EQ(dial.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE(dial.getHelpText().endsWith(" On the face it is the dial on the blower: drag up or down. The "
                                            "bouncy castle goes down as it goes up."));

    // Sent synchronously, so that the parameter has changed before the next line reads it.
    dial.setValue(80.0, juce::sendNotificationSync);
    EXPECT_NEAR(rig.processor.apvts.getRawParameterValue("wump")->load(), 80.0f, 1e-3f);
}

TEST(WumpEditorDial, ShowsTheHostsTextOfTheKnobBesideTheDialWhileThePointerIsOnIt)
{
    EditorRig rig(Variant::complete, 35.5f);
    auto& dial = WumpEditorProbe::dial(*rig);
    auto& window = WumpEditorProbe::dialValue(*rig);
    auto& hover = WumpEditorProbe::dialHover(*rig);
    auto& parameter = *rig.processor.apvts.getParameter("wump");
    EXPECT_EQ(window.getParentComponent(), rig.editor.get());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(kwtest::intercepts(window).first);
    // Beside the dial, clear of it, and on the face.
    EXPECT_FALSE(window.getBounds().intersects(dial.getBounds()));
    EXPECT_LT(window.getBounds().getCentre().getDistanceFrom(dial.getBounds().getCentre()), 80);
    EXPECT_TRUE(rig->getLocalBounds().contains(window.getBounds()));

    // The listener is called directly with a made event, so this test needs neither a display nor
    // a real pointer.
    hover.mouseEnter(kwtest::mouseEventOn(dial, {29.0f, 29.0f}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getText(), "35.5");
    EXPECT_EQ(window.getText(), parameter.getCurrentValueAsText());
    EXPECT_EQ(window.getDescription(), "Wump: 35.5");

    // Host automation while it shows.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(60.0f));
    // Read with no message loop in between, so the window has to follow the parameter at once.
    // Whole values come without decimals, while 35.5 above keeps its one.
    EXPECT_EQ(window.getText(), "60");
    // A double-click still returns to the default, and the window follows.
    dial.mouseDoubleClick(kwtest::mouseEventOn(dial, {29.0f, 29.0f}));
    EXPECT_NEAR(dial.getValue(), 35.0, 1e-4);
    EXPECT_EQ(window.getText(), "35");

    // With no real pointer on the dial, leaving it always hides the window.
    hover.mouseExit(kwtest::mouseEventOn(dial, {29.0f, 29.0f}));
    EXPECT_FALSE(window.isVisible());
}

TEST(WumpEditorDial, ValueStaysWhileADragLeavesTheDialAndGoesWithTheRelease)
{
    // Pointer moves go through a window on the desktop here, which cannot be had without a
    // display; the test is then skipped, not failed.
    if (!kwtest::DesktopWindow::available())
        GTEST_SKIP() << "needs a display";

    EditorRig rig;
    auto& dial = WumpEditorProbe::dial(*rig);
    auto& window = WumpEditorProbe::dialValue(*rig);
    kwtest::DesktopWindow desktop(*rig, {40, 40, 560, 420});
    // Close to "dialCentre" of the layout. The window has the design size, so design units serve
    // as pointer positions.
    const juce::Point<float> onDial(36.0f, 352.0f);

    desktop.move(onDial);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.getText(), "35");
    // A corner of the dial's square is the scene, not the dial.
    desktop.move({9.0f, 325.0f});
    // (9, 325) is (2, 2) inside the dial, a point that hitTest() refuses, so moving there counts
    // as leaving.
    EXPECT_FALSE(window.isVisible());

    desktop.press(onDial);
    EXPECT_TRUE(window.isVisible());
    // The first drag stays on the dial and the second ends far outside it. Upward movement raises
    // the value, and the window has to stay as long as the button is down.
    desktop.drag({36.0f, 330.0f});
    desktop.drag({300.0f, 100.0f});
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(dial.getValue(), 35.0);
    EXPECT_EQ(window.getText(), dial.getTextFromValue(dial.getValue()));
    // The release happens off the dial, so nothing keeps the window open any longer.
    desktop.release({300.0f, 100.0f});
    EXPECT_FALSE(window.isVisible());

    // Without a drag, leaving hides it at once.
    desktop.move(onDial);
    EXPECT_TRUE(window.isVisible());
    desktop.move({300.0f, 100.0f});
    EXPECT_FALSE(window.isVisible());
}

TEST(WumpEditorLamp, DescribesWholeDecibelsAndIgnoresTinyChanges)
{
    // This variant gives the plain face. No tick runs in this test, so setLevel() alone drives the
    // lamp.
    EditorRig rig(Variant::missingFlash);
    auto& lamp = WumpEditorProbe::lamp(*rig);
    EXPECT_EQ(lamp.getTitle(), "Gain reduction");
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: none");
    bool clicks = true, childClicks = true;
    lamp.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);

    // The first argument is the glow, the second the decibels, rounded for the text: 0.4 reads as
    // none, 0.6 as 1 and 7.4 as 7. A negative value reads as none as well.
    lamp.setLevel(0.2f, 0.4f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: none");
    EXPECT_FLOAT_EQ(lamp.glow, 0.2f);
    lamp.setLevel(0.2f, 0.6f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 1 decibels");
    lamp.setLevel(0.2f, 7.4f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 7 decibels");
    lamp.setLevel(0.2f, -3.0f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: none");

    // Below the threshold nothing is stored, but the description still follows.
    lamp.setLevel(0.2035f, 2.0f);
    EXPECT_FLOAT_EQ(lamp.glow, 0.2f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 2 decibels");
    // Against the stored 0.2 the change is 0.005 and gets through; against the refused 0.2035 it
    // would be just 0.0015. Small steps therefore add up until they show, instead of being lost
    // one by one.
    lamp.setLevel(0.205f, 2.0f);
    EXPECT_FLOAT_EQ(lamp.glow, 0.205f);

    // The handler has to report the current text, not the one that the lamp was constructed with.
    const auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ(handler->getTitle(), "Gain reduction");
    EXPECT_EQ(handler->getDescription(), "Gain reduction: 2 decibels");
}

TEST(WumpEditorLamp, SceneFaceLampReadsTheScenesGainReduction)
{
    EditorRig rig;
    rig.publish(-10.0f, -10.0f, -10.0f, 12.0f);
    rig.tick(1.0f / 60.0f);
    auto& lamp = WumpEditorProbe::lamp(*rig);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 12 decibels");
    // 12 dB makes a glow of 1 - e^-2, about 0.865.
    EXPECT_NEAR(lamp.glow, 1.0f - std::exp(-2.0f), 1e-5f);
    // Without blocks the scene lets it fall at 40 dB per second after ten ticks.
    for (int i = 0; i < 17; ++i)
        rig.tick(1.0f / 60.0f);
    // Ten of the 17 ticks hold the value and seven let it fall by 0.667 dB each: 12 - 4.67 = 7.33,
    // read as 7.
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 7 decibels");
}

TEST(WumpEditorLamp, PlainLampGlowsFromItsCentre)
{
    // Built without an editor: bounds and a level are enough for the lamp to paint itself.
    WumpEditor::GrLamp lamp("Gain reduction", "Gain reduction: none", "");
    lamp.setBounds(0, 0, 50, 50);
    auto centre = [&lamp]
    {
        juce::Image image(juce::Image::ARGB, 50, 50, true);
        juce::Graphics g(image);
        lamp.paintEntireComponent(g, true);
        return image.getPixelAt(22, 25);
    };
    const auto dark = centre();
    lamp.setLevel(1.0f, 20.0f);
    const auto lit = centre();
    EXPECT_GT(lit.getBrightness(), dark.getBrightness() + 0.3f);

    // With this flag the component must leave painting to the scene. The image starts out clear,
    // so an alpha of 0 in the middle shows that nothing was drawn there.
    lamp.sceneDraws = true;
    juce::Image image(juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g(image);
        lamp.paintEntireComponent(g, true);
    }
    EXPECT_EQ(image.getPixelAt(25, 25).getAlpha(), 0);
}

// One missing picture is enough to give up the whole scene: the dial and its value window get no
// parent, the dissolve masks are not built, and the ordinary knob takes over.
TEST(WumpEditorFace, MissingLayerGivesThePlainFace)
{
    EditorRig rig(Variant::missingFlash);
    EXPECT_FALSE(rig->sceneArtComplete());
    EXPECT_EQ(WumpEditorProbe::ticker(*rig).getTimerInterval(), 0); // stopped by the rig
    EXPECT_EQ(WumpEditorProbe::dial(*rig).getParentComponent(), nullptr);
    auto& knob = WumpEditorProbe::knob(*rig);
    EXPECT_EQ(knob.getParentComponent(), rig.editor.get());
    EXPECT_TRUE(knob.isVisible());
    // Centred across the 560 units, 155 + 125 = 280, in line with the lamp at 268 + 12.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(155, 92, 250, 250));
    EXPECT_NE(dynamic_cast<WumpEditor::SlateLook*>(&knob.slider.getLookAndFeel()), nullptr);
    EXPECT_FALSE(WumpEditorProbe::lamp(*rig).sceneDraws);
    EXPECT_EQ(WumpEditorProbe::lamp(*rig).getBounds(), juce::Rectangle<int>(268, 50, 24, 24));
    EXPECT_FALSE(WumpEditorProbe::roomNoise(*rig).isValid());
    // The plain knob has its own value box.
    EXPECT_EQ(WumpEditorProbe::dialValue(*rig).getParentComponent(), nullptr);
}

TEST(WumpEditorFace, TimersRunAtSixtyHertzForTheSceneAndThirtyForThePlainFace)
{
    // Built without the rig, which would stop the timers. The intervals are whole milliseconds, so
    // the divisions give 16 and 33.
    WumpProcessor processor;
    WumpEditor scene(processor, synthetic::source(Variant::complete));
    EXPECT_EQ(WumpEditorProbe::ticker(scene).getTimerInterval(), 1000 / 60);
    WumpEditor plain(processor, synthetic::source(Variant::missingFlash));
    EXPECT_EQ(WumpEditorProbe::ticker(plain).getTimerInterval(), 1000 / 30);
}

TEST(WumpEditorFace, PlainFacePaintsBrickWallAndLampFollowsGainReduction)
{
    EditorRig rig(Variant::missingFlash);
    const auto image = render(*rig);
    // The walls fill (0, 372, 504, 48): mortar and slate bricks, darkened at the top.
    const auto brick = image.getPixelAt(20, 410);
    // Slate is close to grey, so red and blue must lie near each other. The second point, at y =
    // 373, is one pixel below the top edge of the wall, where the shade lies.
    EXPECT_LT(std::abs(brick.getRed() - brick.getBlue()), 40);
    EXPECT_GT(brick.getBrightness(), 0.2f);
    EXPECT_LT(image.getPixelAt(20, 373).getBrightness(), brick.getBrightness());
    // Right of the strip, short of the logo, the panel shows.
    const auto panel = image.getPixelAt(506, 400);
    EXPECT_GT(std::abs(panel.getRed() - brick.getRed()) + std::abs(panel.getGreen() - brick.getGreen()), 30);

    auto& lamp = WumpEditorProbe::lamp(*rig);
    // The lamp eases towards its level, so it gets 15 ticks, half a second, of steady 20 dB before
    // the glow is checked.
    for (int i = 0; i < 15; ++i)
    {
        rig.publish(-10.0f, -10.0f, -10.0f, 20.0f);
        rig.tick(1.0f / 30.0f);
    }
    EXPECT_GT(lamp.glow, 0.95f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: 20 decibels");
    // The band peaks are cleared for the next editor.
    EXPECT_EQ(rig.processor.lowBandPeak.load(), 0.0f);

    // Without new blocks the value taken counts as none and the lamp dims.
    for (int i = 0; i < 60; ++i)
    {
        // Stored without publish(), so the block counter stands still. That alone must make the
        // editor treat the 20 dB as no reduction.
        rig.processor.grPeakDb.store(20.0f);
        rig.tick(1.0f / 30.0f);
    }
    EXPECT_LT(lamp.glow, 0.01f);
    EXPECT_EQ(lamp.getDescription(), "Gain reduction: none");
}

TEST(WumpEditorWarmArt, SecondDensityReplacesTheFirstInTheCache)
{
    EditorRig rig;
    // Both requests are made with no message pumped in between, so jobs of the first density may
    // still be under way when the second one takes over.
    rig->warmArt(2);
    rig->warmArt(3);
    const int expected = synthetic::layerCount();
    // The number of pictures alone would not do: the set could be full while decodes are still
    // queued. The wait gives up after 20 s.
    ASSERT_TRUE(pumpMessagesUntil(
        [&]
        {
            const auto& cache = WumpEditorProbe::warmCache(*rig);
            return (int) cache.images().size() == expected && cache.decodesQueued() == 0;
        },
        20000));
    // Late arrivals of the 2x jobs would be dropped; let any stragglers in.
    pumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(WumpEditorProbe::warmCache(*rig).density(), 3);
    const auto& cache = WumpEditorProbe::warmCache(*rig).images();
    EXPECT_EQ((int) cache.size(), expected);
    for (const auto& [name, image] : cache)
    {
        // The size betrays the density: "flash" is 75 x 39 at 3x and would be 50 x 26 if a 2x
        // picture had slipped in.
        const auto size = synthetic::pixelSize(name, 3);
        EXPECT_EQ(image.getWidth(), size.first) << name;
        EXPECT_EQ(image.getHeight(), size.second) << name;
    }
    EXPECT_EQ(cache.count("flash"), 1u);
    EXPECT_EQ(cache.count("panel"), 1u);
}

TEST(WumpEditorWarmArt, FirstPaintAsksForTheDensityItNeeds)
{
    EditorRig rig;
    // 0 means that no density has been asked for yet; building the editor does not start the
    // decoding.
    EXPECT_EQ(WumpEditorProbe::warmCache(*rig).density(), 0);
    render(*rig, 2.0f);
    EXPECT_EQ(WumpEditorProbe::warmCache(*rig).density(), 2);
    // A lower density replaces a higher one too, so the cache follows the latest paint and not the
    // finest.
    render(*rig, 1.0f);
    EXPECT_EQ(WumpEditorProbe::warmCache(*rig).density(), 1);
    // An editor closed while its jobs run drops what arrives later.
    rig.editor.reset();
    // There is no value left to check: the test passes if the results still on their way can
    // arrive without reaching into the destroyed editor.
    pumpMessagesUntil([] { return false; }, 200);
}
