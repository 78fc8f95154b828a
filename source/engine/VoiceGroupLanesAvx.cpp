// Compiled for AVX; reached only through instructionSets::avxAvailable().
#include "Double8.h"
#include "VoiceGroupLanesKernel.h"

// Lanes 0 to 3 are one lane group and 4 to 7 the next. The kernel writes each group's streams
// through the LaneStreams of its first lane, streams[0] and streams[4].
std::array<bool, 8> renderVoiceGroupPairLanes (const std::array<Voice*, 8>& voices, const EngineParams& params, int numSamples,
                                               const float* modulation, float bendSemitones,
                                               const std::array<float, 8>& detuneCents, const std::array<float, 8>& gainLeft,
                                               const std::array<float, 8>& gainRight, const std::array<LaneStreams, 8>& streams) noexcept
{
    // Float8 and Double8 give the kernel eight lanes, so one pass of its sample loop serves both
    // groups and their noise and resonance state.
    return voiceGroupLanesKernel::render<Float8, Double8> (voices, params, numSamples, modulation, bendSemitones, detuneCents, gainLeft,
                                                           gainRight, streams);
}
