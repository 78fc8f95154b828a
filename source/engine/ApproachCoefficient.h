#pragma once

// Per-sample coefficient 1 - exp(-exponent) of an exponential approach, rounded to float.
// Formed as -expm1 in double: for long times the exponent is tiny and 1 - exp in float cancels
// to a few significant bits.
float approachCoefficient (double exponent) noexcept;
