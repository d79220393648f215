/*
 * Draws the two charts of the render tool as images and writes an image out as PNG. Both charts
 * stack a loudness panel above a gain reduction panel at the same fixed places. Each one works out
 * its value ranges first, builds a Panel from them, draws the frame and then lays curves and
 * legend on top. Panel's px and py turn values into pixels for everything drawn inside, so the
 * ranges must be final before the first curve. Loudness that is not finite, as with silence, is
 * kept out of ranges and curves.
 */
#include "tools/render/RenderPlot.h"

#include "dsp/WumpFacts.h"
#include "kw/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Colour colour(juce::uint32 argb)
{
    return juce::Colour(argb);
}

juce::Font font(float size, bool bold = false)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), size,
                      bold ? juce::Font::bold : juce::Font::plain);
}

// Widens lo and hi without resetting them, so the caller's starting values count. sweep starts
// from the input loudness to keep it in view; timeline starts with lo above hi, which stays that
// way when no value is finite.
void finiteRange(const std::vector<double>& values, double& lo, double& hi)
{
    for (double v : values)
        if (std::isfinite(v))
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}
} // namespace

// Linear and without clamping: on a 0..100 axis 50 lands in the middle, and 110 would land right
// of the panel. x0 and x1 must differ.
float RenderPlot::Panel::px(double x) const
{
    return area.getX() + (float) ((x - x0) / (x1 - x0)) * area.getWidth();
}

// Measured up from the bottom edge, because pixel rows grow downwards while values grow upwards.
float RenderPlot::Panel::py(double y) const
{
    return area.getBottom() - (float) ((y - y0) / (y1 - y0)) * area.getHeight();
}

// Labels go outside the area: the tick numbers and the y label reach about 100 pixels to the left,
// the x label 46 below. The panels' left edge of 130 and the gap between them leave room for this.
void RenderPlot::Panel::drawFrame(juce::Graphics& g, const juce::String& xLabel, const juce::String& yLabel,
                                  double xStep, double yStep, int xDecimals, int yDecimals) const
{
    g.setColour(colour(kw::palette::surface));
    g.fillRect(area);

    g.setFont(font(15.0f));
    // Starts at the first multiple of the step inside the range: from -23 with a step of 2,
    // ceil(-11.5) * 2 = -22. The small margin keeps the top line when repeated adding lands just
    // past y1.
    for (double y = std::ceil(y0 / yStep) * yStep; y <= y1 + 1e-9; y += yStep)
    {
        g.setColour(colour(kw::palette::edge));
        g.drawHorizontalLine((int) std::lround(py(y)), area.getX(), area.getRight());
        g.setColour(colour(kw::palette::dimInk));
        // Adding up steps from below zero can end in a tiny negative number, which would print as
        // -0.
        g.drawText(juce::String(std::abs(y) < 1e-9 ? 0.0 : y, yDecimals),
                   juce::Rectangle<float>(area.getX() - 70.0f, py(y) - 10.0f, 62.0f, 20.0f),
                   juce::Justification::centredRight);
    }
    for (double x = std::ceil(x0 / xStep) * xStep; x <= x1 + 1e-9; x += xStep)
    {
        g.setColour(colour(kw::palette::edge));
        g.drawVerticalLine((int) std::lround(px(x)), area.getY(), area.getBottom());
        g.setColour(colour(kw::palette::dimInk));
        g.drawText(juce::String(x, xDecimals),
                   juce::Rectangle<float>(px(x) - 40.0f, area.getBottom() + 4.0f, 80.0f, 20.0f),
                   juce::Justification::centredTop);
    }
    g.setColour(colour(kw::palette::dimInk));
    g.drawRect(area, 1.0f);

    g.setColour(colour(kw::palette::ink));
    g.setFont(font(17.0f));
    g.drawText(xLabel, juce::Rectangle<float>(area.getX(), area.getBottom() + 24.0f, area.getWidth(), 22.0f),
               juce::Justification::centred);
    // The y label runs up the left side.
    juce::Graphics::ScopedSaveState save(g);
    // The rectangle is as wide as the panel is tall and is centred on the pivot, so after the
    // quarter turn it runs along the whole side. The saved state takes the rotation off again on
    // return.
    const auto centre = juce::Point<float>(area.getX() - 88.0f, area.getCentreY());
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.drawText(
        yLabel,
        juce::Rectangle<float>(centre.x - area.getHeight() / 2.0f, centre.y - 11.0f, area.getHeight(), 22.0f),
        juce::Justification::centred);
}

