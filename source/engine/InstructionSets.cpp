/*
 * Reports the wider instruction sets this processor runs, each probed once and then narrowed by
 * one shared limit.
 */
#include "InstructionSets.h"

namespace
{
// Starts at the widest, so the checks report the hardware alone until limitTo is called.
instructionSets::Widest limit = instructionSets::Widest::avx512;
}

bool instructionSets::avxAvailable() noexcept
{
    static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);
    return available && limit >= Widest::avx;
}

bool instructionSets::avx512Available() noexcept
{
    static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0);
    return available && limit >= Widest::avx512;
}

void instructionSets::limitTo (Widest widest) noexcept
{
    limit = widest;
}
