#pragma once

#include <cstring>
#include <numbers>

// Values many test files use alike. Files compiled together must name one entity, not define their own
// twice, so each file takes these by a using-declaration.
namespace shared_test_values
{
using std::numbers::pi;

// The rate the effect units and the effect section are tested at.
inline constexpr double rate = 48000.0;

// The engine's rate: 44.1 kHz four times over.
inline constexpr double oversampledRate = 176400.0;

inline bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace shared_test_values
