/*
 * Runs a jackd process for the length of a test. The constructor spawns it and asks jack_lsp every
 * 100 ms whether the named server answers, until it does, jackd exits or ten seconds pass. From
 * then on the process id and the serving flag hold the state, and stop(), which the destructor
 * also calls, ends and reaps the process.
 */
#include "tests/standalone/JackServer.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const jackd = "/usr/bin/jackd";
const char* const jackLsp = "/usr/bin/jack_lsp";

pid_t spawnQuietly(std::vector<std::string> args)
{
    std::vector<char*> argv;
    // The pointers borrow from args, which is taken by value and so outlives the spawn; the list
    // must end in a null.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

int exitCode(pid_t pid)
{
    int status = 0;
    // A failed spawn arrives as -1 and leaves as -1, so it cannot pass for an exit code of 0.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

bool JackServer::available()
{
    return access(jackd, X_OK) == 0 && access(jackLsp, X_OK) == 0;
}

JackServer::JackServer(const std::string& serverName, int sampleRate, int blockSize) : name(serverName)
{
    // -r before the driver: no real-time scheduling, which an ordinary user may not have.
    pid = spawnQuietly({jackd, "-r", "-n", name, "-d", "dummy", "-r", std::to_string(sampleRate), "-p",
                        std::to_string(blockSize)});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid > 0 && !serving && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        serving = exitCode(spawnQuietly({jackLsp, "-s", name})) == 0;
        // Reaps a jackd that has already exited, which ends the loop and keeps stop() from
        // signalling an id that may since belong to another process.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            pid = -1;
    }
}

JackServer::~JackServer()
{
    stop();
}

void JackServer::stop()
{
    // kill() with -1 would signal every process the user may signal, so a failed or already
    // stopped server must not get that far.
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    serving = false;
}

void JackServer::useServer(const std::string& serverName)
{
    setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
}
