#pragma once

// Where one voice writes its part of the lane route: the five filter streams and the two gain streams
// of its group of four voices, interleaved so that sample i of lane L lies at 4 x i + L.
struct LaneStreams
{
    float* filterInput = nullptr;
    float* g = nullptr;
    float* k = nullptr;
    float* inputGain = nullptr;
    float* outputGain = nullptr;
    float* voiceGainLeft = nullptr;
    float* voiceGainRight = nullptr;
    int lane = 0; // voice index mod 4
};
