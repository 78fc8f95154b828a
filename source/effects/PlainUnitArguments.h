#pragma once

#include "effects/EffectParams.h"
#include <algorithm>

// The reverb, the digital delay and the chorus take plain arguments rather than the slot's record;
// these are the slot's conversions of the smoothed record into them, with the echo time that the
// delays share.

struct ReverbArguments
{
    int variant; // room, plate, hall, spring
    float size;
    float damping;
    float preDelaySeconds;
    float mix;
};

struct DelayArguments
{
    float leftSeconds;
    float rightSeconds;
    float feedback;
    float tone;
    float highPass;
    bool pingPong;
    float mix;
};

struct ChorusArguments
{
    float rateHz;
    float depthMs;
    float delayMs;
    float feedback;
    int voices;
    bool triangle;
    bool stereo;
    float mix;
};

struct Jun6Arguments
{
    float rateHz;
    float depthMs;
    float phaseDegrees;
    float mix;
};

// The echo time of the digital delay, the tape echo and the pitch delay: the selected tempo division
// when S1 "sync" is on, else knob A over 20 ms to 2 s.
double echoTimeSeconds (const EffectParams& params) noexcept;

// An echo time, in seconds or samples, limited to shortest..longest; the min/max order lands a NaN
// on shortest, so that it never reaches a read point.
inline double clampedEchoTime (double time, double shortest, double longest) noexcept
{
    return std::max (shortest, std::min (time, longest));
}

ReverbArguments reverbArguments (const EffectParams& params) noexcept;
DelayArguments delayArguments (const EffectParams& params) noexcept;
ChorusArguments chorusArguments (const EffectParams& params) noexcept;
Jun6Arguments jun6Arguments (const EffectParams& params) noexcept;
