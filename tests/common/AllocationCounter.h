#pragma once

// Counts heap allocations made on one thread while it says so. Linking AllocationCounter.cpp into
// a test executable replaces the global operator new and delete for that whole executable, so it
// goes only into executables of their own.
namespace wumptest
{
class AllocationCounter
{
public:
    // Counts every allocation this thread makes while the guard lives.
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static long count() noexcept;
    static void reset() noexcept;
};
} // namespace wumptest
