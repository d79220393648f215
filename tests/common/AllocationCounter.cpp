#include "tests/common/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (countingThisThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (countingThisThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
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
    countingThisThread = false;
}

long AllocationCounter::count() noexcept
{
    return allocations.load(std::memory_order_relaxed);
}

void AllocationCounter::reset() noexcept
{
    allocations.store(0, std::memory_order_relaxed);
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
