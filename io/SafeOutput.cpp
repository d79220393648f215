/*
 * Writes an output under a temporary name and moves it onto the target only once it is finished. A
 * caller runs open, fills the temporary file, then calls commit; discard, which the destructor
 * also calls, drops whatever was not committed. Each open output also holds a slot in a static
 * table of paths, which the signal handler walks to unlink the temporary files before the process
 * exits.
 */
#include "io/SafeOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Paths the signal handler may remove: fixed storage, written before the file is created and
// cleared after it is renamed or removed, so that the handler needs no allocation and no lock.
constexpr int maxSlots = 8;
constexpr size_t maxPath = 4096;
char pendingPaths[maxSlots][maxPath];
volatile std::sig_atomic_t pendingUsed[maxSlots];

// Returns -1 when the path with its terminator is longer than maxPath or when no slot is free.
// open then fails rather than create a file the signal handler could not find.
int claimSlot(const juce::String& path)
{
    const auto utf8 = path.toStdString();
    if (utf8.size() + 1 > maxPath)
        return -1;
    for (int i = 0; i < maxSlots; ++i)
        if (pendingUsed[i] == 0)
        {
            std::memcpy(pendingPaths[i], utf8.c_str(), utf8.size() + 1);
            // Set last, so that the handler does not take up a slot whose path is still being
            // copied.
            pendingUsed[i] = 1;
            return i;
        }
    return -1;
}

void releaseSlot(int slot)
{
    if (slot >= 0 && slot < maxSlots)
        pendingUsed[slot] = 0;
}

// Uses only unlink, write and _exit, which may be called from a signal handler. The exit code is
// 128 plus the signal number: 130 for SIGINT (2), 143 for SIGTERM (15).
extern "C" void removePendingAndExit(int sig)
{
    for (int i = 0; i < maxSlots; ++i)
        if (pendingUsed[i] != 0)
            ::unlink(pendingPaths[i]);
    static const char message[] = "wump-render: interrupted; no output written\n";
    const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof(message) - 1);
    (void) ignored;
    ::_exit(128 + sig);
}
} // namespace

SafeOutput::~SafeOutput()
{
    discard();
}

bool SafeOutput::sameFile(const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;
    if (a == b)
        return true;
    // stat follows links, so device and inode also match when two different paths lead to one
    // file. A target that does not exist yet fails stat and counts as a different file.
    struct stat sa, sb;
    if (::stat(a.getFullPathName().toRawUTF8(), &sa) != 0 ||
        ::stat(b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

RenderFailure SafeOutput::open(const juce::File& file, const juce::File& input, bool force,
                               const juce::String& what)
{
    discard();
    const auto path = file.getFullPathName();
    if (sameFile(file, input))
        return RenderFailure::of(ExitCode::outputRefused,
                                 what + " " + path + " is the input file; it is never overwritten");
    if (file.isDirectory())
        return RenderFailure::of(ExitCode::outputUnwritable, what + " " + path + " is a folder");
    if (file.exists() && !force)
        return RenderFailure::of(ExitCode::outputRefused,
                                 what + " " + path + " exists; use --force to replace it");
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory())
        return RenderFailure::of(ExitCode::outputUnwritable, what + " " + path + ": the folder " +
                                                                 folder.getFullPathName() +
                                                                 " does not exist");

    // A hidden name in the same folder, so that the final rename is atomic and never crosses devices.
    const auto name = "." + file.getFileName() + ".partial-" + juce::String((int) ::getpid());
    auto candidate = folder.getChildFile(name);
    // For out.wav in process 4321 this tries .out.wav.partial-4321, then the same name with -2, -3
    // and so on.
    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile(name + "-" + juce::String(n));

    // Claimed before the file is created, so that a signal right after creation finds the path.
    // Unlinking a path that is not there yet does no harm.
    slot = claimSlot(candidate.getFullPathName());
    if (slot < 0 || !candidate.create().wasOk() || !candidate.existsAsFile())
    {
        releaseSlot(slot);
        slot = -1;
        return RenderFailure::of(ExitCode::outputUnwritable,
                                 what + " " + path + ": cannot write in " + folder.getFullPathName());
    }
    target = file;
    temporary = candidate;
    return RenderFailure::none();
}

RenderFailure SafeOutput::commit()
{
    if (!isOpen())
        return RenderFailure::of(ExitCode::outputUnwritable, "internal: output was not opened");
    if (::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        // Taken before discard, whose own file calls may change errno.
        const auto why = juce::String(std::strerror(errno));
        discard();
        return RenderFailure::of(ExitCode::outputUnwritable, target.getFullPathName() + ": " + why);
    }
    // Released only after the rename: a signal in between unlinks a name that is already gone and
    // leaves the target alone.
    releaseSlot(slot);
    slot = -1;
    temporary = juce::File();
    return RenderFailure::none();
}

// Can be repeated: with no temporary file and slot -1 it changes nothing, which is the state
// commit leaves for the destructor.
void SafeOutput::discard()
{
    if (temporary != juce::File())
        temporary.deleteFile();
    releaseSlot(slot);
    slot = -1;
    temporary = juce::File();
}

void SafeOutput::installSignalHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = removePendingAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