// Rounds span / targetTicks up to 1, 2 or 5 times a power of ten, so there are about as many ticks
// as asked for or fewer. A span of 9 with 6 ticks gives 1.5 and so 2; a span of 30 gives 5.
double RenderPlot::niceStep(double span, int targetTicks)
{
    // Both lower limits matter: one prevents a division by zero ticks, the other keeps log10 away
    // from zero when the span is empty.
    const double raw = std::max(1e-9, span / std::max(1, targetTicks));
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw)
            return m * p;
    // Reached when rounding in log10 and pow leaves even 10 * p just short of raw.
    return 10.0 * p;
}

void RenderPlot::drawTitle(juce::Graphics& g, const juce::String& title, const juce::String& subtitle)
{
    g.setColour(colour(kw::palette::ink));
    g.setFont(font(26.0f, true));
    g.drawText(title, juce::Rectangle<float>(40.0f, 14.0f, (float) width - 80.0f, 32.0f),
               juce::Justification::centredLeft);
    g.setColour(colour(kw::palette::dimInk));
    g.setFont(font(16.0f));
    g.drawText(subtitle, juce::Rectangle<float>(40.0f, 46.0f, (float) width - 80.0f, 22.0f),
               juce::Justification::centredLeft);
}

// Runs left to right, pairing names and colours by index, so both lists need the same order. A
// name measured at 92 pixels has w = 100 and moves the next entry on by 28 + 100 + 22 = 150.
void RenderPlot::drawLegend(juce::Graphics& g, juce::Point<float> at, const juce::StringArray& names,
                            const juce::Array<juce::Colour>& colours)
{
    g.setFont(font(15.0f));
    float x = at.x;
    for (int i = 0; i < names.size(); ++i)
    {
        g.setColour(colours[i]);
        g.fillRect(x, at.y + 8.0f, 22.0f, 4.0f);
        g.setColour(colour(kw::palette::ink));
        const float w = (float) font(15.0f).getStringWidth(names[i]) + 8.0f;
        g.drawText(names[i], juce::Rectangle<float>(x + 28.0f, at.y, w, 20.0f),
                   juce::Justification::centredLeft);
        x += 28.0f + w + 22.0f;
    }
}

