#pragma once

#include "EnvelopeLanes.h"
#include "Float4.h"
#include "OscillatorLanes.h"
#include "RandomStreamLanes.h"
#include "VoiceGroupLanes.h"
#include "VoiceSamplePath.h"
#include <limits>

// The voice part of the lane route, written once for any lane type: Float4 carries one voice group,
// a wider type several side by side. Each instruction set's file instantiates it with its own type,
// so the loop compiles to that set alone; the operations on one lane are the same whatever the
// width, so every width gives the same bits.
namespace voiceGroupLanesKernel
{
    using namespace voiceSamplePath;

    template <typename Function>
    void forEachLane (int numLanes, int laneMask, Function&& function)
    {
        if (laneMask == 0)
            return;

        for (int lane = 0; lane < numLanes; ++lane)
            if ((laneMask >> lane & 1) != 0)
                function (lane);
    }

    // LadderFilter's resonance controls, lane by lane: the feedback from the table and the input
    // gain that goes with it. The segment of the table is worked out again only where a lane left
    // its own, and the entries are looked up again only where a group of four lanes moved.
    template <typename Lanes>
    struct ResonanceLanes
    {
        static constexpr size_t numQuads = Lanes::numLanes / 4;

        void set (Lanes resonance, Lanes& k, Lanes& inputGain) noexcept
        {
            const Lanes scaled = clampLanes (resonance, 0.0f, 1.0f) * 10.0f;

            // The segment's index is the whole part of scaled, capped at 9; a NaN is in no segment.
            if (laneBits ((scaled >= index) & (scaled < indexCeiling)) != (1 << Lanes::numLanes) - 1)
                findSegments (scaled);

            k = low + (high - low) * (scaled - index);
            inputGain = k * 0.044f + 1.0f;
        }

        ResonanceLanes() noexcept
        {
            for (auto& quad : segment)
                quad = _mm_set1_epi32 (-1);
        }

    private:
        void findSegments (Lanes scaled) noexcept
        {
            const auto& table = LadderFilter::resonanceTable;
            Float4 indices[numQuads];
            bool moved = false;

            for (size_t q = 0; q < numQuads; ++q)
            {
                // The index min (int (scaled), 9); the clamp keeps it 0 or more in a NaN lane too.
                const __m128i truncated = _mm_cvttps_epi32 (scaled.quad ((int) q).value);
                const __m128i nine = _mm_set1_epi32 (9);
                const __m128i aboveNine = _mm_cmpgt_epi32 (truncated, nine);
                const __m128i quadSegment = _mm_andnot_si128 (_mm_cmpgt_epi32 (_mm_setzero_si128(), truncated),
                                                              _mm_or_si128 (_mm_and_si128 (aboveNine, nine), _mm_andnot_si128 (aboveNine, truncated)));
                indices[q] = _mm_cvtepi32_ps (quadSegment);

                if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (quadSegment, segment[q])) != 0xffff)
                {
                    segment[q] = quadSegment;
                    alignas (16) int i[4];
                    _mm_store_si128 (reinterpret_cast<__m128i*> (i), quadSegment);
                    lowQuads[q] = Float4::of (table[(size_t) i[0]], table[(size_t) i[1]], table[(size_t) i[2]], table[(size_t) i[3]]);
                    highQuads[q] = Float4::of (table[(size_t) i[0] + 1], table[(size_t) i[1] + 1], table[(size_t) i[2] + 1], table[(size_t) i[3] + 1]);
                    moved = true;
                }
            }

            if (moved)
            {
                low = Lanes::join (lowQuads);
                high = Lanes::join (highQuads);
            }

