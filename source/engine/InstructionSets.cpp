#include "InstructionSets.h"

bool instructionSets::avxAvailable() noexcept
{
    static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);
    return available;
}

bool instructionSets::avx512Available() noexcept
{
    static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0);
    return available;
}
