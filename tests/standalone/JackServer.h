#pragma once

#include <string>

#include <sys/types.h>

// A JACK server of the test's own on the dummy driver: real timing without a sound card. It runs
// under a name of its own, so that it meets no other server on the machine, and is stopped by its
// process id.
class JackServer
{
public:
    // Whether jackd is installed.
    static bool available();

    JackServer(const std::string& name, int sampleRate, int blockSize);
    ~JackServer();

    // True once it serves clients (it waits up to ten seconds for that).
    bool isServing() const noexcept { return serving; }
    const std::string& getName() const noexcept { return name; }
    // Ends it, as a crash or a quit of the server would.
    void stop();

    // Points this process's JACK clients at the named server (none need run under that name).
    static void useServer(const std::string& name);

private:
    std::string name;
    pid_t pid = -1;
    bool serving = false;
};
