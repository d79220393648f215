/*
 * Checks the snapshot command line at two levels: parsing called directly in the test process, and
 * the built program started as a child. The parser returns its error as text, empty meaning
 * success, and fills an options object passed in by the caller. The two parsing tests need no
 * files or processes. The last test goes through the run helper to see what only a real process
 * shows: exit code, output stream and files left behind.
 */
#include "tools/snapshot/SnapshotOptions.h"
#include "tests/common/KnobHelpText.h"

#include <gtest/gtest.h>

namespace
{
// Relative output names are resolved against this folder in the parsing tests, and the scratch
// folder is created in it.
const juce::File base = juce::File::getSpecialLocation(juce::File::tempDirectory);

struct Run
{
    // Stays -1 if the program could not be started, which matches neither expected exit code, 0
    // nor 2.
    int code = -1;
    juce::String out;
};

// The built program in a scratch folder of its own; stdout or stderr as asked.
Run run(const juce::StringArray& args, const juce::File& folder, bool wantErrors)
{
    juce::StringArray command{WUMP_SNAPSHOT_PATH};
    command.addArray(args);
    juce::ChildProcess process;
    Run result;
    // The working directory belongs to the whole test process. The child inherits it when started,
    // so it is switched just for the start and put back before the early return.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();
    const bool started =
        process.start(command, wantErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut);
    previous.setAsCurrentWorkingDirectory();
    if (!started)
        return result;
    // Read before waiting: a child that fills the pipe would block until someone reads it. Reading
    // lasts until the output ends, so the 60 second limit covers only the wait after that.
    result.out = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    result.code = (int) process.getExitCode();
    return result;
}
} // namespace

TEST(SnapshotOptions, BadValuesAreOneLineErrors)
{
    struct Case
    {
        juce::StringArray args;
        // A fragment the error has to contain, not its full wording.
        const char* mentions;
    };
    const Case cases[] = {
        {{"--knob", "150"}, "--knob 150: the knob goes from 0 to 100"},
        {{"--knob", "-0.5"}, "0 to 100"},
        {{"--knob", "nan"}, "--knob nan"},
        {{"--knob", "abc"}, "--knob abc"},
        {{"--knob", "35x"}, "--knob 35x"},
        {{"--knob"}, "--knob needs a value"},
        {{"--scale", "4"}, "--scale 4: the pixel scale goes from 1 to 3"},
        {{"--scale", "0.5"}, "1 to 3"},
        {{"--scale"}, "--scale needs"},
        {{"--size", "0x0"}, "--size 0x0"},
        {{"--size", "560"}, "WxH"},
        {{"--size", "560x"}, "WxH"},
        {{"--size", "5000x400"}, "4096"},
        {{"--size", "56.5x42"}, "WxH"},
        {{"--size"}, "--size needs"},
        {{"--seconds", "-1"}, "--seconds -1"},
        {{"--seconds", "1e9"}, "0 to 600"},
        {{"--silence", "inf"}, "--silence inf"},
        {{"--silence"}, "--silence needs"},
        {{"-o"}, "-o needs a file name"},
        {{"--output", ""}, "--output needs"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"picture.png"}, "unexpected argument picture.png"},
        // An option is no value for the one before it.
        {{"--knob", "--plain"}, "--knob --plain"},
    };
    for (const auto& c : cases)
    {
        SnapshotOptions options;
        const auto error = SnapshotOptions::parse(c.args, base, options);
        // Also fails when a bad value is accepted, since an empty error contains none of the
        // fragments.
        EXPECT_TRUE(error.contains(c.mentions)) << c.args.joinIntoString(" ") << ": " << error;
        EXPECT_EQ(error.indexOfChar('\n'), -1) << error;
    }
}

TEST(SnapshotOptions, GoodValuesAreTaken)
{
    SnapshotOptions options;
    ASSERT_TRUE(SnapshotOptions::parse({"--knob", "62.5", "--scale", "1.5", "--size", "700x460", "--seconds",
                                        "2", "--silence", "0.5", "--sheet", "--plain", "-o", "pic.png"},
                                       base, options)
                    .isEmpty());
    EXPECT_FLOAT_EQ(options.knob, 62.5f);
    EXPECT_FLOAT_EQ(options.scale, 1.5f);
    EXPECT_EQ(options.width, 700);
    EXPECT_EQ(options.height, 460);
    EXPECT_DOUBLE_EQ(options.seconds, 2.0);
    EXPECT_DOUBLE_EQ(options.silence, 0.5);
    EXPECT_TRUE(options.sheet);
    EXPECT_TRUE(options.plain);
    EXPECT_EQ(options.output, base.getChildFile("pic.png"));

    // The ends of each range are in it.
    for (const auto& args : {juce::StringArray{"--knob", "0", "--scale", "1", "--size", "1x1"},
                             juce::StringArray{"--knob", "100", "--scale", "3", "--size", "4096x4096"}})
        EXPECT_TRUE(SnapshotOptions::parse(args, base, options).isEmpty()) << args.joinIntoString(" ");

    // The same object last took knob 100 and earlier the output pic.png, so getting 35 and the
    // default name back shows that parsing resets options that are not given.
    ASSERT_TRUE(SnapshotOptions::parse({}, base, options).isEmpty());
    EXPECT_EQ(options.output, base.getChildFile("wump-snapshot.png"));
    EXPECT_FLOAT_EQ(options.knob, 35.0f);
}

TEST(SnapshotOptions, TheProgramRefusesBadOptionsWithCodeTwoAndWritesNothing)
{
    // A name not yet in use, so the folder starts empty and the later count of 0 covers just these
    // runs.
    const auto folder = base.getNonexistentChildFile("wump-snapshot-test", "", false);
    ASSERT_TRUE(folder.createDirectory());
    for (const auto& args : {juce::StringArray{"--knob", "150"}, juce::StringArray{"--size", "0x0"},
                             juce::StringArray{"--scale"}})
    {
        const auto r = run(args, folder, true);
        EXPECT_EQ(r.code, 2) << args.joinIntoString(" ");
        EXPECT_TRUE(r.out.startsWith("wump-snapshot: ")) << r.out;
        // The closing line break is trimmed first, so any left over would mean a second line.
        EXPECT_EQ(r.out.trimEnd().indexOfChar('\n'), -1) << r.out;
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // Help is expected on stdout, unlike the errors above.
    const auto help = run({"--help"}, folder, false);
    EXPECT_EQ(help.code, 0);
    for (const char* line : {"--sheet", "--plain", "shown when scene art is missing", "exit codes:", "  2 "})
        EXPECT_TRUE(help.out.contains(line)) << line;
    // The spacing is part of the match, so realigning the help columns means changing this text
    // too.
    EXPECT_TRUE(help.out.contains("--knob V           knob position, " + wumptest::knobHelpText()))
        << help.out;
    // Reached even after failed expectations, because EXPECT checks do not leave the test.
    folder.deleteRecursively();
}
