/*
 * Turns loudness readings, render statistics and sweep points into fixed-width plain text. Every
 * number goes through one formatter, and the public functions only assemble strings, so nothing is
 * stored between calls and order does not matter. Differences and the sweep's spread are taken
 * from values already rounded to one decimal, which lets a reader redo the subtraction from the
 * printed page. Readings that are not finite become a word or a dash instead of a number.
 */
#include "tools/render/RenderReport.h"

#include "dsp/FetCompressor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The verdict text spells out "1 LU" by hand, so a new limit here needs the same change there.
constexpr double withinLu = 1.0;

// Width is a minimum: shorter text is padded on the left, longer text is kept whole, and 0 means
// no padding.
juce::String fixed(double value, int decimals, int width)
{
    // Zero decimals takes the integer route because juce::String treats a decimal count of 0 as
    // "default format", not as "round to a whole number".
    auto text = std::isfinite(value)
                    ? (decimals == 0 ? juce::String(juce::roundToInt(value)) : juce::String(value, decimals))
                    : juce::String(value < 0 ? "-inf" : "nan");
    // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped so that it reads the
    // same as zero.
    if (text == "-0.0")
        text = "0.0";
    return text.paddedLeft(' ', width);
}

// A level in a column: the number right-aligned, or the word in the place of the number and its unit.
juce::String column(double value, const juce::String& unit, const juce::String& none, int width)
{
    // An empty unit adds no space either, so a table cell keeps exactly its width.
    const auto suffix = unit.isEmpty() ? juce::String() : " " + unit;
    if (std::isfinite(value))
        return fixed(value, 1, width) + suffix;
    // The word is also padded on the right by the length of the missing unit, so whatever follows
    // stays aligned with rows that have a number.
    return none.paddedLeft(' ', width).paddedRight(' ', width + suffix.length());
}

// Output minus input as printed, or "-" where either has no reading.
juce::String change(double in, double out, int width)
{
    if (!std::isfinite(in) || !std::isfinite(out))
        return juce::String("-").paddedLeft(' ', width);
    // With -19.34 in and -19.26 out, both print as -19.3 and the change is 0.0; subtracting the
    // raw values would print 0.1 beside two equal figures.
    return fixed(RenderReport::asPrinted(out) - RenderReport::asPrinted(in), 1, width);
}
} // namespace

double RenderReport::asPrinted(double value)
{
    // Going through the text and back guarantees the same rounding as the printout. Values that
    // are not finite pass through unchanged, so callers can still test for them.
    return std::isfinite(value) ? fixed(value, 1, 0).getDoubleValue() : value;
}

juce::String RenderReport::level(double value, const juce::String& unit, const juce::String& none)
{
    return std::isfinite(value) ? fixed(value, 1, 0) + " " + unit : none;
}

juce::String RenderReport::unmeasured(const LoudnessMeter::Result& measured)
{
    // Only the duration is looked at, so the answer means something only when the loudness itself
    // has no reading.
    return measured.seconds < LoudnessMeter::Result::momentarySeconds ? "too short" : "silent";
}

