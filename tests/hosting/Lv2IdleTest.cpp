// What instances cost a host while nothing is asked of them, loaded through lilv as Linux hosts and
// checkers load the bundle: no thread of the plug-in's own, so nothing wakes; and a checker that
// makes each call in a forked child, then lets the child end, sees every child end.

#include "tests/hosting/Lv2Host.h"
#include "tests/hosting/Lv2TestAudio.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string stereoUri = WUMP_LV2_URI;
const std::string monoUri = WUMP_LV2_URI "-mono";

int threadsInProcess()
{
    int n = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* e = readdir(tasks))
            n += e->d_name[0] != '.';
        closedir(tasks);
    }
    return n;
}

std::vector<std::unique_ptr<Lv2Host::Instance>> runningInstances(Lv2Host& host, int count)
{
    std::vector<std::unique_ptr<Lv2Host::Instance>> instances;
    for (int i = 0; i < count; ++i)
    {
        const bool mono = i % 2 == 1;
        instances.push_back(std::make_unique<Lv2Host::Instance>(
            host, mono ? monoUri : stereoUri, std::vector<const LV2_Feature*>{host.mapFeature()}));
        if (!instances.back()->valid())
            break;
        instances.back()->activate();
        instances.back()->process(Audio(mono ? 1 : 2, std::vector<float>(512, 0.1f)), {256});
    }
    return instances;
}

// The exit code of a child that runs the call and then ends as a program does (static destructors
// and all), or -1 if it has not ended within the time.
int childEnds(const std::function<void()>& call, std::chrono::seconds within)
{
    const pid_t child = fork();
    if (child == 0)
    {
        call();
        std::exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}
} // namespace

TEST(Lv2Idle, InstancesStartNoThread)
{
    Lv2Host host;
    const int before = threadsInProcess();
    {
        auto instances = runningInstances(host, 8);
        ASSERT_EQ(instances.size(), 8u);
        ASSERT_TRUE(instances.back()->valid());
        EXPECT_EQ(threadsInProcess(), before) << "after instantiate, activate and run";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(threadsInProcess(), before) << "while idle";
    }
    EXPECT_EQ(threadsInProcess(), before) << "after cleanup";
}

// Each call in a child of its own, as a fork-per-call checker makes them; some children clean up,
// some leave their instances to the end of the program.
TEST(Lv2Idle, ForkedChildrenEndAfterEachCall)
{
    Lv2Host host;
    const struct
    {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"instantiate, then cleanup", [&host] { Lv2Host::Instance(host, stereoUri, {host.mapFeature()}); }},
        {"instantiate, left alive",
         [&host] { static_cast<void>(new Lv2Host::Instance(host, monoUri, {host.mapFeature()})); }},
        {"run, left alive", [&host] { static_cast<void>(new auto(runningInstances(host, 2))); }},
        {"run, then cleanup", [&host] { runningInstances(host, 3); }},
    };
    for (const auto& c : calls)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(childEnds(c.call, std::chrono::seconds(10)), 0);
    }

    // Instances the parent made before forking: the child has none of the parent's threads, and
    // must not wait for them as it ends.
    auto parents = runningInstances(host, 2);
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(childEnds([&parents]
                        { parents.front()->process(Audio(2, std::vector<float>(256, 0.1f)), {256}); },
                        std::chrono::seconds(10)),
              0)
        << "run in a child of a parent with instances";
}
