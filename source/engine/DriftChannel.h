#pragma once

#include <juce_core/juce_core.h>

// One of a voice's six slow random walks; the voice adds it to a fixed character of its own so
// that voices differ from each other and wander.
struct DriftChannel
{
    // Starts a fresh walk from 0 toward a first random target, at a random speed.
    void restart (juce::Random& random) noexcept;

    // Moves toward the target by one block of blockSeconds; near the target, picks a new one.
    void walk (float blockSeconds, juce::Random& random) noexcept;

    float value = 0.0f;  // -1 to 1
    float target = 0.0f; // -1 to 1
    float rate = 0.2f;   // 0.08 to 0.63; time constant 1 / (6 x rate) seconds
};

// Fixed character per channel (pitch, pulse width, cutoff, resonance, envelope time, amplitude)
// and voice slot; voices i and i + 16 share slot i.
inline constexpr int numDriftChannels = 6;
inline constexpr int numDriftSlots = 16;

inline constexpr float driftCharacterTable[numDriftChannels][numDriftSlots] {
    { 0.12f, -0.54f, 0.06f, -0.22f, 0.07f, 0.4f, 0.0f, -0.48f, 0.06f, -0.04f, 0.2f, -0.09f, -0.59f, 0.0f, 0.52f, 0.11f },
    { 0.34f, -0.27f, 0.37f, -0.55f, 0.33f, -0.22f, -0.07f, 0.35f, -0.51f, 0.19f, 0.3f, -0.41f, 0.25f, -0.38f, 0.24f, -0.22f },
    { 0.0f, -0.54f, 1.0f, -0.76f, 0.26f, 0.71f, -0.48f, 0.49f, -0.47f, 1.0f, 0.39f, 0.06f, 0.55f, -0.95f, 0.42f, 1.0f },
    { 0.21f, -0.21f, -0.59f, 0.47f, 0.0f, -0.28f, 0.14f, 0.54f, -0.12f, 0.09f, -0.65f, 0.12f, -0.39f, 0.57f, -0.16f, -0.39f },
    { 1.0f, 0.0f, -1.0f, 1.0f, -0.17f, 0.23f, -1.0f, 0.71f, 0.0f, -0.56f, 0.43f, -1.0f, 0.2f, 1.0f, -0.19f, 0.91f },
    { -0.34f, 0.28f, 0.0f, 0.15f, -0.31f, 0.27f, -0.29f, 0.0f, -0.29f, 0.23f, -0.33f, 0.24f, -0.23f, 0.32f, -0.33f, 0.0f },
};