juce::String RenderReport::summary(const juce::String& title, const LoudnessMeter::Result& in,
                                   const LoudnessMeter::Result& out, const RenderDriver::Result& render)
{
    // A render with no measured wall time reports speed 0 instead of dividing by zero.
    const double speed = render.wallSeconds > 0.0 ? render.processedSeconds / render.wallSeconds : 0.0;
    juce::String s;
    s << title << "\n";
    juce::String loudness;
    loudness << "  loudness        in " << column(in.integratedLufs, "LUFS", unmeasured(in), 6) << "   out "
             << column(out.integratedLufs, "LUFS", unmeasured(out), 6);
    // The change needs both readings. Without it the line may end in the padding of a word such as
    // "silent", which trimEnd below removes.
    if (std::isfinite(in.integratedLufs) && std::isfinite(out.integratedLufs))
        loudness << "   change " << change(in.integratedLufs, out.integratedLufs, 5) << " LU";
    s << loudness.trimEnd() << "\n";
    s << "  loudness range  in " << fixed(in.rangeLu, 1, 6) << " LU     out " << fixed(out.rangeLu, 1, 6)
      << " LU\n";
    const auto peaks = "  true peak       in " + column(in.truePeakDbtp, "dBTP", "silent", 6) + "   out " +
                       column(out.truePeakDbtp, "dBTP", "silent", 6);
    s << peaks.trimEnd() << "\n";
    // With nothing learned, the part level is still printed, but with a note in place of the
    // seconds it was learned from.
    if (render.learnedSeconds <= 0.0)
        s << "  part level " << fixed(render.partLevelDb, 1, 0) << " dB (no programme to learn from)";
    else
    {
        // Past its memory the learner weights the latest programme: a longer file is not "from" 10 s.
        const bool full = render.learnedSeconds >= FetCompressor::maxPartSeconds - 1e-6;
        // 4.2 learned seconds read "from 4.2 s of programme"; once the maximum is reached, to
        // within a millionth of a second, the wording becomes "over the latest".
        s << "  learned part level " << fixed(render.partLevelDb, 1, 0) << " dB ("
          << (full ? "over the latest " + fixed(FetCompressor::maxPartSeconds, 0, 0)
                   : "from " + fixed(render.learnedSeconds, 1, 0))
          << " s of programme" << (render.stateSeconds > 0.0 ? ", the saved state's included)" : ")");
    }
    // Completes the part level line begun in either branch above, which is why neither of them
    // ends in a newline.
    s << ", input trim " << fixed(render.inputGainDb, 1, 0) << " dB\n";
    s << "  gain reduction while signal is present: mean " << fixed(render.meanGrDb(), 1, 0) << " dB, max "
      << fixed(render.maxGrDb(), 1, 0) << " dB\n";
    s << "  speed " << fixed(speed, 0, 0) << "x real time (" << fixed(render.processedSeconds, 1, 0)
      << " s of audio in " << fixed(render.wallSeconds, 2, 0) << " s)\n";
    return s;
}

double RenderReport::spread(const std::vector<SweepPoint>& points)
{
    // Starting with the limits crossed means the first finite reading sets both, and hi stays
    // below lo only if there was none.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto& p : points)
        if (std::isfinite(p.outputLufs))
        {
            lo = std::min(lo, asPrinted(p.outputLufs));
            hi = std::max(hi, asPrinted(p.outputLufs));
        }
    return hi >= lo ? hi - lo : 0.0;
}

juce::String RenderReport::spreadVerdict(const std::vector<SweepPoint>& points)
{
    // Has to come first: spread() returns 0 for no readings, which would otherwise be announced as
    // "0.0 LU, within 1 LU".
    if (std::none_of(points.begin(), points.end(), [](const auto& p) { return std::isfinite(p.outputLufs); }))
        return "no output loudness to measure";
    const double lu = spread(points);
    // Subtracting two one-decimal values can leave a tiny binary remainder, so the spread is
    // rounded again before the comparison; a printed 1.0 then counts as within.
    return fixed(lu, 1, 0) + " LU, " + (asPrinted(lu) <= withinLu ? "within" : "more than") + " 1 LU";
}

juce::String RenderReport::sweepTable(const juce::String& title, const LoudnessMeter::Result& in,
                                      const std::vector<SweepPoint>& points)
{
    // A sweep renders the input itself, so its outputs are as measurable as the input.
    const auto none = unmeasured(in);
    juce::String s;
    s << title << " (input " << level(in.integratedLufs, "LUFS", none) << ")\n";
    // The widths passed in the loop, 4, 8, 9, 10 and 9, are the lengths of these headings; change
    // both together.
    s << "  knob   out LUFS   change LU   mean GR dB   max GR dB\n";
    for (const auto& p : points)
        s << "  " << fixed(p.knob, 0, 4) << "   " << column(p.outputLufs, "", none, 8) << "   "
          << change(in.integratedLufs, p.outputLufs, 9) << "   " << fixed(p.meanGrDb, 1, 10) << "   "
          << fixed(p.maxGrDb, 1, 9) << "\n";
    s << "  spread over the knob (max - min output loudness): " << spreadVerdict(points) << "\n";
    return s;
}
