/*
 * Sizes and clears the ring: resize rounds the delay plus an 8-sample margin up to a power of two,
 * at least 16, so that the mask can wrap indices.
 */
#include "DelayLine.h"

void DelayLine::resize (int longestDelay)
{
    const int needed = std::max (longestDelay + 8, 16);
    int newSize = 16;
    while (newSize < needed)
        newSize *= 2;

    size = newSize;
    mask = newSize - 1;
    buffer.assign (static_cast<size_t> (newSize), 0.0f);
    writeIndex = 0;
    holdsSignal = false;
}

void DelayLine::clear() noexcept
{
    if (! holdsSignal)
        return;

    std::fill (buffer.begin(), buffer.end(), 0.0f);
    holdsSignal = false;
}
