/*
 * Replaces the global operator new and delete and, on glibc without sanitizers, the malloc family
 * and a set of blocking lock, wait and sleep calls, so that two totals record what a marked thread
 * does. A Scope raises a thread-local flag; the replacements pass through a counting helper that
 * tests the flag, then forward to the real allocator or to the C library's function. The totals
 * are shared between threads while the flag is not, so other threads run on uncounted. A test
 * calls reset, opens a Scope around the code it examines and then reads count and waits.
 */
#include "tests/common/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define WUMPTEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces these sanitizers by macros of their own. Should a compiler take both branches, the
// second definition is identical to the first and therefore legal.
#define WUMPTEST_SANITIZED 1
#endif

// glibc lets a program replace its malloc family, and its own calls come to the replacement too.
#if defined(__GLIBC__) && defined(__linux__) && !defined(WUMPTEST_SANITIZED)
#define WUMPTEST_WATCH_C_LIBRARY 1
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>
#else
// Defined as 0 and not left undefined, because ordinary C++ expressions below use it as a value.
#define WUMPTEST_WATCH_C_LIBRARY 0
#endif

namespace
{
// A bool with a constant initialiser needs no construction on first use, so the malloc replacement
// can read it at any moment, even before main.
thread_local bool countingThisThread = false;
// Atomic because Scopes may be open on several threads at once. Relaxed order is enough: the
// totals guard no other data.
std::atomic<long> heapCalls{0};
std::atomic<long> waitingCalls{0};

// Runs inside malloc and free, so it must neither allocate nor lock: either would come straight
// back here.
inline void countHeapCall() noexcept
{
    if (countingThisThread)
        heapCalls.fetch_add(1, std::memory_order_relaxed);
}

inline void countWait() noexcept
{
    if (countingThisThread)
        waitingCalls.fetch_add(1, std::memory_order_relaxed);
}

// Serves the unaligned forms of operator new, the nothrow ones included. Failure aborts instead of
// throwing, so no caller ever sees null.
void* allocate(std::size_t size)
{
    // Where malloc is watched it counts this call itself.
    if (!WUMPTEST_WATCH_C_LIBRARY)
        countHeapCall();
    // malloc(0) may return null, which would look like failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (!WUMPTEST_WATCH_C_LIBRARY)
        countHeapCall();
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128, and 0 bytes at 16 become 16.
    const auto a = std::max<std::size_t>((std::size_t) alignment, sizeof(void*));
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a))
        return p;
    std::abort();
}
} // namespace

