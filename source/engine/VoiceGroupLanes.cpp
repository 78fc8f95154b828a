/*
 * Gives the engine its four-lane voice renderer by instantiating the shared kernel at its
 * narrowest width, the width the AVX and AVX-512 entry points widen to eight and sixteen lanes.
 */
#include "VoiceGroupLanes.h"
#include "Double4.h"
#include "VoiceGroupLanesKernel.h"

std::array<bool, 4> renderVoiceGroupLanes (const std::array<Voice*, 4>& voices, const EngineParams& params, int numSamples,
                                           const float* modulation, float bendSemitones,
                                           const std::array<float, 4>& detuneCents, const std::array<float, 4>& gainLeft,
                                           const std::array<float, 4>& gainRight, const std::array<LaneStreams, 4>& streams) noexcept
{
    // Double4 holds the phase increments and cutoff coefficients, which the kernel works out in
    // double precision. A lane whose voice neither sounds nor steals comes back false.
    return voiceGroupLanesKernel::render<Float4, Double4> (voices, params, numSamples, modulation, bendSemitones, detuneCents, gainLeft,
                                                           gainRight, streams);
}
