#pragma once

// What the processor runs beyond the SSE2 every build may assume; the engine's wider code sits in
// files compiled for those sets and is reached only after these checks.
namespace instructionSets
{
bool avxAvailable() noexcept;
bool avx512Available() noexcept; // F and DQ

enum class Widest
{
    sse2,
    avx,
    avx512
};

// Narrows what the checks above report, so that a bench can run each route on one processor; set it
// before rendering, never during.
void limitTo (Widest widest) noexcept;
}
