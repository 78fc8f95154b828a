#pragma once

#include "EngineParams.h"
#include "LaneStreams.h"
#include "Voice.h"
#include <array>

// The voice part of the lane route for one lane group, its four voices computed together, one per
// lane of a four-float vector. For every voice that sounds or steals it does what
// Voice::renderLanes does, bit for bit, and returns the voices' active flags. The voices must be
// prepared (their filter controls follow every sample).
std::array<bool, 4> renderVoiceGroupLanes (const std::array<Voice*, 4>& voices, const EngineParams& params, int numSamples,
                                           const float* modulation, float bendSemitones,
                                           const std::array<float, 4>& detuneCents, const std::array<float, 4>& gainLeft,
                                           const std::array<float, 4>& gainRight, const std::array<LaneStreams, 4>& streams) noexcept;

// The same for two lane groups at once, their eight voices eight lanes wide; each group gets what
// renderVoiceGroupLanes gives it. Only where instructionSets::avxAvailable().
std::array<bool, 8> renderVoiceGroupPairLanes (const std::array<Voice*, 8>& voices, const EngineParams& params, int numSamples,
                                               const float* modulation, float bendSemitones,
                                               const std::array<float, 8>& detuneCents, const std::array<float, 8>& gainLeft,
                                               const std::array<float, 8>& gainRight, const std::array<LaneStreams, 8>& streams) noexcept;

// The same for four lane groups at once, sixteen lanes wide. Only where
// instructionSets::avx512Available().
std::array<bool, 16> renderFourVoiceGroupLanes (const std::array<Voice*, 16>& voices, const EngineParams& params, int numSamples,
                                                const float* modulation, float bendSemitones,
                                                const std::array<float, 16>& detuneCents, const std::array<float, 16>& gainLeft,
                                                const std::array<float, 16>& gainRight, const std::array<LaneStreams, 16>& streams) noexcept;
