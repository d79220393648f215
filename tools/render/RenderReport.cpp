#include "tools/render/RenderReport.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String fixed(double value, int decimals, int width)
{
    auto text = std::isfinite(value)
                    ? (decimals == 0 ? juce::String(juce::roundToInt(value)) : juce::String(value, decimals))
                    : juce::String(value < 0 ? "-inf" : "nan");
    if (text == "-0.0")
        text = "0.0";
    return text.paddedLeft(' ', width);
}
} // namespace

juce::String RenderReport::lufs(double value, int width)
{
    return fixed(value, 1, width);
}

juce::String RenderReport::summary(const juce::String& title, const LoudnessMeter::Result& in,
                                   const LoudnessMeter::Result& out, const RenderDriver::Result& render)
{
    const double change = out.integratedLufs - in.integratedLufs;
    const double speed = render.wallSeconds > 0.0 ? render.processedSeconds / render.wallSeconds : 0.0;
    juce::String s;
    s << title << "\n";
    s << "  loudness        in " << lufs(in.integratedLufs) << " LUFS   out " << lufs(out.integratedLufs)
      << " LUFS   change " << fixed(change, 1, 5) << " LU\n";
    s << "  loudness range  in " << lufs(in.rangeLu) << " LU     out " << lufs(out.rangeLu) << " LU\n";
    s << "  true peak       in " << lufs(in.truePeakDbtp) << " dBTP   out " << lufs(out.truePeakDbtp)
      << " dBTP\n";
    s << "  learned part level " << fixed(render.partLevelDb, 1, 0) << " dB (from "
      << fixed(render.partSeconds, 1, 0) << " s of programme), input trim " << fixed(render.inputGainDb, 1, 0)
      << " dB\n";
    s << "  gain reduction while signal is present: mean " << fixed(render.meanGrDb(), 1, 0) << " dB, max "
      << fixed(render.maxGrDb(), 1, 0) << " dB\n";
    s << "  speed " << fixed(speed, 0, 0) << "x real time (" << fixed(render.processedSeconds, 1, 0)
      << " s of audio in " << fixed(render.wallSeconds, 2, 0) << " s)\n";
    return s;
}

double RenderReport::spread(const std::vector<SweepPoint>& points)
{
    if (points.empty())
        return 0.0;
    const auto [lo, hi] =
        std::minmax_element(points.begin(), points.end(),
                            [](const auto& a, const auto& b) { return a.outputLufs < b.outputLufs; });
    return hi->outputLufs - lo->outputLufs;
}

juce::String RenderReport::sweepTable(const juce::String& title, double inputLufs,
                                      const std::vector<SweepPoint>& points)
{
    juce::String s;
    s << title << " (input " << lufs(inputLufs, 0) << " LUFS)\n";
    s << "  knob   out LUFS   change LU   mean GR dB   max GR dB\n";
    for (const auto& p : points)
        s << "  " << fixed(p.knob, 0, 4) << "   " << lufs(p.outputLufs, 8) << "   " << fixed(p.changeLu, 1, 9)
          << "   " << fixed(p.meanGrDb, 1, 10) << "   " << fixed(p.maxGrDb, 1, 9) << "\n";
    s << "  spread " << fixed(spread(points), 1, 0) << " LU (max - min output loudness over the knob)\n";
    return s;
}