namespace wumptest
{
AllocationCounter::Scope::Scope() noexcept
{
    countingThisThread = true;
}

AllocationCounter::Scope::~Scope()
{
    // The flag is a bool and not a depth, so the end of an inner Scope also ends the counting of
    // one around it.
    countingThisThread = false;
}

long AllocationCounter::count() noexcept
{
    return heapCalls.load(std::memory_order_relaxed);
}

long AllocationCounter::waits() noexcept
{
    return waitingCalls.load(std::memory_order_relaxed);
}

// Clears the totals of every thread but leaves the flags alone: an open Scope goes on counting
// from zero.
void AllocationCounter::reset() noexcept
{
    heapCalls.store(0, std::memory_order_relaxed);
    waitingCalls.store(0, std::memory_order_relaxed);
}

bool AllocationCounter::watchesTheCLibrary() noexcept
{
    return WUMPTEST_WATCH_C_LIBRARY != 0;
}
} // namespace wumptest

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
// Memory from malloc and from aligned_alloc is released by the same free, so every form of delete
// can ignore size and alignment. Where the C heap is watched, this free is the replacement below
// and the delete counts as a heap call; elsewhere it does not count.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#if WUMPTEST_WATCH_C_LIBRARY
// The heap: counted, then glibc's own allocator. Every pointer freed here came from it.
extern "C"
{
    // glibc's own entry points to its allocator. Calling them directly avoids a dlsym lookup
    // inside malloc, which could itself allocate and recurse.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t size) noexcept
    {
        countHeapCall();
        return __libc_malloc(size);
    }
    void* calloc(size_t count, size_t size) noexcept
    {
        countHeapCall();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, size_t size) noexcept
    {
        countHeapCall();
        return __libc_realloc(p, size);
    }
    void free(void* p) noexcept
    {
        countHeapCall();
        __libc_free(p);
    }
    void* memalign(size_t alignment, size_t size) noexcept
    {
        countHeapCall();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size) noexcept
    {
        countHeapCall();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** result, size_t alignment, size_t size) noexcept
    {
        countHeapCall();
        // The alignment must be a multiple of the pointer size and a power of two. 24 passes the
        // first test where pointers have 8 bytes but fails the second, as 24 & 23 is 16. On either
        // error *result stays untouched.
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}

// The calls that can wait: counted, then the C library's own, looked up once each (dlvsym for the
// condition waits, whose unversioned name dlsym resolves to their old ABI).
namespace
{
// RTLD_NEXT searches after this executable, so it finds the C library's function and not the
// replacement that is asking. Two threads may both meet an empty slot; they look up the same
// address, so the second store changes nothing.
template <typename Function>
Function next(std::atomic<void*>& slot, const char* name, const char* version = nullptr) noexcept
{
    countWait();
    void* f = slot.load(std::memory_order_acquire);
    if (f == nullptr)
    {
        f = version != nullptr ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
        slot.store(f, std::memory_order_release);
    }
    return reinterpret_cast<Function>(f);
}

// Static storage starts these slots at null, so a lock taken before main finds an empty slot and
// looks its function up.
std::atomic<void*> mutexLock, mutexTimedLock, readLock, writeLock, conditionWait, conditionTimedWait,
    semaphoreWait, semaphoreTimedWait, nanoSleep, clockNanoSleep, microSleep, secondSleep;
} // namespace

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* m) noexcept
    {
        return next<int (*)(pthread_mutex_t*)>(mutexLock, "pthread_mutex_lock")(m);
    }
    int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) noexcept
    {
        return next<int (*)(pthread_mutex_t*, const timespec*)>(mutexTimedLock, "pthread_mutex_timedlock")(m,
                                                                                                           t);
    }
    int pthread_rwlock_rdlock(pthread_rwlock_t* l) noexcept
    {
        return next<int (*)(pthread_rwlock_t*)>(readLock, "pthread_rwlock_rdlock")(l);
    }
    int pthread_rwlock_wrlock(pthread_rwlock_t* l) noexcept
    {
        return next<int (*)(pthread_rwlock_t*)>(writeLock, "pthread_rwlock_wrlock")(l);
    }
    // No noexcept from here on: these waits and sleeps are cancellation points, and glibc unwinds
    // the stack through them when a thread is cancelled.
    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        return next<int (*)(pthread_cond_t*, pthread_mutex_t*)>(conditionWait, "pthread_cond_wait",
                                                                "GLIBC_2.3.2")(c, m);
    }
    int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t)
    {
        return next<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)>(
            conditionTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2")(c, m, t);
    }
    int sem_wait(sem_t* s)
    {
        return next<int (*)(sem_t*)>(semaphoreWait, "sem_wait")(s);
    }
    int sem_timedwait(sem_t* s, const timespec* t)
    {
        return next<int (*)(sem_t*, const timespec*)>(semaphoreTimedWait, "sem_timedwait")(s, t);
    }
    int nanosleep(const timespec* t, timespec* left)
    {
        return next<int (*)(const timespec*, timespec*)>(nanoSleep, "nanosleep")(t, left);
    }
    int clock_nanosleep(clockid_t clock, int flags, const timespec* t, timespec* left)
    {
        return next<int (*)(clockid_t, int, const timespec*, timespec*)>(clockNanoSleep, "clock_nanosleep")(
            clock, flags, t, left);
    }
    int usleep(useconds_t microseconds)
    {
        return next<int (*)(useconds_t)>(microSleep, "usleep")(microseconds);
    }
    unsigned int sleep(unsigned int seconds)
    {
        return next<unsigned int (*)(unsigned int)>(secondSleep, "sleep")(seconds);
    }
}
#endif
