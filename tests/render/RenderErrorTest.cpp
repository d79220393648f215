/*
 * Runs the command line renderer as a separate process and checks what a user or script sees: exit
 * code, stdout, stderr and the files left in the folder. The fixture fills a working folder with
 * good and bad inputs for each test. Most tests take a snapshot of that folder, run a command and
 * compare, so a leftover or altered file counts as a failure. The signal and terminal tests start
 * the process themselves, because they must act on it or read from it while it runs.
 */
#include "tests/common/KnobHelpText.h"
#include "tests/render/RenderRig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Makes a sine that advances 0.05 radians per sample. Each channel starts one radian after the one
// before, so the channels differ.
juce::AudioBuffer<float> tone(int channels, int length, float amplitude = 0.25f)
{
    juce::AudioBuffer<float> b(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample(c, i, amplitude * (float) std::sin(0.05 * i + c));
    return b;
}

// One failing command line with its expected exit code and a fragment of its message. Only a
// fragment is matched, so the wording around it may change.
struct ErrorCase
{
    const char* what;
    juce::StringArray args;
    int code;
    const char* mentions; // a piece of the one stderr line
};

// The rig is a member, so each test gets its own, filled again by SetUp, and no test sees
// another's output.
class RenderErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.writeAudio("in.wav", tone(2, 4800));
        rig.writeAudio("three.wav", tone(3, 4800));
        rig.writeAudio("empty.wav", tone(2, 0));
        rig.file("existing.wav").replaceWithText("keep me");
        rig.file("notaudio.wav").replaceWithText("RIFF? no, just text pretending to be audio\n");
        rig.file("bad.txt").replaceWithText("# knob moves\n0 35\n0.5 fifty\n1.0 60\n");
        rig.file("backwards.txt").replaceWithText("1.0 35\n0.5 60\n");
        rig.file("garbage.state").replaceWithText("not a state");
        // A state of the right form whose knob the plug-in refuses.
        juce::XmlElement nanKnob("STATE");
        auto* param = nanKnob.createNewChildElement("PARAM");
        param->setAttribute("id", "wump");
        param->setAttribute("value", "nan");
        juce::MemoryBlock unusable;
        juce::AudioProcessor::copyXmlToBinary(nanKnob, unusable);
        rig.file("nan.state").replaceWithData(unusable.getData(), unusable.getSize());
        rig.file("folder").createDirectory();
    }

    RenderRig rig;
};
} // namespace

