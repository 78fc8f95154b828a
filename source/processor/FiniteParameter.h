#pragma once

#include <atomic>
#include <cmath>

// A parameter's plain value as the sound sees it. A host may automate NaN, which the framework
// passes into the parameter tree unchecked; the sound keeps the last finite value instead, and takes
// the next finite one at once.
class FiniteParameter
{
public:
    explicit FiniteParameter (std::atomic<float>& treeValue) noexcept
        : raw (&treeValue), lastFinite (std::isfinite (treeValue.load()) ? treeValue.load() : 0.0f)
    {
    }

    // The audio thread's reading, or that of a thread serialised with it.
    float read() noexcept
    {
        const float value = raw->load (std::memory_order_relaxed);
        if (! std::isfinite (value))
            return lastFinite.load (std::memory_order_relaxed);
        lastFinite.store (value, std::memory_order_relaxed);
        return value;
    }

    // Any thread: the tree's value while it is finite, else the last finite one read.
    float peek() const noexcept
    {
        const float value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : lastFinite.load (std::memory_order_relaxed);
    }

private:
    std::atomic<float>* raw;
    std::atomic<float> lastFinite;
};
