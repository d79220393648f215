#include "tools/engine-render/EngineRenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool number(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}
} // namespace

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
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() { return argv[++i]; };
        double d = 0.0;
        if (arg == "-h" || arg == "--help")
            help = true;
        else if (arg == "--mono")
            mono = true;
        else if (arg == "--print-simd")
            printSimd = true;
        else if ((arg == "-o" || arg == "--output") && hasValue)
            output = value();
        else if (arg == "--automation" && hasValue)
            automation = value();
        else if (arg == "--rate" && hasValue)
        {
            if (!number(value(), d) || d < 1000.0 || d > 1536000.0)
            {
                error = "--rate: expected 1000..1536000";
                return false;
            }
            sampleRate = d;
        }
        else if (arg == "--channels" && hasValue)
        {
            if (!number(value(), d) || (d != 1.0 && d != 2.0))
            {
                error = "--channels: expected 1 or 2";
                return false;
            }
            channels = (int) d;
        }
        else if (arg == "--knob" && hasValue)
        {
            if (!number(value(), d) || d < 0.0 || d > 100.0)
            {
                error = "--knob: expected 0..100";
                return false;
            }
            knob = d;
        }
        else if (arg == "--block" && hasValue)
        {
            if (!number(value(), d) || d != std::floor(d) || d < 1.0 || d > 8192.0)
            {
                error = "--block: expected a whole number 1..8192";
                return false;
            }
            blockSize = (int) d;
        }
        else if (arg == "--simd" && hasValue)
        {
            if (!base::SimdDispatch::parse(value(), simd))
            {
                error = "--simd: expected scalar, sse2, avx2 or neon";
                return false;
            }
            limitSimd = true;
        }
        else if (!arg.empty() && arg[0] == '-')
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
    if (help || (printSimd && input.empty() && output.empty()))
        return true;
    if (input.empty() || output.empty())
    {
        error = "an INPUT and -o OUTPUT are needed";
        return false;
    }
    if (input == output)
    {
        error = "the output is the input";
        return false;
    }
    return true;
}
