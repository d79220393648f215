/*
 * Turns the argument list into a RenderOptions and holds the help text that describes it. parse
 * walks the arguments once, checking each value as it is read, and stops at the first error with a
 * message and the bad-option exit code. Rules that involve two options wait until the loop is
 * over, so the order in which options are typed does not matter to them. No file is opened here:
 * names are only resolved against the base folder.
 */
#include "tools/render/RenderOptions.h"

#include "dsp/WumpFacts.h"
#include "tools/common/NumberText.h"

namespace
{
RenderFailure bad(const juce::String& text)
{
    return RenderFailure::of(ExitCode::badOption, text);
}

} // namespace

// Resets out first, so nothing from an earlier call survives. After a failure out holds whatever
// was read up to that point and should not be used.
RenderFailure RenderOptions::parse(const juce::StringArray& args, const juce::File& base, RenderOptions& out)
{
    out = RenderOptions();
    bool inputGiven = false;

    auto line = tools::commandLineOf(args);
    while (line.next())
    {
        const auto arg = tools::argumentOf(line);
        juce::String value;
        // Fills value from the current option; a false result leads each caller to its own
        // \"needs\" message.
        const auto next = [&] { return tools::takeValue(line, value); };

        if (line.is("-h", "--help"))
        {
            out.help = true;
        }
        else if (line.is("-o", "--output"))
        {
            // An empty name is refused because getChildFile would resolve it to the base folder
            // itself. The other file options do the same.
            if (!next() || value.isEmpty())
                return bad(arg + " needs a file name");
            // getChildFile keeps an absolute path as it is and puts a relative one under base.
            out.output = base.getChildFile(value);
            out.outputGiven = true;
        }
        else if (line.is("--wump"))
        {
            if (!next())
                return bad("--wump needs a value from 0 to 100");
            // The number goes straight into out.knob before the range is checked, and both ends, 0
            // and 100, are accepted.
            if (!tools::parseNumber(value, out.knob) || out.knob < WumpFacts::knobMin ||
                out.knob > WumpFacts::knobMax)
                return bad("--wump " + value + ": the knob goes from 0 to 100");
            out.knobGiven = true;
        }
        else if (line.is("--automation"))
        {
            if (!next() || value.isEmpty())
                return bad("--automation needs a file of \"seconds value\" lines");
            out.automation = base.getChildFile(value);
        }
        else if (line.is("--block"))
        {
            if (!next())
                return bad("--block needs a size from 1 to 8192");
            // The limits come from minBlock and maxBlock, but the messages spell them out, so a
            // changed limit means changing both texts too.
            if (!tools::parseInteger(value, out.blockSize) || out.blockSize < minBlock ||
                out.blockSize > maxBlock)
                return bad("--block " + value + ": the block size goes from 1 to 8192 samples");
        }
        else if (line.is("--bypass-from", "--bypass-to"))
        {
            double seconds = 0.0;
            if (!next())
                return bad(arg + " needs a time in seconds");
            // Negative times are refused because a negative bypassFrom or bypassTo means \"not
            // given\". A time of 0 is valid and counts as given.
            if (!tools::parseNumber(value, seconds) || seconds < 0.0)
                return bad(arg + " " + value + ": expected a time in seconds, 0 or more");
            (line.is("--bypass-from") ? out.bypassFrom : out.bypassTo) = seconds;
        }
        else if (line.is("--state"))
        {
            if (!next() || value.isEmpty())
                return bad("--state needs a file");
            out.stateIn = base.getChildFile(value);
        }
        else if (line.is("--save-state"))
        {
            if (!next() || value.isEmpty())
                return bad("--save-state needs a file");
            out.stateOut = base.getChildFile(value);
        }
        else if (line.is("--learn-first"))
        {
            out.learnFirst = true;
        }
        else if (line.is("--no-learn-first"))
        {
            // This and --learn-first write the same flag, so the last one on the command line
            // wins.
            out.learnFirst = false;
        }
        else if (line.is("--keep-latency"))
        {
            out.keepLatency = true;
        }
        else if (line.is("-q", "--quiet"))
        {
            out.quiet = true;
        }
        else if (line.is("--progress"))
        {
            out.progress = true;
        }
        else if (line.is("--bits"))
        {
            if (!next())
                return bad("--bits needs 16, 24 or 32");
            // A typed 0 is an error, although out.bits starts at 0: that value is kept to mean
            // that the depth follows the input.
            if (!tools::parseInteger(value, out.bits) || (out.bits != 16 && out.bits != 24 && out.bits != 32))
                return bad("--bits " + value + ": expected 16, 24 or 32 (32 is float)");
        }
        else if (line.is("-f", "--force"))
        {
            out.force = true;
        }
        else if (line.is("--sweep"))
        {
            out.sweep = true;
        }
        else if (line.is("--plot"))
        {
            if (!next() || value.isEmpty())
                return bad("--plot needs a .png file name");
            out.plot = base.getChildFile(value);
            // The check ignores case, so sweep.PNG passes as well.
            if (!out.plot.hasFileExtension("png"))
                return bad("--plot " + value + ": the picture is written as PNG, name it .png");
        }
        else if (line.looksLikeOption() && !line.is("-"))
        {
            return bad("unknown option " + arg + " (see wump-render --help)");
        }
        else
        {
            // A lone \"-\" also ends up here and is treated as a file name.
            if (inputGiven)
                return bad("more than one input file: " + out.input.getFullPathName() + " and " + arg);
            out.input = base.getChildFile(arg);
            inputGiven = true;
        }
    }

    // Help skips the checks between options but not those inside the loop: --help --sweep --wump
    // 20 gives the help, while --help --wump 200 is still an error.
    if (out.help)
        return RenderFailure::none();

    // The span leaves out its end, so equal times would bypass nothing and are refused like
    // reversed ones. An end given alone passes, since bypassFrom is then still negative.
    if (out.hasBypass() && out.bypassFrom >= 0.0 && out.bypassTo >= 0.0 && out.bypassTo <= out.bypassFrom)
        return bad("--bypass-to must come after --bypass-from");
    // An empty File means that the option was not given. knobGiven is needed because out.knob
    // holds a default and cannot show whether --wump was typed.
    if (out.automation != juce::File() && out.knobGiven)
        return bad("--wump and --automation both set the knob: give one of them");
    if (out.sweep && (out.knobGiven || out.automation != juce::File()))
        return bad("--sweep sets the knob itself: leave out --wump and --automation");
    // Tested through outputGiven, so the clash is found from what was typed and not from a derived
    // output name.
    if (out.sweep && out.outputGiven)
        return bad("--sweep renders eleven times and writes no audio: leave out -o");
    if (out.sweep && out.stateOut != juce::File())
        return bad("--save-state saves one render: it does not go with --sweep");
    return RenderFailure::none();
}

