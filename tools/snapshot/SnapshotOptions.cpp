/*
 * Turns the arguments of the snapshot tool into a filled options object, or into one line of error
 * text. The parser walks the arguments once, with one branch per option, and returns at the first
 * problem. Options may come in any order, and a repeated one overrides the earlier value. The help
 * text lives here too, as a literal to be kept in step with the branches and limits.
 */
#include "tools/snapshot/SnapshotOptions.h"

#include "dsp/WumpFacts.h"
#include "tools/common/NumberText.h"

juce::String SnapshotOptions::parse(const juce::StringArray& args, const juce::File& base,
                                    SnapshotOptions& out)
{
    // Starts from the defaults, so nothing is left over if the caller passes a used object. After
    // an error the object may be partly filled and should not be used.
    out = SnapshotOptions();
    out.output = base.getChildFile("wump-snapshot.png");

    auto line = tools::commandLineOf(args);
    while (line.next())
    {
        const auto arg = tools::argumentOf(line);
        juce::String value;
        // Fetches the argument's value into the string above; false means there was none, and the
        // caller answers with its own "needs" message.
        const auto next = [&] { return tools::takeValue(line, value); };
        double number = 0.0;

        if (line.is("-h", "--help"))
        {
            // Parsing goes on after this, so a bad option later in the line is still reported as
            // an error instead of the help being shown.
            out.help = true;
        }
        else if (line.is("-o", "--output"))
        {
            if (!next() || value.isEmpty())
                return arg + " needs a file name";
            // An absolute path is taken as it is, since getChildFile applies base only to relative
            // ones.
            out.output = base.getChildFile(value);
        }
        else if (line.is("--knob"))
        {
            if (!next())
                return "--knob needs a value from 0 to 100";
            // The limits come from WumpFacts, but the messages here spell out 0 and 100 and have
            // to follow if the range moves.
            if (!tools::parseNumber(value, number) || number < WumpFacts::knobMin ||
                number > WumpFacts::knobMax)
                return "--knob " + value + ": the knob goes from 0 to 100";
            out.knob = (float) number;
        }
        else if (line.is("--scale"))
        {
            if (!next())
                return "--scale needs a pixel scale from 1 to 3";
            // The scale multiplies the picture, not the editor: the default 560x420 at scale 2
            // gives 1120x840 pixels.
            if (!tools::parseNumber(value, number) || number < 1.0 || number > 3.0)
                return "--scale " + value + ": the pixel scale goes from 1 to 3";
            out.scale = (float) number;
        }
        else if (line.is("--seconds", "--silence"))
        {
            if (!next())
                return arg + " needs a time in seconds";
            // Both times share this check, and the limit applies to each separately, so 600
            // seconds of drums followed by 600 of silence is accepted.
            if (!tools::parseNumber(value, number) || number < 0.0 || number > maxSeconds)
                return arg + " " + value + ": expected seconds from 0 to " + juce::String((int) maxSeconds);
            (line.is("--seconds") ? out.seconds : out.silence) = number;
        }
        else if (line.is("--size"))
        {
            if (!next())
                return "--size needs a size WxH";
            // Splits at the first lower-case x: "800x600" gives "800" and "600". A value with no x
            // at all is turned down by the check below.
            const auto w = value.upToFirstOccurrenceOf("x", false, false);
            const auto h = value.fromFirstOccurrenceOf("x", false, false);
            // The numbers are parsed straight into the result, and the ranges are tested only once
            // both have been read, so a rejected size can already have replaced the default.
            if (!value.containsChar('x') || !tools::parseInteger(w, out.width) ||
                !tools::parseInteger(h, out.height) || out.width < 1 || out.height < 1 ||
                out.width > maxSide || out.height > maxSide)
                return "--size " + value + ": expected WxH, each from 1 to " + juce::String(maxSide) +
                       " pixels";
        }
        else if (line.is("--sheet"))
        {
            out.sheet = true;
        }
        else if (line.is("--plain"))
        {
            out.plain = true;
        }
        else
        {
            // There are no positional arguments, so a bare word such as a file name without -o
            // ends up here too.
            return (line.looksLikeOption() ? "unknown option " : "unexpected argument ") + arg +
                   " (see wump-snapshot --help)";
        }
    }
    // The empty string is the success value that callers test for.
    return {};
}

// Defaults, ranges and exit codes are written out by hand. A change to the fields or limits of the
// class, to the castle's stage values or to main's return codes needs an edit here as well.
juce::String SnapshotOptions::helpText()
{
    // The raw string keeps its line breaks and ends with one, so the caller prints it without
    // adding another.
    return R"(usage: wump-snapshot [-o out.png] [--knob 0..100] [--size WxH] [--scale 1..3]
                     [--seconds N] [--silence S] [--sheet] [--plain]

Renders the editor offscreen to a PNG (default wump-snapshot.png).

  -o, --output FILE  where to write the picture
  --knob V           knob position, 0..100 (default 35)
  --size WxH         editor size in pixels, each side 1..4096 (default 560x420)
  --scale S          pixel scale of the picture, 1..3 (default 1)
  --seconds N        feed N seconds of generated drums through the processor first,
                     with a scene tick every 1/60 s (0..600)
  --silence S        then let S seconds pass without audio (0..600)
  --sheet            the six castle stages (knob 0, 20, 35, 50, 75, 100), three by two
  --plain            the plain face, shown when scene art is missing: one scene layer
                     is left out of the art
  -h, --help         this text

exit codes:
  0    done
  1    the picture could not be written
  2    bad option or option value
)";
}
