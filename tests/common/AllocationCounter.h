#pragma once

// Counts what a real-time thread must not do, on one thread while it says so: heap calls and calls
// that can wait. Linking AllocationCounter.cpp into a test executable replaces the global operator
// new and delete and, on glibc, the C library's malloc family and its locks and sleeps for that whole
// executable, so it goes only into executables of their own.
namespace wumptest
{
class AllocationCounter
{
public:
    // Counts every such call this thread makes while the guard lives.
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Heap calls: operator new and, where the C heap is watched, malloc, calloc, realloc, the
    // aligned allocations and every free (free(NULL) too: a real-time checker reports it all the same).
    static long count() noexcept;
    // Calls that can wait: mutex and read-write locks, condition and semaphore waits, sleeps.
    static long waits() noexcept;
    static void reset() noexcept;

    // False under the sanitizers, whose runtimes own malloc and the locks: then only operator new
    // is counted, and no waits.
    static bool watchesTheCLibrary() noexcept;
};
} // namespace wumptest
