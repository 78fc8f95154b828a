#pragma once

// Per-sample coefficient of the pitch glide: after glideSeconds the remaining interval is down to
// exp (-5). 1 when glide is off, so the pitch jumps.
float glideCoefficientFor (float glideSeconds, int glideMode, double sampleRate) noexcept;
