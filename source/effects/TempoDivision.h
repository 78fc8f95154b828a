#pragma once

#include <algorithm>
#include <array>

// Beats (quarter notes) of the selector items "1/16", "1/16.", "1/8", "1/8.", "1/4", "1/4.", "1/2",
// "1/2.", "1/1".
inline constexpr std::array<double, 9> divisionBeatsTable { 0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0 };

// A selector index past the end reads as the last division, a negative one as the first.
constexpr double divisionBeats (int division) noexcept
{
    return division < 0 ? divisionBeatsTable.front()
                        : divisionBeatsTable[static_cast<size_t> (std::min (division, 8))];
}

// Length of a tempo division in seconds, in double precision as the synced units need it.
constexpr double syncedSeconds (int division, double bpm) noexcept
{
    return divisionBeats (division) * 60.0 / bpm;
}
