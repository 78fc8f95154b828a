#pragma once

#include "effects/EffectParams.h"

// The reverb, the digital delay and the chorus take plain arguments rather than the slot's record;
// these are the slot's conversions of the smoothed record into them.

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

ReverbArguments reverbArguments (const EffectParams& params) noexcept;
DelayArguments delayArguments (const EffectParams& params) noexcept;
ChorusArguments chorusArguments (const EffectParams& params) noexcept;
Jun6Arguments jun6Arguments (const EffectParams& params) noexcept;