// The ranges, defaults and exit codes are plain text here, not built from the constants, so a
// change to any of them has to be repeated by hand.
juce::String RenderOptions::helpText()
{
    return R"(usage: wump-render [options] [INPUT] [-o OUTPUT]

Renders INPUT (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) through Wump, the
one-knob room-mic compressor, at the file's sample rate, and prints a loudness
report. Without INPUT it renders the bundled 20-second demo drum part.

  -o, --output FILE    where to write (format from the extension: .wav .aif/.aiff
                       .flac .ogg); default INPUT-wump.<ext>, or wump-demo.wav
  --wump V             knob position, 0..100 (default 35)
  --automation FILE    knob automation: lines "seconds value", joined by straight
                       lines and read at every block start, as a host does; two
                       points at the same time make a jump; # starts a comment
  --block N            block size in samples, 1..8192 (default 512)
  --bypass-from S      host bypass from S seconds (blocks starting in the span)
  --bypass-to S        ... up to S seconds (either may be given alone)
  --state FILE         start from a saved plug-in state: its knob (unless --wump
                       or --automation) and its learned part level; with
                       --no-learn-first the render starts as the reopened session
  --save-state FILE    write the plug-in state after the render
  --learn-first        play the input once to learn the part level, then render
                       as a session that has been playing (the default)
  --no-learn-first     render from a fresh (or --state) plug-in
  --keep-latency       keep the 6-sample delay (default: output lines up with input)
  --bits 16|24|32      output sample format, 32 = float (default 24; 32 for float input)
  --sweep              render at knob 0, 10, ..., 100 and print loudness and gain
                       reduction per knob (no audio is written)
  --plot FILE.png      draw the sweep, or the gain reduction over time
  -f, --force          replace existing output files (never the input)
  --progress           show progress where stderr is not a terminal too: a line
                       per tenth of the work (on a terminal the bar is the default)
  -q, --quiet          no progress bar, no report and no list of the files
                       written (a sweep still prints its table)
  -h, --help           this text

Output files are written beside their final name and renamed when complete:
an error or an interrupt leaves no partial file.

exit codes:
  0    done
  2    bad option or option value (knob, block size, --bits, automation line)
  3    input missing or unreadable
  4    input format not recognised
  5    input has more than two channels
  6    output cannot be written (missing folder, no permission, disk full)
  7    output exists (use --force) or is the input itself
  8    --state file missing or not a saved Wump state
  9    input holds no samples
  130  interrupted (SIGINT; 143 for SIGTERM)
)";
}
