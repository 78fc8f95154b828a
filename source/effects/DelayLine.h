#pragma once

#include <algorithm>
#include <vector>

// Power-of-two ring of samples with a 4-point cubic (Catmull-Rom) read. Distance 1 is the sample
// written last.
struct DelayLine
{
    // The only allocation: room for a longest delay of longestDelay samples plus the read's margin.
    void resize (int longestDelay);

    // Skips the work when nothing was written since the last clear: effects are reset on every
    // program change, and most lines are already silent then.
    void clear() noexcept;

    void write (float x) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
        holdsSignal = true;
    }

    float read (float distance) const noexcept
    {
        // Written so that a NaN distance reads at 1 instead of indexing anywhere.
        const float d = distance >= 1.0f ? std::min (distance, static_cast<float> (size - 4)) : 1.0f;
        const int whole = static_cast<int> (d);
        const float f = d - static_cast<float> (whole);

        const int base = (writeIndex - whole + size) & mask;
        const float p1 = at (base);
        const float p0 = at (base + 1);        // one sample newer
        const float p2 = at (base + size - 1); // one older
        const float p3 = at (base + size - 2); // two older

        return p1 + 0.5f * f * (p2 - p0)
               + f * f * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)
               + f * f * f * (1.5f * (p1 - p2) + 0.5f * (p3 - p0));
    }

    std::vector<float> buffer;
    int size = 16;
    int mask = 15;
    int writeIndex = 0;
    bool holdsSignal = false; // set by write; code that fills buffer another way must set it too

private:
    float at (int index) const noexcept { return buffer[static_cast<size_t> (index & mask)]; }
};