TEST_F(RenderErrors, EachKindOfFailureHasItsCodeAndOneLineAndLeavesNothingBehind)
{
    // Some rows combine conditions to fix which rule wins. Force doesn't allow writing over the
    // input or onto a folder. The row without samples asks for audio, plot and state at once, so
    // that none of the three may be left behind. The values 100.5, -1, 0 and 8193 lie just outside
    // the accepted ranges.
    const std::vector<ErrorCase> cases = {
        {"missing input", {"missing.wav", "-o", "out.wav"}, 3, "missing.wav: no such file"},
        {"a folder as input", {"folder", "-o", "out.wav"}, 3, "folder"},
        {"not audio", {"notaudio.wav", "-o", "out.wav"}, 4, "not a WAV, AIFF, FLAC or Ogg"},
        {"three channels", {"three.wav", "-o", "out.wav"}, 5, "3 channels"},
        {"no samples",
         {"empty.wav", "-o", "out.wav", "--plot", "out.png", "--save-state", "out.state"},
         9,
         "empty.wav: holds no audio"},
        {"no samples, sweep", {"empty.wav", "--sweep", "--plot", "out.png"}, 9, "holds no audio"},
        {"knob above range", {"in.wav", "-o", "out.wav", "--wump", "100.5"}, 2, "0 to 100"},
        {"knob below range", {"in.wav", "-o", "out.wav", "--wump", "-1"}, 2, "0 to 100"},
        {"knob not a number", {"in.wav", "-o", "out.wav", "--wump", "35x"}, 2, "--wump 35x"},
        {"knob value missing", {"in.wav", "-o", "out.wav", "--wump"}, 2, "--wump needs"},
        {"block zero", {"in.wav", "-o", "out.wav", "--block", "0"}, 2, "1 to 8192"},
        {"block too large", {"in.wav", "-o", "out.wav", "--block", "8193"}, 2, "1 to 8192"},
        {"block fractional", {"in.wav", "-o", "out.wav", "--block", "2.5"}, 2, "--block 2.5"},
        {"bits", {"in.wav", "-o", "out.wav", "--bits", "12"}, 2, "16, 24 or 32"},
        {"float FLAC", {"in.wav", "-o", "out.flac", "--bits", "32"}, 2, "FLAC"},
        {"unknown output format", {"in.wav", "-o", "out.xyz"}, 2, "unknown output format"},
        {"unknown option", {"in.wav", "-o", "out.wav", "--frobnicate"}, 2, "--frobnicate"},
        {"bypass span backwards",
         {"in.wav", "-o", "out.wav", "--bypass-from", "2", "--bypass-to", "1"},
         2,
         "bypass"},
        {"automation line", {"in.wav", "-o", "out.wav", "--automation", "bad.txt"}, 2, "bad.txt:3:"},
        {"automation backwards",
         {"in.wav", "-o", "out.wav", "--automation", "backwards.txt"},
         2,
         "backwards.txt:2:"},
        {"automation missing", {"in.wav", "-o", "out.wav", "--automation", "none.txt"}, 2, "none.txt"},
        {"knob twice",
         {"in.wav", "-o", "out.wav", "--automation", "bad.txt", "--wump", "3"},
         2,
         "--automation"},
        {"output folder missing", {"in.wav", "-o", "nowhere/out.wav"}, 6, "does not exist"},
        {"output is a folder", {"in.wav", "-o", "folder", "--force"}, 6, "folder"},
        {"output exists", {"in.wav", "-o", "existing.wav"}, 7, "--force"},
        {"output is the input", {"in.wav", "-o", "in.wav", "--force"}, 7, "input"},
        {"state is the input", {"in.wav", "-o", "out.wav", "--save-state", "in.wav", "--force"}, 7, "input"},
        {"plot exists", {"in.wav", "-o", "out.wav", "--plot", "existing.png"}, 7, "existing.png"},
        {"sweep with an output", {"in.wav", "--sweep", "-o", "out.wav"}, 2, "--sweep"},
        {"sweep with a knob", {"in.wav", "--sweep", "--wump", "50"}, 2, "--sweep"},
        {"two inputs", {"in.wav", "in.wav", "-o", "out.wav"}, 2, "more than one input"},
        {"state missing", {"in.wav", "-o", "out.wav", "--state", "none.state"}, 8, "none.state"},
        {"state garbage",
         {"in.wav", "-o", "out.wav", "--state", "garbage.state"},
         8,
         "not a saved Wump state"},
        {"state the plug-in would not restore",
         {"in.wav", "-o", "out.wav", "--state", "nan.state"},
         8,
         "not a saved Wump state"},
    };
    // Must exist before the first snapshot, or the comparison would count it as a change.
    rig.file("existing.png").replaceWithText("a picture");

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a leftover is blamed on the command that made it.
        const auto before = rig.snapshot();
        const auto r = rig.run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.err.startsWith("wump-render: ")) << r.err;
        // The trailing newline is trimmed first, so any newline still found means a second line.
        EXPECT_EQ(r.err.trimEnd().indexOfChar('\n'), -1) << "more than one line: " << r.err;
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err;
        EXPECT_TRUE(r.out.isEmpty()) << r.out;
        EXPECT_TRUE(rig.snapshot() == before) << "the folder changed";
    }
}

