#pragma once

// Knob position 0 to 1 to seconds. The envelope display draws with the same attack and decay curves.
float attackTimeForValue (float v) noexcept;
float decayTimeForValue (float v) noexcept;
float releaseTimeForValue (float v) noexcept;
