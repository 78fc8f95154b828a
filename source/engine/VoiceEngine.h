#pragma once

#include "EngineParams.h"

// The polyphonic sound source. The processor fills its parameters once per block; the engine
// itself never reads the parameter tree.
class VoiceEngine
{
public:
    void setVoiceCount (int count) noexcept;
    void setUnison (bool on, int voicesPerNote) noexcept;
    void setLfo (float rateHz, bool saw, bool triangle, bool square, float sourceMix, float amount) noexcept;

    int voiceCount = 8;   // notes that can sound at once, 1 to 16
    int unisonVoices = 1; // voices per key press while unison is on, 1 to 8
    bool unisonOn = false;
    EngineParams params;

    double oversampledRate = 192000.0;

    float lfoIncrement = 0.0f; // phase advance per oversampled sample
    float lfoSourceMix = 0.0f; // share of the random source
    float lfoAmount = 0.0f;    // depth before the mod wheel adds to it
    bool lfoSaw = false;
    bool lfoTriangle = true;
    bool lfoSquare = false;

    float wheelBend = 0.0f; // -1 to 1
    float wheelMod = 0.0f;  // 0 to 1
    bool sustainDown = false;
};
