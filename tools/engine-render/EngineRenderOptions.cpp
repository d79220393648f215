/*
 * Turns the renderer's command line into settings, or into an error message that main prints with
 * the usage text. One pass over the arguments stores each option as it is met, so a repeated
 * option keeps its last value; the checks that need several settings together run after that pass.
 * Parsing stops at the first bad option, and settings stored before it stay changed, so the struct
 * is meant for use only once parse has returned true.
 */
#include "tools/engine-render/EngineRenderOptions.h"

#include "dsp/WumpFacts.h"
#include "tools/common/CommandLine.h"

const char* EngineRenderOptions::usage() noexcept
{
    return "usage: wump-engine-render [options] INPUT -o OUTPUT\n"
           "Renders raw 32-bit float samples (little-endian, interleaved) through the compressor.\n"
           "  --rate HZ          sample rate (default 48000)\n"
           "  --channels 1|2     channels interleaved in INPUT (default 2)\n"
           "  --mono             render the first channel alone, as a mono instance\n"
           "  --knob V           knob 0..100 (default 35)\n"
           "  --automation FILE  knob automation, lines \"seconds value\", read at every block start\n"
           "  --block N          block size 1..8192 (default 512)\n"
           "  --simd LEVEL       run at most scalar, sse2, avx2 or neon code (the output is the same)\n"
           "  --print-simd       print the vector level that runs (alone: print it and stop)\n";
}

bool EngineRenderOptions::parse(int argc, const char* const* argv, std::string& error)
{
    tools::CommandLine line(argc, argv);
    while (line.next())
    {
        const std::string& arg = line.argument();
        // An option that wants a value and has none left falls through to the unknown ones.
        const bool hasValue = line.hasValue();
        std::string value;
        double d = 0.0;
        int whole = 0;
        if (line.is("-h", "--help"))
            help = true;
        else if (line.is("--mono"))
            mono = true;
        else if (line.is("--print-simd"))
            printSimd = true;
        else if (line.is("-o", "--output") && line.takeValue(value))
            output = value;
        else if (line.is("--automation") && line.takeValue(value))
            automation = value;
        else if (line.is("--rate") && line.takeValue(value))
        {
            // readNumber refuses nan and infinity, so a plain range test is enough. The value is
            // whatever argument comes next: in "--rate --mono" the text "--mono" is taken and then
            // refused as a number.
            if (!tools::readNumber(value, d) || d < 1000.0 || d > 1536000.0)
            {
                error = "--rate: expected 1000..1536000";
                return false;
            }
            sampleRate = d;
        }
        else if (line.is("--channels") && line.takeValue(value))
        {
            if (!tools::readNumber(value, d) || (d != 1.0 && d != 2.0))
            {
                error = "--channels: expected 1 or 2";
                return false;
            }
            // The cast is exact, since only 1.0 and 2.0 get here; "2e0" counts as 2.
            channels = (int) d;
        }
        else if (line.is("--knob") && line.takeValue(value))
        {
            if (!tools::readNumber(value, d) || d < WumpFacts::knobMin || d > WumpFacts::knobMax)
            {
                error = "--knob: expected 0..100";
                return false;
            }
            knob = d;
        }
        else if (line.is("--block") && line.takeValue(value))
        {
            if (!tools::readWholeNumber(value, whole) || whole < 1 || whole > 8192)
            {
                error = "--block: expected a whole number 1..8192";
                return false;
            }
            blockSize = whole;
        }
        else if (line.is("--simd") && line.takeValue(value))
        {
            if (!base::SimdDispatch::parse(value.c_str(), simd))
            {
                error = "--simd: expected scalar, sse2, avx2 or neon";
                return false;
            }
            // Kept apart from the level itself: simd starts at scalar, which would otherwise read
            // as a limit that nobody asked for.
            limitSimd = true;
        }
        else if (line.looksLikeOption())
        {
            error =
                hasValue || arg == "-o" ? "unknown option " + arg : "unknown option or missing value: " + arg;
            return false;
        }
        else if (input.empty())
            input = arg;
        else
        {
            error = "more than one input: " + arg;
            return false;
        }
    }
    // Help, or the vector level alone, needs no files. The test comes after the loop, so a bad
    // option behind --help still fails, and --print-simd with just one of INPUT and -o goes on to
    // the check below.
    if (help || (printSimd && input.empty() && output.empty()))
        return true;
    if (input.empty() || output.empty())
    {
        error = "an INPUT and -o OUTPUT are needed";
        return false;
    }
    // main truncates the output after reading the input, so one path for both would replace the
    // source. The paths are compared as text.
    if (input == output)
    {
        error = "the output is the input";
        return false;
    }
    return true;
}
