#include "VoiceGroupLanes.h"
#include "Double4.h"
#include "EnvelopeLanes.h"
#include "OscillatorLanes.h"
#include "RandomStreamLanes.h"
#include "VoiceSamplePath.h"
#include <limits>

using namespace voiceSamplePath;

namespace
{
    Float4 maskOf (const std::array<bool, 4>& flags) noexcept
    {
        return _mm_castsi128_ps (_mm_setr_epi32 (flags[0] ? -1 : 0, flags[1] ? -1 : 0, flags[2] ? -1 : 0, flags[3] ? -1 : 0));
    }

    template <typename Function>
    void forEachLane (int laneMask, Function&& function)
    {
        if (laneMask == 0)
            return;

        for (int lane = 0; lane < 4; ++lane)
            if ((laneMask >> lane & 1) != 0)
                function (lane);
    }

    // LadderFilter's resonance controls, four lanes wide: the feedback from the table and the input
    // gain that goes with it. The table entries are looked up again only when a lane moved to
    // another segment.
    struct ResonanceLanes
    {
        void set (Float4 resonance, Float4& k, Float4& inputGain) noexcept
        {
            const auto& table = LadderFilter::resonanceTable;
            const Float4 scaled = clampLanes (resonance, 0.0f, 1.0f) * 10.0f;

            // The index min (int (scaled), 9); the clamp keeps it 0 or more in a NaN lane too.
            const __m128i truncated = _mm_cvttps_epi32 (scaled.value);
            const __m128i nine = _mm_set1_epi32 (9);
            const __m128i aboveNine = _mm_cmpgt_epi32 (truncated, nine);
            const __m128i index = _mm_andnot_si128 (_mm_cmpgt_epi32 (_mm_setzero_si128(), truncated),
                                                    _mm_or_si128 (_mm_and_si128 (aboveNine, nine), _mm_andnot_si128 (aboveNine, truncated)));

            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (index, segment)) != 0xffff)
            {
                segment = index;
                alignas (16) int i[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (i), index);
                low = Float4::of (table[(size_t) i[0]], table[(size_t) i[1]], table[(size_t) i[2]], table[(size_t) i[3]]);
                high = Float4::of (table[(size_t) i[0] + 1], table[(size_t) i[1] + 1], table[(size_t) i[2] + 1], table[(size_t) i[3] + 1]);
            }

            k = low + (high - low) * (scaled - Float4 (_mm_cvtepi32_ps (index)));
            inputGain = k * 0.044f + 1.0f;
        }

        __m128i segment = _mm_set1_epi32 (-1);
        Float4 low {}, high {};
    };

    // The voice fields a note start changes, one lane per voice.
    struct RunningLanes
    {
        void load (int lane, const Voice& voice) noexcept
        {
            oscA.loadLane (lane, voice.oscA);
            oscB.loadLane (lane, voice.oscB);
            filterEnv.loadLane (lane, voice.filterEnv);
            ampEnv.loadLane (lane, voice.ampEnv);
            pitch.setLane (lane, voice.currentPitch);
            glide.setLane (lane, voice.glideOffset);
            target.setLane (lane, voice.targetPitch);
            velocity.setLane (lane, voice.velocity);
            fade.setLane (lane, voice.fadeGain);
            fadeStep.setLane (lane, voice.fadeStep);
            noise.setSeed (lane, voice.phaseRandom.getSeed());
        }

        void store (int lane, Voice& voice) const noexcept
        {
            oscA.storeLane (lane, voice.oscA);
            oscB.storeLane (lane, voice.oscB);
            filterEnv.storeLane (lane, voice.filterEnv);
            ampEnv.storeLane (lane, voice.ampEnv);
            voice.currentPitch = pitch.lane (lane);
            voice.glideOffset = glide.lane (lane);
            voice.fadeGain = fade.lane (lane);
            voice.fadeStep = fadeStep.lane (lane);
            voice.phaseRandom.setSeed (noise.getSeed (lane));
        }

        OscillatorLanes oscA, oscB;
        EnvelopeLanes filterEnv, ampEnv;
        Float4 pitch {}, glide {}, target {}, velocity {}, fade {}, fadeStep {};
        RandomStreamLanes noise;
    };
}