            index = Lanes::join (indices);
            indexCeiling = select (index < 9.0f, index + 1.0f, std::numeric_limits<float>::infinity());
        }

        __m128i segment[numQuads];
        Float4 lowQuads[numQuads] {}, highQuads[numQuads] {};
        Lanes low {}, high {};
        Lanes index = std::numeric_limits<float>::quiet_NaN(), indexCeiling = std::numeric_limits<float>::quiet_NaN();
    };

    // Four-lane random streams side by side, one per group of four lanes.
    template <typename Lanes>
    struct NoiseLanes
    {
        static constexpr size_t numQuads = Lanes::numLanes / 4;

        void setSeed (int lane, juce::int64 seed) noexcept { quads[(size_t) lane / 4].setSeed (lane % 4, seed); }
        juce::int64 getSeed (int lane) const noexcept { return quads[(size_t) lane / 4].getSeed (lane % 4); }
        void skip (int lane, int draws) noexcept { setSeed (lane, RandomStream::jumpOver (draws).apply (getSeed (lane))); }

        Lanes nextFloat() noexcept
        {
            Float4 values[numQuads];

            for (size_t q = 0; q < numQuads; ++q)
                values[q] = quads[q].nextFloat();

            return Lanes::join (values);
        }

        RandomStreamLanes quads[numQuads];
    };

    // The voice fields a note start changes, one lane per voice.
    template <typename Lanes>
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

        OscillatorLanes<Lanes> oscA, oscB;
        EnvelopeLanes<Lanes> filterEnv, ampEnv;
        Lanes pitch {}, glide {}, target {}, velocity {}, fade {}, fadeStep {};
        NoiseLanes<Lanes> noise;
    };

    template <typename Lanes, typename Doubles>
    std::array<bool, Lanes::numLanes> render (const std::array<Voice*, Lanes::numLanes>& voices, const EngineParams& params, int numSamples,
                                              const float* modulation, float bendSemitones,
                                              const std::array<float, Lanes::numLanes>& detuneCents,
                                              const std::array<float, Lanes::numLanes>& gainLeft,
                                              const std::array<float, Lanes::numLanes>& gainRight,
                                              const std::array<LaneStreams, Lanes::numLanes>& streams) noexcept
    {
        constexpr size_t numLanes = Lanes::numLanes;
        constexpr size_t numQuads = numLanes / 4;
        std::array<bool, numLanes> active {};
        std::array<Voice::BlockSetup, numLanes> blocks {};
        int firstActive = -1;

        for (int lane = 0; lane < (int) numLanes; ++lane)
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
        const bool* activeRows[numQuads];

        for (size_t q = 0; q < numQuads; ++q)
            activeRows[q] = active.data() + 4 * q;

        const Lanes activeLanes = Lanes::mask (activeRows);
        const double sampleRate = voices[(size_t) firstActive]->sampleRate;
        const float filterRate = voices[(size_t) firstActive]->filter.sampleRate;
        const int activeBits = laneBits (activeLanes);
        const Lanes zero = 0.0f;

        // Copies, so that the stores to the streams cannot make the compiler reload them.
        RunningLanes<Lanes> s;
        Lanes pitchA {}, incrementA {}, pitchB {}, incrementB {}, pitchOffset {}, glideCoefficient {}, noiseGain {};
        Lanes controlCv {}, controlResonance {}, g {}, k {}, inputGain {}, outputGain {};
        Lanes ramp[numRamps] {}, rampStep[numRamps] {};

        for (int lane = 0; lane < (int) numLanes; ++lane)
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

        // Each group of four lanes writes its own streams.
        float *filterInputRows[numQuads], *gRows[numQuads], *kRows[numQuads], *inputGainRows[numQuads], *outputGainRows[numQuads],
            *gainLeftRows[numQuads], *gainRightRows[numQuads];

        for (size_t q = 0; q < numQuads; ++q)
        {
            const auto& group = streams[4 * q];
            filterInputRows[q] = group.filterInput;
            gRows[q] = group.g;
            kRows[q] = group.k;
            inputGainRows[q] = group.inputGain;
            outputGainRows[q] = group.outputGain;
            gainLeftRows[q] = group.voiceGainLeft;
            gainRightRows[q] = group.voiceGainRight;
        }

        // With the noise at 0 in every lane for the whole block nothing is drawn: a lane's generator
        // jumps over the draws it missed wherever its seed goes back to its voice.
        const bool noiseOff = (laneBits ((rampStep[noiseRampIndex] != zero) | (ramp[noiseRampIndex] != zero)) & activeBits) == 0;
        std::array<int, numLanes> drawnUpTo {}; // the samples a lane's seed has drawn for

        bool incrementsKnown = false;
        ResonanceLanes<Lanes> resonanceLanes;

        for (int i = 0; i < numSamples; ++i)
        {
            s.glide = s.glide - s.glide * glideCoefficient;
            s.pitch = s.target + s.glide;
            s.glide = select (s.pitch == s.target, zero, s.glide);

            const float mod = modulation[i];
            const Lanes fe = s.filterEnv.next();
            const Lanes ae = s.ampEnv.next();

            for (size_t m = 0; m < numMoving; ++m)
                ramp[movingRamps[m]] = ramp[movingRamps[m]] + rampStep[movingRamps[m]];

            const Lanes velocityCutoff = (s.velocity - 0.35f) * ramp[velFilterRampIndex] * 1.4f;
            const Lanes velocityGain = 1.0f - (1.0f - s.velocity) * ramp[velAmpRampIndex];

            Lanes pB = scaledFreqB + (p.oscBKbd ? s.pitch : Lanes (60.0f)) + fineB + pitchOffset;

            if (p.wmFreqB)
                pB = pB + mod * wheelToPitch;

            // exp2 only where a pitch moved, and in the block's first sample.
            const int newPitchB = incrementsKnown ? laneBits (pB != pitchB) & activeBits : activeBits;

            if (newPitchB != 0)
            {
                const Lanes moved = incrementsKnown ? (pB != pitchB) & activeLanes : activeLanes;
                incrementB = select (moved, phaseIncrement<Lanes, Doubles> (pB, lowFactor, sampleRate), incrementB);
                pitchB = select (pB != pitchB, pB, pitchB);
            }

            s.oscB.increment = incrementB;

            Lanes pulseWidthB = ramp[pwBRampIndex] + ramp[driftPwRampIndex];

            if (p.wmPWB)
                pulseWidthB = pulseWidthB + mod * wheelToPulseWidth;

            const Lanes rawB = s.oscB.render (pulseWidthB, p.oscBSaw, p.oscBPulse, p.oscBTri, zero, false, zero);
            const Lanes polyMod = rawB * ramp[pmOscBRampIndex] * 0.5f + ramp[pmFiltEnvRampIndex] * fe;

            Lanes pA = p.oscAFreq + s.pitch + pitchOffset;

            if (p.wmFreqA)
                pA = pA + mod * wheelToPitch;

            if (p.pmToFreqA)
                pA = pA + polyMod * polyModToPitch;

            const int newPitchA = incrementsKnown ? laneBits (pA != pitchA) & activeBits : activeBits;

            if (newPitchA != 0)
            {
                const Lanes moved = incrementsKnown ? (pA != pitchA) & activeLanes : activeLanes;
                incrementA = select (moved, phaseIncrement<Lanes, Doubles> (pA, 1.0f, sampleRate), incrementA);
                pitchA = select (pA != pitchA, pA, pitchA);
            }

            s.oscA.increment = incrementA;
            incrementsKnown = true;

            Lanes pulseWidthA = ramp[pwARampIndex] + ramp[driftPwRampIndex];

            if (p.wmPWA)
                pulseWidthA = pulseWidthA + mod * wheelToPulseWidth;

            if (p.pmToPWA)
                pulseWidthA = pulseWidthA + polyMod * polyModToPulseWidth;

            const Lanes syncNow = p.oscASync ? s.oscB.wrapped : zero;
            const Lanes rawA = s.oscA.render (pulseWidthA, p.oscASaw, p.oscAPulse, false, syncNow, laneBits (syncNow) != 0, s.oscB.wrapFraction);

            const Lanes mixedA = oscAOn ? rawA * ramp[mixARampIndex] : zero;
            const Lanes mixedB = oscBOn ? rawB * ramp[mixBRampIndex] : zero;
            // A noise level of 0 gives +0, drawn or not.
            const Lanes noiseLevel = ramp[noiseRampIndex];
            const Lanes n = noiseOff ? zero : andNot (noiseLevel == zero, (2.0f * s.noise.nextFloat() - 1.0f) * noiseLevel);
            const Lanes filterInput = (n * noiseGain + mixedB + mixedA) * mixLevel;

            Lanes cutoffCv = ramp[envAmountRampIndex] * fe * envelopeToCutoff + ramp[cutoffRampIndex] + ramp[driftCutoffRampIndex]
                              + velocityCutoff + (s.pitch - 36.0f) * keyboardAmount * keyTrackPerSemitone;

            if (p.wmFilter)
                cutoffCv = cutoffCv + mod * wheelToCutoff;

            // The poly-mod sum since the last control sample is this sample's value alone.
            if (p.pmToFilter)
                cutoffCv = cutoffCv + (zero + polyMod) * polyModToCutoff;

            const Lanes resonance = clampLanes (ramp[resoRampIndex] + ramp[driftResoRampIndex], 0.0f, 1.0f);
            const Lanes newResonance = (resonance != controlResonance) & activeLanes;

            if (laneBits (newResonance) != 0)
            {
                Lanes newK, newInputGain;
                resonanceLanes.set (resonance, newK, newInputGain);
                k = select (newResonance, newK, k);
                inputGain = select (newResonance, newInputGain, inputGain);
                controlResonance = select (newResonance, resonance, controlResonance);
            }

            // The cutoff's controls cost a tan and two powers: only where the cutoff moved.
            const Lanes cv = clampLanes (cutoffCv, -0.05f, 1.15f);

            const Lanes newCv = (cv != controlCv) & activeLanes;

            if (laneBits (newCv) != 0)
            {
                Lanes newG, newOutputGain;
                cutoffCoefficients<Lanes, Doubles> (cv, filterRate, revision3, newG, newOutputGain);
                g = select (newCv, newG, g);
                outputGain = select (newCv, newOutputGain, outputGain);
                controlCv = select (newCv, cv, controlCv);
            }

            Lanes amp = velocityGain * ae * ramp[driftAmpRampIndex];
            const Lanes fading = s.fadeStep != zero;

            if (laneBits (fading) != 0)
            {
                const Lanes stepped = s.fade + s.fadeStep;
                const Lanes above = stepped > zero;
                const Lanes full = above & (stepped >= 1.0f);
                s.fade = select (fading, select (full, 1.0f, select (above, stepped, zero)), s.fade);
                s.fadeStep = select (fading & full, zero, s.fadeStep);

                forEachLane ((int) numLanes, laneBits (andNot (above, fading)) & activeBits, [&] (int lane)
                {
                    auto& voice = *voices[(size_t) lane];

                    if (! voice.stealing)
                    {
                        s.fadeStep.setLane (lane, 0.0f); // let go during the fade: silent until the next start
                        return;
                    }

                    // The fade-out is over: the pending note enters over 1 ms within this block.
                    if (noiseOff)
                        s.noise.skip (lane, i + 1 - drawnUpTo[(size_t) lane]);

                    s.store (lane, voice);
                    voice.startPendingNote (p.sustain, 0.0f, voice.fadeInStep());
                    s.load (lane, voice);
                    drawnUpTo[(size_t) lane] = i + 1;
                });
            }

            amp = amp * s.fade;

            const int at = 4 * i;
            filterInput.store (filterInputRows, at);
            g.store (gRows, at);
            k.store (kRows, at);
            inputGain.store (inputGainRows, at);
            outputGain.store (outputGainRows, at);
            (amp * ramp[gainLeftRampIndex]).store (gainLeftRows, at);
            (amp * ramp[gainRightRampIndex]).store (gainRightRows, at);
        }

        forEachLane ((int) numLanes, activeBits, [&] (int lane)
        {
            auto& voice = *voices[(size_t) lane];

            if (noiseOff)
                s.noise.skip (lane, numSamples - drawnUpTo[(size_t) lane]);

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
} // namespace voiceGroupLanesKernel