// points must run from knob 0 up to knob 100: the subtitle labels the first and last entries that
// way, and the curves join the points in list order.
juce::Image RenderPlot::sweep(const juce::String& title, double inputLufs,
                              const std::vector<RenderReport::SweepPoint>& points)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(colour(kw::palette::background));
    drawTitle(g, title,
              "Spread of the output loudness over the knob: " + RenderReport::spreadVerdict(points) +
                  (points.empty() ? juce::String()
                                  : "; mean gain reduction " + juce::String(points.front().meanGrDb, 1) +
                                        " dB at knob 0, " + juce::String(points.back().meanGrDb, 1) +
                                        " dB at knob 100"));

    // Loudness: an axis at least 8 LU tall around the input, in whole LU.
    double lo = std::isfinite(inputLufs) ? inputLufs : 0.0, hi = lo;
    std::vector<double> outs;
    for (const auto& p : points)
        outs.push_back(p.outputLufs);
    finiteRange(outs, lo, hi);
    const double mid = 0.5 * (lo + hi);
    // With an input of -20 and outputs from -21 to -18, mid is -19.5 and half is max(4, 2.5) = 4,
    // so the axis runs from floor(-23.5) = -24 to ceil(-15.5) = -15. The minimum keeps tiny
    // differences from filling the chart.
    const double half = std::max(4.0, 0.5 * (hi - lo) + 1.0);
    Panel loud{{130.0f, 100.0f, (float) width - 180.0f, 260.0f},
               WumpFacts::knobMin,
               WumpFacts::knobMax,
               std::floor(mid - half),
               std::ceil(mid + half)};
    loud.drawFrame(g, "Wump knob", "loudness (LUFS)", 10.0, niceStep(loud.y1 - loud.y0, 6), 0, 0);

    // Starting at 1 keeps the axis from collapsing when there is no reduction. A largest value of
    // 7.3 gives a step of 2 and a top of ceil(3.65) * 2 = 8.
    double grMax = 1.0;
    for (const auto& p : points)
        grMax = std::max(grMax, p.maxGrDb);
    const double grStep = niceStep(grMax, 5);
    Panel gr{{130.0f, 460.0f, (float) width - 180.0f, 260.0f},
             WumpFacts::knobMin,
             WumpFacts::knobMax,
             0.0,
             std::ceil(grMax / grStep) * grStep};
    gr.drawFrame(g, "Wump knob", "gain reduction (dB)", 10.0, grStep, 0, 0);

    // The input's loudness as a dashed reference.
    if (std::isfinite(inputLufs))
    {
        g.setColour(colour(kw::palette::dimInk));
        const float dashes[] = {10.0f, 6.0f};
        g.drawDashedLine(juce::Line<float>(loud.px(WumpFacts::knobMin), loud.py(inputLufs),
                                           loud.px(WumpFacts::knobMax), loud.py(inputLufs)),
                         dashes, 2, 2.0f);
    }

    juce::Path loudPath, meanPath, maxPath;
    bool started = false;
    for (const auto& p : points)
    {
        // A skipped point leaves no gap: the line joins its neighbours. started is used instead of
        // the index because the first point may be the one skipped.
        if (!std::isfinite(p.outputLufs))
            continue;
        const juce::Point<float> q(loud.px(p.knob), loud.py(p.outputLufs));
        started ? loudPath.lineTo(q) : loudPath.startNewSubPath(q);
        started = true;
    }
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> m(gr.px(points[i].knob), gr.py(points[i].meanGrDb));
        const juce::Point<float> x(gr.px(points[i].knob), gr.py(points[i].maxGrDb));
        i == 0 ? meanPath.startNewSubPath(m) : meanPath.lineTo(m);
        i == 0 ? maxPath.startNewSubPath(x) : maxPath.lineTo(x);
    }

    g.setColour(colour(kw::palette::accent));
    g.strokePath(loudPath,
                 juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The largest values are drawn before the mean and slightly transparent, so the mean stays
    // readable where they meet.
    g.setColour(colour(kw::palette::amber).withAlpha(0.8f));
    g.strokePath(maxPath, juce::PathStrokeType(2.0f));
    g.setColour(colour(kw::palette::green));
    g.strokePath(meanPath, juce::PathStrokeType(3.0f));

    g.setFont(font(14.0f));
    // A second pass over the points, after the curves, so that dots and numbers lie on top of
    // them.
    for (const auto& p : points)
    {
        if (std::isfinite(p.outputLufs))
        {
            g.setColour(colour(kw::palette::accent));
            g.fillEllipse(loud.px(p.knob) - 5.0f, loud.py(p.outputLufs) - 5.0f, 10.0f, 10.0f);
            g.setColour(colour(kw::palette::ink));
            // Kept inside the chart at both ends of the knob.
            const float x =
                juce::jlimit(loud.area.getX() + 2.0f, loud.area.getRight() - 62.0f, loud.px(p.knob) - 30.0f);
            g.drawText(juce::String(p.outputLufs, 1),
                       juce::Rectangle<float>(x, loud.py(p.outputLufs) - 28.0f, 60.0f, 18.0f),
                       juce::Justification::centred);
        }
        g.setColour(colour(kw::palette::green));
        g.fillEllipse(gr.px(p.knob) - 5.0f, gr.py(p.meanGrDb) - 5.0f, 10.0f, 10.0f);
    }

    drawLegend(g, {loud.area.getX() + 12.0f, loud.area.getY() + 10.0f},
               {"output (integrated)", "input " + RenderReport::level(inputLufs, "LUFS", "silent")},
               {colour(kw::palette::accent), colour(kw::palette::dimInk)});
    drawLegend(g, {gr.area.getX() + 12.0f, gr.area.getY() + 10.0f},
               {"mean while signal is present", "largest"},
               {colour(kw::palette::green), colour(kw::palette::amber)});
    return image;
}

