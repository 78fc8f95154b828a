// Compiled for AVX-512 F and DQ; reached only through instructionSets::avx512Available().
#include "Double16.h"
#include "VoiceGroupLanesKernel.h"

// The lanes form four quads, one per lane group. streams[0], [4], [8] and [12] give each group its
// stream pointers, and each quad keeps its own random stream and resonance segments.
std::array<bool, 16> renderFourVoiceGroupLanes (const std::array<Voice*, 16>& voices, const EngineParams& params, int numSamples,
                                                const float* modulation, float bendSemitones,
                                                const std::array<float, 16>& detuneCents, const std::array<float, 16>& gainLeft,
                                                const std::array<float, 16>& gainRight, const std::array<LaneStreams, 16>& streams) noexcept
{
    // Double16 carries the phase increments and cutoff coefficients of all four groups, so one
    // pass computes them for sixteen voices.
    return voiceGroupLanesKernel::render<Float16, Double16> (voices, params, numSamples, modulation, bendSemitones, detuneCents, gainLeft,
                                                             gainRight, streams);
}
