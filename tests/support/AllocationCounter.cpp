/*
 * Replaces the global operator new and delete so that every heap allocation goes through allocate,
 * which counts it on the current thread while counting is on. ScopedAllocationCounter switches
 * counting on for its lifetime, remembers the count at its start and reports the difference. On
 * destruction it restores the previous flag, so an inner counter never switches off an outer one.
 * Only allocations count; frees are not tracked.
 */
#include "AllocationCounter.h"
#include <cstdlib>
#include <new>

namespace
{
// Both are per thread, so allocations on other threads never reach a counter.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;

    // A zero-byte request still gets its own block, as operator new must return a distinct
    // pointer.
    if (size == 0)
        size = 1;

    // std::aligned_alloc needs a size that is a multiple of the alignment: 40 bytes at alignment
    // 64 become (40 + 63) / 64 * 64 = 64.
    void* block = alignment > alignof (std::max_align_t)
                      ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc (size);
    // Throwing operator new must report failure with std::bad_alloc rather than return null.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace

// The current total and flag are saved first; the constructor then switches counting on.
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }

void* operator new (std::size_t size) { return allocate (size, alignof (std::max_align_t)); }
void* operator new[] (std::size_t size) { return allocate (size, alignof (std::max_align_t)); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, static_cast<std::size_t> (alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, static_cast<std::size_t> (alignment)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the std::bad_alloc from allocate into a null return.
    try { return allocate (size, alignof (std::max_align_t)); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size, alignof (std::max_align_t)); } catch (...) { return nullptr; }
}
// Blocks from std::malloc and std::aligned_alloc are both released with std::free, so every delete
// form, sized or aligned, uses std::free.
void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, std::size_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