TEST_F(RenderErrors, ForceReplacesAnOutputButNeverTheInput)
{
    const auto input = rig.snapshot().at("in.wav");
    const auto r = rig.run({"in.wav", "-o", "existing.wav", "--force", "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Quiet means silent, and no progress bar goes to a stderr that is not a terminal.
    EXPECT_TRUE(r.out.isEmpty()) << r.out;
    EXPECT_TRUE(r.err.isEmpty()) << r.err;
    // The output has as many samples as the input, so the processing delay neither lengthens nor
    // shortens the file.
    EXPECT_EQ(rig.readAudio("existing.wav").getNumSamples(), 4800);
    EXPECT_TRUE(rig.snapshot().at("in.wav") == input);

    // Without -o the result goes beside the input under its own name.
    const auto d = rig.run({"in.wav"});
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_TRUE(d.out.contains("-> in-wump.wav")) << d.out;
    EXPECT_TRUE(d.err.isEmpty()) << d.err;
    EXPECT_EQ(rig.readAudio("in-wump.wav").getNumSamples(), 4800);
    EXPECT_TRUE(rig.snapshot().at("in.wav") == input);
}

TEST_F(RenderErrors, HelpListsTheExitCodes)
{
    const auto r = rig.run({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* line : {"--automation FILE", "--sweep", "--plot FILE.png", "--progress",
                             "exit codes:", "  7 ", "  9 ", "  130 "})
        EXPECT_TRUE(r.out.contains(line)) << line;
    // The knob text comes from a shared helper, so the help output has to agree with that one
    // wording.
    EXPECT_TRUE(r.out.contains("--wump V             knob position, " + wumptest::knobHelpText())) << r.out;
}

TEST_F(RenderErrors, AnInterruptRemovesThePartialOutput)
{
    // A long render: the demo at one sample per block.
    for (int sig : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(sig);
        const auto before = rig.snapshot();
        const pid_t pid = rig.start({"--block", "1", "-o", "late.wav", "--save-state", "late.state"});
        // The temporary files appear before the render starts; wait for them.
        bool seen = false;
        // Polls every 10 ms for up to about five seconds. Two extra files are expected, one for
        // the audio and one for the saved state. A signal sent before they exist would not test
        // their removal.
        for (int i = 0; i < 500 && !seen; ++i)
        {
            juce::Thread::sleep(10);
            seen = rig.snapshot().size() == before.size() + 2;
        }
        ASSERT_TRUE(seen);
        ::kill(pid, sig);
        // Follows the shell convention of 128 plus the signal number: 130 for SIGINT, which the
        // help also lists, and 143 for SIGTERM. A render that ended before the signal would give
        // another code and fail here.
        EXPECT_EQ(RenderRig::wait(pid), 128 + sig);
        // Neither the temporary files nor the final names may remain, and this also gives the
        // second signal an unchanged folder to start from.
        EXPECT_TRUE(rig.snapshot() == before);
    }
}

TEST_F(RenderErrors, TheProgressBarIsDrawnOnATerminalOnly)
{
    // The same render with stderr on a pseudo-terminal: now the bar is drawn (and cleared at the end).
    rig.writeAudio("long.wav", tone(2, 48000 * 4));
    int terminal = -1;
    // The child gets the new terminal as stdin, stdout and stderr, while the parent reads the
    // other end.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // The child leaves only through exec or _exit, so it never returns into the test framework or
    // runs its exit handlers. Codes 99 and 98 tell a failed chdir from a failed exec when the
    // parent checks the status.
    if (pid == 0)
    {
        if (::chdir(rig.folder().getFullPathName().toRawUTF8()) != 0)
            ::_exit(99);
        // stdout to a file, so that only stderr reaches the terminal.
        const int out = ::open("report.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::execl(WUMP_RENDER_PATH, WUMP_RENDER_PATH, "long.wav", "-o", "out.wav", (char*) nullptr);
        ::_exit(98);
    }
    std::string seen;
    char chunk[4096];
    for (;;)
    {
        const ssize_t n = ::read(terminal, chunk, sizeof(chunk));
        // On Linux a read from the terminal fails with an error, not a zero count, once the child
        // has closed its end. Both therefore count as the end of output.
        if (n <= 0)
            break;
        seen.append(chunk, (size_t) n);
    }
    ::close(terminal);
    // Waiting comes after the reading, because a child whose terminal buffer is full would block
    // and never exit.
    EXPECT_EQ(RenderRig::wait(pid), 0);
    // One bar per pass, each named, each to its own 100%, with the time left of the whole job.
    const auto learning = seen.find("wump-render learning  [");
    const auto rendering = seen.find("wump-render rendering [");
    ASSERT_NE(learning, std::string::npos) << seen;
    ASSERT_NE(rendering, std::string::npos) << seen;
    EXPECT_LT(learning, rendering);
    // The backward search starts at the rendering bar, so it can only find a 100% drawn before it,
    // by the learning pass. The forward search below finds the one for rendering.
    EXPECT_NE(seen.rfind("100%", rendering), std::string::npos) << "the learning bar stops short";
    EXPECT_NE(seen.find("100%", rendering), std::string::npos) << seen;
    EXPECT_NE(seen.find(" s left"), std::string::npos) << seen;
    // This is the terminal sequence that erases to the end of the line.
    EXPECT_NE(seen.find("\033[K"), std::string::npos) << "the bar is not cleared";
    EXPECT_TRUE(rig.file("report.txt").loadFileAsString().contains("-> out.wav"));
}

TEST_F(RenderErrors, ProgressGoesToAPipeOnlyWhenAskedForALinePerTenth)
{
    rig.writeAudio("two.wav", tone(2, 48000 * 2));
    // A command with the phase names its progress lines must show, in that order. The rows also
    // state that an explicit progress request still prints under quiet, and that skipping the
    // learning pass removes its phase. Force is needed because the rows write the same a.wav
    // again.
    struct Case
    {
        const char* what;
        juce::StringArray args;
        juce::StringArray phases; // in order; empty: no progress at all
    };
    const Case cases[] = {
        {"not asked", {"two.wav", "-o", "a.wav", "--force"}, {}},
        {"asked", {"two.wav", "-o", "a.wav", "--force", "--progress"}, {"learning", "rendering"}},
        {"asked, quiet",
         {"two.wav", "-o", "a.wav", "--force", "--progress", "--quiet"},
         {"learning", "rendering"}},
        {"asked, no learning pass",
         {"two.wav", "-o", "a.wav", "--force", "--progress", "--no-learn-first"},
         {"rendering"}},
        {"asked, sweep", {"two.wav", "--sweep", "--progress"}, {"sweep"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto r = rig.run(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        juce::StringArray lines;
        lines.addLines(r.err.trimEnd());
        lines.removeEmptyStrings();
        if (c.phases.isEmpty())
        {
            EXPECT_TRUE(lines.isEmpty()) << r.err;
            continue;
        }
        // "wump-render: 30% (learning), about 1 s left": tenths, rising, to 100, phases in order.
        int lastPercent = 0, phase = 0;
        for (const auto& line : lines)
        {
            ASSERT_TRUE(line.startsWith("wump-render: ")) << line;
            // The number is read from the text after the prefix and stops at the percent sign, so
            // "30% (learning)" gives 30.
            const int percent = line.fromFirstOccurrenceOf(": ", false, false).getIntValue();
            EXPECT_EQ(percent % 10, 0) << line;
            // The percentage covers the whole job and doesn't start again with a new phase.
            // Starting from 0, the strict comparison also rules out a 0% line and a repeated
            // tenth.
            EXPECT_GT(percent, lastPercent) << line;
            lastPercent = percent;
            const auto named =
                line.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false);
            // The index moves forward only. A line that repeats the current phase leaves it alone,
            // while an unknown name, or a return to an earlier phase, runs it off the end and
            // fails the next check.
            while (phase < c.phases.size() && named != c.phases[phase])
                ++phase;
            EXPECT_LT(phase, c.phases.size()) << "unexpected or out-of-order phase: " << line;
        }
        EXPECT_EQ(lastPercent, 100) << r.err;
        // Stopping at the last index shows that the final phase was reached and named.
        EXPECT_EQ(phase, c.phases.size() - 1) << "the last phase is never named: " << r.err;
        // A single render crosses every tenth; the sweep polls its workers and may skip some.
        if (!c.args.contains("--sweep"))
        {
            // Ten lines are 10, 20 and so on to 100, each exactly once, given the checks on every
            // line above.
            EXPECT_EQ(lines.size(), 10) << r.err;
        }
    }
}