std::array<bool, 4> renderVoiceGroupLanes (const std::array<Voice*, 4>& voices, const EngineParams& params, int numSamples,
                                           const float* modulation, float bendSemitones,
                                           const std::array<float, 4>& detuneCents, const std::array<float, 4>& gainLeft,
                                           const std::array<float, 4>& gainRight, const std::array<LaneStreams, 4>& streams) noexcept
{
    std::array<bool, 4> active {};
    std::array<Voice::BlockSetup, 4> blocks {};
    int firstActive = -1;

    for (int lane = 0; lane < 4; ++lane)
    {
        auto& voice = *voices[(size_t) lane];

        if ((voice.isSounding() || voice.stealing)
            && voice.beginBlock (params, numSamples, bendSemitones, detuneCents[(size_t) lane], gainLeft[(size_t) lane],
                                 gainRight[(size_t) lane], blocks[(size_t) lane]))
        {
            active[(size_t) lane] = true;
            firstActive = firstActive < 0 ? lane : firstActive;
        }
    }

    if (firstActive < 0)
        return active;

    // All but the pitch offset are the same for every voice of a block.
    const auto& shared = blocks[(size_t) firstActive];
    const EngineParams p = params;
    const bool revision3 = shared.revision3, oscAOn = shared.oscAOn, oscBOn = shared.oscBOn;
    const float keyboardAmount = shared.keyboardAmount, lowFactor = shared.lowFactor;
    const float scaledFreqB = shared.freqScale * p.oscBFreq;
    const float fineB = p.oscBFine * 0.01f;
    const Float4 activeLanes = maskOf (active);
    const double sampleRate = voices[(size_t) firstActive]->sampleRate;
    const float filterRate = voices[(size_t) firstActive]->filter.sampleRate;
    const int activeBits = laneBits (activeLanes);
    const Float4 zero = 0.0f;

    // Copies, so that the stores to the streams cannot make the compiler reload them.
    RunningLanes s;
    Float4 pitchA {}, incrementA {}, pitchB {}, incrementB {}, pitchOffset {}, glideCoefficient {}, noiseGain {};
    Float4 controlCv {}, controlResonance {}, g {}, k {}, inputGain {}, outputGain {};
    Float4 ramp[numRamps] {}, rampStep[numRamps] {};

    for (int lane = 0; lane < 4; ++lane)
    {
        const auto& voice = *voices[(size_t) lane];
        const auto& filter = voice.filter;
        jassert (voice.sampleRate == sampleRate); // the engine prepares every voice for one rate
        s.load (lane, voice);
        pitchA.setLane (lane, voice.pitchA);
        incrementA.setLane (lane, voice.incrementA);
        pitchB.setLane (lane, voice.pitchB);
        incrementB.setLane (lane, voice.incrementB);
        pitchOffset.setLane (lane, blocks[(size_t) lane].pitchOffset);
        glideCoefficient.setLane (lane, voice.glideCoefficient);
        noiseGain.setLane (lane, voice.noiseGain);

        // The filter's controls count as known only for the revision and rate they were made for.
        const bool controlsHold = filter.revision3 == revision3 && filter.sampleRate == filter.controlSampleRate;
        controlCv.setLane (lane, controlsHold ? filter.controlCv : std::numeric_limits<float>::quiet_NaN());
        controlResonance.setLane (lane, filter.controlResonance);
        g.setLane (lane, filter.g);
        k.setLane (lane, filter.k);
        inputGain.setLane (lane, filter.inputGain);
        outputGain.setLane (lane, filter.outputGain);

        for (size_t r = 0; r < numRamps; ++r)
        {
            ramp[r].setLane (lane, (voice.*allRamps[r]).current);
            rampStep[r].setLane (lane, (voice.*allRamps[r]).step);
        }

        // Every sample is a control sample and takes its own poly-mod value.
        jassert (! active[(size_t) lane] || (voice.controlInterval == 0 && voice.controlCountdown == 0
                                             && voice.polyModCount == 0 && voice.polyModSum == 0.0f));
    }

    // A ramp standing still in every lane is stepped once: adding a zero step only ever turns -0
    // into +0, so once leaves it as every sample would.
    std::array<size_t, numRamps> movingRamps {};
    size_t numMoving = 0;

    for (size_t r = 0; r < numRamps; ++r)
    {
        if (laneBits (rampStep[r] != zero) != 0)
            movingRamps[numMoving++] = r;
        else if (numSamples > 0)
            ramp[r] = ramp[r] + rampStep[r];
    }

    const auto& group = streams[(size_t) firstActive];
    bool incrementsKnown = false;
    ResonanceLanes resonanceLanes;

    for (int i = 0; i < numSamples; ++i)
    {
        s.glide = s.glide - s.glide * glideCoefficient;
        s.pitch = s.target + s.glide;
        s.glide = select (s.pitch == s.target, zero, s.glide);

        const float mod = modulation[i];
        const Float4 fe = s.filterEnv.next();
        const Float4 ae = s.ampEnv.next();

        for (size_t m = 0; m < numMoving; ++m)
            ramp[movingRamps[m]] = ramp[movingRamps[m]] + rampStep[movingRamps[m]];

        const Float4 velocityCutoff = (s.velocity - 0.35f) * ramp[velFilterRampIndex] * 1.4f;
        const Float4 velocityGain = 1.0f - (1.0f - s.velocity) * ramp[velAmpRampIndex];

        Float4 pB = scaledFreqB + (p.oscBKbd ? s.pitch : Float4 (60.0f)) + fineB + pitchOffset;

        if (p.wmFreqB)
            pB = pB + mod * wheelToPitch;

        // exp2 only where a pitch moved, and in the block's first sample.
        const int newPitchB = incrementsKnown ? laneBits (pB != pitchB) & activeBits : activeBits;

        if (newPitchB != 0)
        {
            const Float4 moved = incrementsKnown ? (pB != pitchB) & activeLanes : activeLanes;
            incrementB = select (moved, phaseIncrement<Float4, Double4> (pB, lowFactor, sampleRate), incrementB);
            pitchB = select (pB != pitchB, pB, pitchB);
        }

        s.oscB.increment = incrementB;

        Float4 pulseWidthB = ramp[pwBRampIndex] + ramp[driftPwRampIndex];

        if (p.wmPWB)
            pulseWidthB = pulseWidthB + mod * wheelToPulseWidth;

        const Float4 rawB = s.oscB.render (pulseWidthB, p.oscBSaw, p.oscBPulse, p.oscBTri, zero, false, zero);
        const Float4 polyMod = rawB * ramp[pmOscBRampIndex] * 0.5f + ramp[pmFiltEnvRampIndex] * fe;

        Float4 pA = p.oscAFreq + s.pitch + pitchOffset;

        if (p.wmFreqA)
            pA = pA + mod * wheelToPitch;

        if (p.pmToFreqA)
            pA = pA + polyMod * polyModToPitch;

        const int newPitchA = incrementsKnown ? laneBits (pA != pitchA) & activeBits : activeBits;

        if (newPitchA != 0)
        {
            const Float4 moved = incrementsKnown ? (pA != pitchA) & activeLanes : activeLanes;
            incrementA = select (moved, phaseIncrement<Float4, Double4> (pA, 1.0f, sampleRate), incrementA);
            pitchA = select (pA != pitchA, pA, pitchA);
        }

        s.oscA.increment = incrementA;
        incrementsKnown = true;

        Float4 pulseWidthA = ramp[pwARampIndex] + ramp[driftPwRampIndex];

        if (p.wmPWA)
            pulseWidthA = pulseWidthA + mod * wheelToPulseWidth;

        if (p.pmToPWA)
            pulseWidthA = pulseWidthA + polyMod * polyModToPulseWidth;

        const Float4 syncNow = p.oscASync ? s.oscB.wrapped : zero;
        const Float4 rawA = s.oscA.render (pulseWidthA, p.oscASaw, p.oscAPulse, false, syncNow, laneBits (syncNow) != 0, s.oscB.wrapFraction);

        const Float4 mixedA = oscAOn ? rawA * ramp[mixARampIndex] : zero;
        const Float4 mixedB = oscBOn ? rawB * ramp[mixBRampIndex] : zero;
        const Float4 n = (2.0f * s.noise.nextFloat() - 1.0f) * ramp[noiseRampIndex];
        const Float4 filterInput = (n * noiseGain + mixedB + mixedA) * mixLevel;

        Float4 cutoffCv = ramp[envAmountRampIndex] * fe * envelopeToCutoff + ramp[cutoffRampIndex] + ramp[driftCutoffRampIndex]
                          + velocityCutoff + (s.pitch - 36.0f) * keyboardAmount * keyTrackPerSemitone;

        if (p.wmFilter)
            cutoffCv = cutoffCv + mod * wheelToCutoff;

        // The poly-mod sum since the last control sample is this sample's value alone.
        if (p.pmToFilter)
            cutoffCv = cutoffCv + (zero + polyMod) * polyModToCutoff;

        const Float4 resonance = clampLanes (ramp[resoRampIndex] + ramp[driftResoRampIndex], 0.0f, 1.0f);
        const Float4 newResonance = (resonance != controlResonance) & activeLanes;

        if (laneBits (newResonance) != 0)
        {
            Float4 newK, newInputGain;
            resonanceLanes.set (resonance, newK, newInputGain);
            k = select (newResonance, newK, k);
            inputGain = select (newResonance, newInputGain, inputGain);
            controlResonance = select (newResonance, resonance, controlResonance);
        }

        // The cutoff's controls cost a tan and two powers: only where the cutoff moved.
        const Float4 cv = clampLanes (cutoffCv, -0.05f, 1.15f);

        const Float4 newCv = (cv != controlCv) & activeLanes;

        if (laneBits (newCv) != 0)
        {
            Float4 newG, newOutputGain;
            cutoffCoefficients<Float4, Double4> (cv, filterRate, revision3, newG, newOutputGain);
            g = select (newCv, newG, g);
            outputGain = select (newCv, newOutputGain, outputGain);
            controlCv = select (newCv, cv, controlCv);
        }

        Float4 amp = velocityGain * ae * ramp[driftAmpRampIndex];
        const Float4 fading = s.fadeStep != zero;

        if (laneBits (fading) != 0)
        {
            const Float4 stepped = s.fade + s.fadeStep;
            const Float4 above = stepped > zero;
            const Float4 full = above & (stepped >= 1.0f);
            s.fade = select (fading, select (full, 1.0f, select (above, stepped, zero)), s.fade);
            s.fadeStep = select (fading & full, zero, s.fadeStep);

            forEachLane (laneBits (andNot (above, fading)) & activeBits, [&] (int lane)
            {
                auto& voice = *voices[(size_t) lane];

                if (! voice.stealing)
                {
                    s.fadeStep.setLane (lane, 0.0f); // let go during the fade: silent until the next start
                    return;
                }

                // The fade-out is over: the pending note enters over 1 ms within this block.
                s.store (lane, voice);
                voice.startPendingNote (p.sustain, 0.0f, voice.fadeInStep());
                s.load (lane, voice);
            });
        }

        amp = amp * s.fade;

        const int at = 4 * i;
        filterInput.store (group.filterInput + at);
        g.store (group.g + at);
        k.store (group.k + at);
        inputGain.store (group.inputGain + at);
        outputGain.store (group.outputGain + at);

        alignas (16) float gainsLeft[4], gainsRight[4];
        _mm_store_ps (gainsLeft, (amp * ramp[gainLeftRampIndex]).value);
        _mm_store_ps (gainsRight, (amp * ramp[gainRightRampIndex]).value);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            streams[lane].voiceGainLeft[i] = gainsLeft[lane];
            streams[lane].voiceGainRight[i] = gainsRight[lane];
        }
    }

    forEachLane (activeBits, [&] (int lane)
    {
        auto& voice = *voices[(size_t) lane];
        s.store (lane, voice);
        voice.pitchA = pitchA.lane (lane);
        voice.incrementA = incrementA.lane (lane);
        voice.pitchB = pitchB.lane (lane);
        voice.incrementB = incrementB.lane (lane);
        voice.incrementsValid = incrementsKnown;
        auto& filter = voice.filter;
        filter.controlResonance = controlResonance.lane (lane);
        filter.k = k.lane (lane);
        filter.inputGain = inputGain.lane (lane);

        // Where a lane's cutoff held still its controls were made for this revision and rate already.
        filter.controlCv = controlCv.lane (lane);
        filter.controlSampleRate = filter.sampleRate;
        filter.g = g.lane (lane);
        filter.outputGain = outputGain.lane (lane);
        filter.revision3 = revision3;
        filter.drive = revision3 ? 2.8f : 1.9f;
        filter.inverseDrive = 1.0f / filter.drive;
        voice.endBlock();
    });

    return active;
}
