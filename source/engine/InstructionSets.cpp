#include "InstructionSets.h"

namespace
{
    template <typename Check>
    bool checkedOnce (Check&& check) noexcept
    {
        __builtin_cpu_init();
        return check();
    }
}

bool instructionSets::avxAvailable() noexcept
{
    static const bool available = checkedOnce ([] { return __builtin_cpu_supports ("avx") != 0; });
    return available;
}

bool instructionSets::avx512Available() noexcept
{
    static const bool available = checkedOnce ([] { return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0; });
    return available;
}
