/*
 * Wraps std::expm1 so the coefficient keeps precision for tiny exponents.
 */
#include "ApproachCoefficient.h"
#include <cmath>

float approachCoefficient (double exponent) noexcept
{
    return static_cast<float> (-std::expm1 (-exponent));
}
