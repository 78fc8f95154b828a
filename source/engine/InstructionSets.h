#pragma once

// What the processor runs beyond the SSE2 every build may assume; the engine's wider code sits in
// files compiled for those sets and is reached only after these checks.
namespace instructionSets
{
bool avxAvailable() noexcept;
bool avx512Available() noexcept; // F and DQ
}