juce::Image RenderPlot::timeline(const juce::String& title, const LoudnessMeter::Result& in,
                                 const LoudnessMeter::Result& out, const RenderDriver::Result& render)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(colour(kw::palette::background));
    drawTitle(g, title,
              "Integrated loudness in " +
                  RenderReport::level(in.integratedLufs, "LUFS", RenderReport::unmeasured(in)) + ", out " +
                  RenderReport::level(out.integratedLufs, "LUFS", RenderReport::unmeasured(out)) +
                  "; mean gain reduction " + juce::String(render.meanGrDb(), 1) + " dB");

    constexpr double step = LoudnessMeter::Result::stepSeconds;
    // The longer of the two readings sets the time axis for both panels. At least one step is
    // kept, since a length of zero would make px divide by zero.
    const double seconds =
        std::max(step, (double) std::max(in.momentaryLufs.size(), out.momentaryLufs.size()) * step);
    const double xStep = niceStep(seconds, 10);
    // Steps below one second need a decimal: 4 seconds give 0.4, rounded up to 0.5, which would
    // print wrongly as a whole number.
    const int xDecimals = xStep < 1.0 ? 1 : 0;

    // Momentary loudness: the quiet end clipped 30 LU below the loudest reading.
    double lo = 1e9, hi = -1e9;
    finiteRange(in.momentaryLufs, lo, hi);
    finiteRange(out.momentaryLufs, lo, hi);
    // Without a finite reading the panel still needs a range. These values pass through the
    // rounding below and end as -39 to -9.
    if (hi < lo)
        lo = -40.0, hi = -10.0;
    hi = std::ceil(hi + 1.0);
    // Readings from -52.3 to -14.2 give hi = ceil(-13.2) = -13 and lo = max(-54, -43) = -43, so
    // whatever is quieter than -43 is left out of the curves.
    lo = std::max(std::floor(lo - 1.0), hi - 30.0);
    Panel loud{{130.0f, 100.0f, (float) width - 180.0f, 260.0f}, 0.0, seconds, lo, hi};
    loud.drawFrame(g, "time (s)", "momentary loudness (LUFS)", xStep, niceStep(hi - lo, 6), xDecimals, 0);

    // Looks at each block, with or without signal, because the area below draws them all; the mean
    // in the subtitle counts active blocks only.
    double grMax = 1.0;
    for (float v : render.blockGrDb)
        grMax = std::max(grMax, (double) v);
    const double grStep = niceStep(grMax, 5);
    Panel gr{{130.0f, 460.0f, (float) width - 180.0f, 260.0f},
             0.0,
             seconds,
             0.0,
             std::ceil(grMax / grStep) * grStep};
    gr.drawFrame(g, "time (s)", "gain reduction (dB)", xStep, grStep, xDecimals, 0);

    auto curve = [&](const std::vector<double>& values)
    {
        juce::Path path;
        bool drawing = false;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Silence and readings under the axis lift the pen, so the curve breaks there and
            // resumes with a new sub-path.
            if (!std::isfinite(values[i]) || values[i] < lo)
            {
                drawing = false;
                continue;
            }
            // Reading i is placed at the end of its step, so the first one sits at one step and
            // not at zero.
            const juce::Point<float> q(loud.px((double) (i + 1) * step), loud.py(std::min(values[i], hi)));
            drawing ? path.lineTo(q) : path.startNewSubPath(q);
            drawing = true;
        }
        return path;
    };
    g.setColour(colour(kw::palette::dimInk));
    g.strokePath(curve(in.momentaryLufs), juce::PathStrokeType(2.0f));
    g.setColour(colour(kw::palette::accent));
    g.strokePath(curve(out.momentaryLufs), juce::PathStrokeType(3.0f));

    // Gain reduction, block by block, as a filled area.
    juce::Path area;
    // The outline starts on the zero line, follows the block values at their start times and drops
    // back to zero at the last block, which gives a closed shape to fill. runPass adds to
    // blockSeconds and blockGrDb together, so one index serves both.
    area.startNewSubPath(gr.px(0.0), gr.py(0.0));
    for (size_t i = 0; i < render.blockGrDb.size(); ++i)
        area.lineTo(gr.px(render.blockSeconds[i]), gr.py(std::min((double) render.blockGrDb[i], gr.y1)));
    area.lineTo(gr.px(render.blockSeconds.empty() ? 0.0 : render.blockSeconds.back()), gr.py(0.0));
    area.closeSubPath();
    g.setColour(colour(kw::palette::green).withAlpha(0.45f));
    g.fillPath(area);
    g.setColour(colour(kw::palette::green));
    g.strokePath(area, juce::PathStrokeType(1.0f));

    drawLegend(g, {loud.area.getX() + 12.0f, loud.area.getY() + 10.0f},
               {"input, momentary (400 ms)", "output, momentary (400 ms)"},
               {colour(kw::palette::dimInk), colour(kw::palette::accent)});
    drawLegend(g, {gr.area.getX() + 12.0f, gr.area.getY() + 10.0f}, {"largest gain reduction per block"},
               {colour(kw::palette::green)});
    return image;
}

bool RenderPlot::writePng(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    // JUCE opens an existing file for appending. Without going back to the start and truncating,
    // the new picture would follow the old bytes.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, stream) && stream.getStatus().wasOk();
}
