#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while an instance lives, so a test can
// show that audio-thread code allocates nothing.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

private:
    std::size_t startCount;
    bool wasCounting;
};
