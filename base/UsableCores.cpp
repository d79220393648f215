#include "base/UsableCores.h"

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

namespace base
{
namespace
{
int fromAffinity() noexcept
{
#if defined(__linux__)
    // The set grows until it holds every processor the kernel knows of.
    for (int size = 1024; size <= (1 << 16); size *= 2)
    {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr)
            return 0;
        const auto bytes = CPU_ALLOC_SIZE(size);
        const int got = sched_getaffinity(0, bytes, set) == 0 ? CPU_COUNT_S(bytes, set) : -1;
        CPU_FREE(set);
        if (got >= 0)
            return got;
    }
    return 0;
#elif defined(_WIN32)
    // The mask covers one processor group; a process spread over several is left to the fallback.
    USHORT groups = 0;
    if (!GetProcessGroupAffinity(GetCurrentProcess(), &groups, nullptr) && groups > 1)
        return 0;
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return 0;
    int count = 0;
    for (; process != 0; process &= process - 1)
        ++count;
    return count;
#else
    return 0;
#endif
}
} // namespace

int usableCores() noexcept
{
    if (const int pinned = fromAffinity(); pinned > 0)
        return pinned;
    const auto all = (int) std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}
} // namespace base
