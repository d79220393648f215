/*
 * Compares usableCores() with a processor count the test can work out by itself. On Linux and
 * Windows a Pinned object narrows the affinity for its lifetime, and the count has to follow it
 * down and back up; on other platforms it is held against the standard library's count.
 */
#include "base/UsableCores.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#if defined(__linux__)
// Pins this thread (the process's main thread, which the count reads) to the first `count` of the
// processors it may use now, and puts the old set back afterwards.
class Pinned
{
public:
    explicit Pinned(int count)
    {
        sched_getaffinity(0, sizeof(before), &before);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        // Takes the lowest allowed processors: from 2, 5 and 7 with a count of 2, it keeps 2 and
        // 5. Processors outside the old set are passed over, so the count is made up of usable
        // ones.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &before))
            {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        pinned = sched_setaffinity(0, sizeof(fewer), &fewer) == 0;
    }
    ~Pinned() { sched_setaffinity(0, sizeof(before), &before); }
    bool ok() const { return pinned; }

    static int available()
    {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    }

private:
    cpu_set_t before;
    bool pinned = false;
};
#elif defined(_WIN32)
class Pinned
{
public:
    explicit Pinned(int count)
    {
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &before, &system);
        DWORD_PTR fewer = 0;
        int taken = 0;
        // Shifting past the highest bit makes the mask 0, which ends the loop when fewer than
        // count processors are allowed.
        for (DWORD_PTR bit = 1; bit != 0 && taken < count; bit <<= 1)
            if (before & bit)
            {
                fewer |= bit;
                ++taken;
            }
        pinned = SetProcessAffinityMask(GetCurrentProcess(), fewer) != 0;
    }
    ~Pinned() { SetProcessAffinityMask(GetCurrentProcess(), before); }
    bool ok() const { return pinned; }

    static int available()
    {
        DWORD_PTR process = 0, system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
        int n = 0;
        // Each step clears the lowest set bit, so binary 1011 goes to 1010, 1000 and 0 in three
        // steps.
        for (; process != 0; process &= process - 1)
            ++n;
        return n;
    }

private:
    DWORD_PTR before = 0;
    bool pinned = false;
};
#endif

#if defined(__linux__) || defined(_WIN32)
TEST(UsableCores, FollowsTheAffinityNotTheMachine)
{
    const int all = Pinned::available();
    ASSERT_GE(all, 1);
    EXPECT_EQ(base::usableCores(), all);
    for (const int count : {1, 2, 3})
    {
        if (count > all)
            continue;
        SCOPED_TRACE(count);
        // Destroyed at the end of each pass, so the next count starts from the full set again.
        const Pinned pinned(count);
        ASSERT_TRUE(pinned.ok());
        EXPECT_EQ(base::usableCores(), count);
    }
    EXPECT_EQ(base::usableCores(), all);
}
#else
TEST(UsableCores, CountsTheProcessors)
{
    const auto all = (int) std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the number is unknown; the expected count is then
    // 1.
    EXPECT_EQ(base::usableCores(), all > 0 ? all : 1);
}
#endif
