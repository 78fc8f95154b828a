/*
 * Renders the synth's voices at an oversampled rate, decimates the mix to the host rate, and
 * assigns key presses to voices. renderBlock cuts the host block into pieces no longer than the
 * prepared size. For each piece, renderSegment fills the modulation buffer, updates the sounding
 * voices, and has each group of voices write its pre-filter lane streams, several groups at once
 * where AVX or AVX-512 allows. It then filters every active group in batches and adds each group's
 * output to the mix. noteOn, noteOff and the pedal keep held-press counts per source and key, and
 * release voices by the shared stamp of their key press. prepare must run first because it sizes
 * every buffer.
 */
#include "VoiceEngine.h"
#include "InstructionSets.h"
#include "VoiceGroupLanes.h"
#include <algorithm>
#include <cmath>

namespace
{
    // Passed as the tolerance to every lane filter call in filterActiveGroups.
    constexpr float newtonTolerance = 0.003f;
    // The random source picks a new target this many times a second. At 176400 Hz oversampled, a
    // step is 176400 / 420 = 420 samples.
    constexpr int randomStepsPerSecond = 420;
    // One-pole coefficient per oversampled sample, so the smoothed value covers about 81 % of a
    // step's jump within one 420-sample step.
    constexpr float randomSmoothing = 0.004f;

    // Chooses the oversampling factor so that host rates from 44 kHz upward run at 176 kHz or
    // more. For example, 44100 gives 4 (176400), 96000 gives 2 (192000), and 192000 gives 1.
    int oversamplingFor (double sampleRate) noexcept
    {
        if (sampleRate < 88000.0)
            return 4;

        return sampleRate < 176000.0 ? 2 : 1;
    }

    // assign sets every element to zero and may reallocate when the size grows, so it belongs in
    // prepare and not on the audio thread.
    void resizeZeroed (std::vector<float>& buffer, size_t size)
    {
        buffer.assign (size, 0.0f);
    }
}

//==============================================================================
void VoiceEngine::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    oversampling = oversamplingFor (newSampleRate);
    oversampledRate = oversampling * newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    decimatorLeft.setFactor (oversampling);
    decimatorRight.setFactor (oversampling);

    // The first answers are worked out here, off the audio thread, behind a guard that may lock.
    instructionSets::avxAvailable();
    instructionSets::avx512Available();

    for (int i = 0; i < numVoices; ++i)
        voices[(size_t) i].prepare (oversampledRate, i, oversampling);

    // Floats per voice for one stream: the oversampled length of the largest block plus 8. For
    // example, 512 samples at 4× gives 2056.
    capacity = maxBlockSize * oversampling + 8;
    mixBuffer.setSize (2, capacity);
    modBuffer.setSize (1, capacity);

    // Each lane stream holds one capacity-long run per voice, and each group's block of 4 ×
    // capacity floats starts at group × 4 × capacity.
    const auto laneSize = (size_t) numVoices * (size_t) capacity;

    for (auto& stream : laneInputs)
        resizeZeroed (stream, laneSize);

    resizeZeroed (laneOutput, laneSize);
    resizeZeroed (voiceGainLeft, laneSize);
    resizeZeroed (voiceGainRight, laneSize);

    // Preparing also silences every voice and forgets held keys and pedal state.
    release();
}

void VoiceEngine::release() noexcept
{
    for (auto& voice : voices)
        voice.reset();

    // The lane filter states and the decimators are zeroed, so the next block starts without an
    // old tail.
    clearRenderState();
    clearHeldNotes();
    lfoPhase = 0.0f;
}

void VoiceEngine::clearRenderState() noexcept
{
    laneState.fill ({});
    decimatorLeft.reset();
    decimatorRight.reset();
}

int VoiceEngine::getLatencySamples() const noexcept
{
    return decimationLatencySamples (oversampling);
}

//==============================================================================
void VoiceEngine::renderBlock (float* left, float* right, int numSamples) noexcept
{
    // The assertions only fire in debug builds; the loop below still copes with an oversized
    // block.
    jassert (capacity > 0);
    jassert (numSamples <= maxBlockSize);

    // Past the announced block size the buffers would overflow, so a longer block goes in pieces.
    do
    {
        // For example, 1200 samples with maxBlockSize 512 render as 512, 512 and 176. The do-while
        // also makes one call when numSamples is 0.
        const int segment = std::min (numSamples, maxBlockSize);
        renderSegment (left, right, segment);
        left += segment;
        right += segment;
        numSamples -= segment;
    } while (numSamples > 0);
}

void VoiceEngine::renderSegment (float* left, float* right, int numSamples) noexcept
{
    // This stays within capacity because numSamples is at most maxBlockSize.
    const int numOversampled = numSamples * oversampling;
    auto* mixLeft = mixBuffer.getWritePointer (0);
    auto* mixRight = mixBuffer.getWritePointer (1);
    // Voices add into the mix, so it has to start at zero.
    juce::FloatVectorOperations::clear (mixLeft, numOversampled);
    juce::FloatVectorOperations::clear (mixRight, numOversampled);

    // This must come before any voice renders, since every voice reads this block's modulation
    // from modBuffer.
    renderLfo (numOversampled);

    // Block length in seconds at the host rate. For example, 512 / 48000 ≈ 0.0107 s.
    const auto blockSeconds = static_cast<float> (numSamples / sampleRate);

    for (auto& voice : voices)
        if (voice.isSounding())
            voice.updateBlock (params, blockSeconds);

    // Lanes that nothing renders stay false, and later steps filter and mix only the true lanes.
    std::array<bool, numVoices> active {};

    // Neighbouring groups with several voices each go wider together where the processor can:
    // four at a time in AVX-512, two in AVX.
    for (int first = 0; first < numLaneGroups; first += 4)
    {
        std::array<GroupLanes, 4> lanes;

        for (int n = 0; n < 4; ++n)
            lanes[(size_t) n] = layOutGroupLanes (first + n);

        // True when a group has more than one voice to render. Only such groups are worth joining
        // into wider vectors.
        const auto several = [&lanes] (int n) { return lanes[(size_t) n].numToRender > 1; };

        if (several (0) && several (1) && several (2) && several (3) && instructionSets::avx512Available())
        {
            renderJoinedGroupLanes<4> (first, lanes.data(), numOversampled, active);
            continue;
        }

        // Otherwise the groups go in pairs: a pair joins under AVX when both halves have several
        // voices, and each group goes alone in any other case.
        for (int n = 0; n < 4; n += 2)
        {
            if (several (n) && several (n + 1) && instructionSets::avxAvailable())
                renderJoinedGroupLanes<2> (first + n, lanes.data() + n, numOversampled, active);
            else
            {
                // renderGroupLanes handles groups with none, one or several voices.
                renderGroupLanes (first + n, lanes[(size_t) n], numOversampled, active);
                renderGroupLanes (first + n + 1, lanes[(size_t) n + 1], numOversampled, active);
            }
        }
    }

    // Filtering waits until every group has written its streams for the block.
    filterActiveGroups (active, numOversampled);

    // Group by group, lane by lane: the mix sums its voices in the order of their indices.
    for (int group = 0; group < numLaneGroups; ++group)
    {
        const bool* groupActive = active.data() + group * lanesPerGroup;

        // A group whose lanes are all inactive adds nothing, so it is skipped.
        if (std::find (groupActive, groupActive + lanesPerGroup, true) != groupActive + lanesPerGroup)
        {
            // Same offset as laneStreamsFor, so the output and gain streams line up with what the
            // voices wrote.
            const auto offset = (size_t) group * 4 * (size_t) capacity;
            Voice::addLaneOutput (mixLeft, mixRight, numOversampled, laneOutput.data() + offset, voiceGainLeft.data() + offset,
                                  voiceGainRight.data() + offset, groupActive);
        }
    }

    // Each channel turns numOversampled mix samples into numSamples host samples.
    decimatorLeft.process (mixLeft, left, numSamples);
    decimatorRight.process (mixRight, right, numSamples);
}

// For one group, fills in each lane's voice and stream pointers and counts the voices to render,
// sounding or still fading for a steal. It also sets their unison detune and pan gains, and
// consumes any pending lane filter reset.
VoiceEngine::GroupLanes VoiceEngine::layOutGroupLanes (int group) noexcept
{
    const int spread = unisonOn ? unisonVoices : 1;
    GroupLanes lanes;

    for (int lane = 0; lane < lanesPerGroup; ++lane)
    {
        const int i = group * lanesPerGroup + lane;
        auto& voice = voices[(size_t) i];
        lanes.voices[(size_t) lane] = &voice;
        lanes.streams[(size_t) lane] = laneStreamsFor (i);

        // A silent lane still gets its voice and streams, but keeps GroupLanes' defaults for
        // detune and gain.
        if (! (voice.isSounding() || voice.stealing))
            continue;

        ++lanes.numToRender;
        lanes.lastToRender = lane;

        // Unison copies spread by their voice's index, not by their place in the key press.
        float pan = 0.0f;

        if (spread > 1)
        {
            // t spreads the copies from 0 to 1 by voice index. For example, spread 4 and voice 6
            // give t = 2/3, so 2t − 1 = 1/3. At detune 0.5 the pan is 0.8 × 1/3 × 0.8 ≈ 0.213 and
            // the detune is 1/3 × 0.5 × 25 ≈ 4.2 cents. The pan never exceeds ±0.8.
            const float t = static_cast<float> (i % spread) / static_cast<float> (spread - 1);
            pan = std::min (1.6f * params.detune, 1.0f) * (2.0f * t - 1.0f) * 0.8f;
            lanes.detuneCents[(size_t) lane] = (2.0f * t - 1.0f) * params.detune * 25.0f;
        }

        // Constant-power pan: the squares of the two gains always add to 2. Pan 0 gives 1 and 1;
        // pan 0.8 gives about 0.447 and 1.342.
        lanes.gainLeft[(size_t) lane] = std::sqrt (1.0f - pan);
        lanes.gainRight[(size_t) lane] = std::sqrt (1.0f + pan);

        if (voice.laneReset)
        {
            // The reset is consumed here, before the voice renders, so the lane filter starts this
            // voice from zeroed state.
            laneState[(size_t) group].clearLane (lane);
            voice.laneReset = false;
        }
    }

    return lanes;
}

void VoiceEngine::renderGroupLanes (int group, const GroupLanes& lanes, int numOversampled, std::array<bool, numVoices>& active) noexcept
{
    // The wheel position scaled by the bend range. Every lane of every group uses the same bend.
    const float bendSemitones = wheelBend * params.bendRange;
    const auto* modulation = modBuffer.getReadPointer (0);

    // A group with no voice to render costs nothing. A lone voice is cheaper on its own than four
    // lanes wide, and both forms write the same streams.
    if (lanes.numToRender == 1)
    {
        const auto lane = (size_t) lanes.lastToRender;
        // The one rendered voice alone sets its lane's flag; the other lanes keep false.
        active[(size_t) (group * lanesPerGroup) + lane] = lanes.voices[lane]->renderLanes (params, numOversampled, modulation, bendSemitones,
                                                                                         lanes.detuneCents[lane], lanes.gainLeft[lane],
                                                                                         lanes.gainRight[lane], lanes.streams[lane]);
    }
    else if (lanes.numToRender > 1)
    {
        // All four lanes' flags come back together and overwrite the group's slice of active.
        const auto groupActive = renderVoiceGroupLanes (lanes.voices, params, numOversampled, modulation, bendSemitones, lanes.detuneCents,
                                                        lanes.gainLeft, lanes.gainRight, lanes.streams);
        std::copy (groupActive.begin(), groupActive.end(), active.begin() + group * lanesPerGroup);
    }
}

// Flattens numGroups consecutive groups into one array of numGroups × lanesPerGroup lanes and
// renders them in a single wide call. Lane n comes from group n / lanesPerGroup, at place n %
// lanesPerGroup within it.
template <int numGroups>
void VoiceEngine::renderJoinedGroupLanes (int firstGroup, const GroupLanes* lanes, int numOversampled, std::array<bool, numVoices>& active) noexcept
{
    constexpr auto numLanes = (size_t) (numGroups * lanesPerGroup);
    std::array<Voice*, numLanes> joinedVoices;
    std::array<float, numLanes> detuneCents, gainLeft, gainRight;
    std::array<LaneStreams, numLanes> streams;

    for (size_t lane = 0; lane < numLanes; ++lane)
    {
        const auto& group = lanes[lane / lanesPerGroup];
        const auto l = lane % lanesPerGroup;
        joinedVoices[lane] = group.voices[l];
        detuneCents[lane] = group.detuneCents[l];
        gainLeft[lane] = group.gainLeft[l];
        gainRight[lane] = group.gainRight[l];
        streams[lane] = group.streams[l];
    }

    // if constexpr picks the four-group or the pair renderer at compile time. The generic lambda
    // passes the same arguments to either one.
    const auto render = [] (auto&&... arguments)
    {
        if constexpr (numGroups == 4)
            return renderFourVoiceGroupLanes (arguments...);
        else
            return renderVoiceGroupPairLanes (arguments...);
    };

    const auto joinedActive = render (joinedVoices, params, numOversampled, modBuffer.getReadPointer (0), wheelBend * params.bendRange,
                                      detuneCents, gainLeft, gainRight, streams);
    // The flags are copied as one contiguous run starting at firstGroup, which works because the
    // joined groups are neighbours.
    std::copy (joinedActive.begin(), joinedActive.end(), active.begin() + firstGroup * lanesPerGroup);
}

// Every lane of a group gets the same base pointers into its group's 4 × capacity block. The last
// field, the lane's place in the group, tells the consumer which part of that block is its own.
LaneStreams VoiceEngine::laneStreamsFor (int voiceIndex) noexcept
{
    const auto groupOffset = (size_t) (voiceIndex / lanesPerGroup) * 4 * (size_t) capacity;

    return { laneInputs[0].data() + groupOffset, laneInputs[1].data() + groupOffset, laneInputs[2].data() + groupOffset,
             laneInputs[3].data() + groupOffset, laneInputs[4].data() + groupOffset,
             voiceGainLeft.data() + groupOffset, voiceGainRight.data() + groupOffset, voiceIndex % lanesPerGroup };
}

// The filter job for one group is built from lane 0's streams, which start at the group's base,
// plus its slice of laneOutput.
LaneFilterGroup VoiceEngine::laneFilterGroupFor (int group, const std::array<bool, numVoices>& active) noexcept
{
    const auto streams = laneStreamsFor (group * lanesPerGroup);
    LaneFilterGroup lanes { &laneState[(size_t) group], streams.filterInput, streams.g, streams.k, streams.inputGain,
                            streams.outputGain, laneOutput.data() + (size_t) group * 4 * (size_t) capacity, {} };

    // Lanes whose flag is false are left for the filter to skip. Their streams hold nothing
    // written this block.
    for (int lane = 0; lane < lanesPerGroup; ++lane)
        lanes.active[lane] = active[(size_t) (group * lanesPerGroup + lane)];

    return lanes;
}

// Gathers the groups with at least one active lane and filters them in batches of 8, 4, 2 and 1,
// taking the widest batch that still fits.
void VoiceEngine::filterActiveGroups (const std::array<bool, numVoices>& active, int numOversampled) noexcept
{
    std::array<int, numLaneGroups> groups {};
    int numGroups = 0;

    for (int group = 0; group < numLaneGroups; ++group)
        for (int lane = 0; lane < lanesPerGroup; ++lane)
            if (active[(size_t) (group * lanesPerGroup + lane)])
            {
                // Only the group is recorded; break stops at its first active lane so the group is
                // listed once.
                groups[(size_t) numGroups++] = group;
                break;
            }

    if (numGroups == 0)
        return;

    // One revision for the whole block: the lowest active voice's.
    const auto first = (size_t) (std::find (active.begin(), active.end(), true) - active.begin());
    // Every group in the block is filtered with the lowest active voice's revision and drive, even
    // where another voice's own filter holds different values.
    const bool revision3 = voices[first].filter.revision3;
    const float drive = voices[first].filter.drive;

    // Wider batches keep more independent groups in flight while one waits on its divisions.
    std::array<LaneFilterGroup, numLaneGroups> batch;
    int next = 0;

    // For example, 11 active groups run as one batch of 8, one of 2 and one of 1. Each width keeps
    // going while enough groups remain.
    for (const int width : { 8, 4, 2, 1 })
    {
        for (; numGroups - next >= width;)
        {
            for (int n = 0; n < width; ++n)
                batch[(size_t) n] = laneFilterGroupFor (groups[(size_t) next++], active);

            if (width == 8)
                filterLanes8 (batch.data(), numOversampled, revision3, drive, newtonTolerance);
            else if (width == 4)
                filterLanes4 (batch.data(), numOversampled, revision3, drive, newtonTolerance);
            else if (width == 2)
                filterLanes2 (batch.data(), numOversampled, revision3, drive, newtonTolerance);
            else
                filterLanes1 (batch[0], numOversampled, revision3, drive, newtonTolerance);
        }
    }
}

// For each oversampled sample, advances the LFO phase, averages the enabled shapes, and steps and
// smooths the random source. It blends the two by lfoSourceMix and scales the result by the wheel
// plus LFO amount.
void VoiceEngine::renderLfo (int numOversampled) noexcept
{
    auto* modulation = modBuffer.getWritePointer (0);
    // For example, wheel 0.7 and amount 0.5 clamp to a depth of 1.
    const float depth = juce::jlimit (0.0f, 1.0f, wheelMod + lfoAmount);
    const auto samplesPerStep = static_cast<int> (oversampledRate / randomStepsPerSecond);

    for (int k = 0; k < numOversampled; ++k)
    {
        lfoPhase += lfoIncrement;

        // A single subtraction wraps the phase only while lfoIncrement stays below 1.
        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;

        const float p = lfoPhase;
        float shape = 0.0f;
        int numShapes = 0;

        // The triangle runs from −1 at phase 0 up to 1 at phase 0.5. The saw (0 to 1) and square
        // (1 for the first half) are one-sided. With no shape enabled, the result is 0.
        if (lfoTriangle)
        {
            shape = 1.0f - 4.0f * std::abs (p - 0.5f);
            numShapes = 1;
        }

        if (lfoSaw)
        {
            shape += p;
            ++numShapes;
        }

        if (lfoSquare)
        {
            shape += p < 0.5f ? 1.0f : 0.0f;
            ++numShapes;
        }

        // Enabled shapes are averaged. For example, saw plus square at phase 0.25 give (0.25 + 1)
        // / 2 = 0.625.
        if (numShapes > 1)
            shape /= static_cast<float> (numShapes);

        // The countdown runs on across blocks, so step lengths ignore block edges.
        if (--noiseCountdown <= 0)
        {
            noiseCountdown = samplesPerStep;
            noiseTarget = 2.0f * random.nextFloat() - 1.0f;
        }

        noiseSmoothed += (noiseTarget - noiseSmoothed) * randomSmoothing;
        // sourceMix 0 gives the shapes alone, 1 gives the smoothed random value alone, and values
        // between crossfade the two.
        modulation[k] = ((1.0f - lfoSourceMix) * shape + lfoSourceMix * noiseSmoothed) * depth;
    }
}

//==============================================================================
void VoiceEngine::noteOn (int note, float velocity, int source) noexcept
{
    // Out-of-range notes and sources are clamped, not dropped. The press count stops at 65535
    // instead of wrapping.
    note = juce::jlimit (0, numNotes - 1, note);
    source = juce::jlimit (0, numSources - 1, source);
    auto& count = heldCount[(size_t) source][(size_t) note];
    const bool alreadyHeld = count > 0;

    if (count < 65535)
        ++count;

    // The velocity is kept so that retriggerHeldNotes can start the press again later.
    heldVelocity[(size_t) source][(size_t) note] = velocity;
    startNote (note, velocity, source, alreadyHeld);
}

void VoiceEngine::startNote (int note, float velocity, int source, bool alreadyHeld) noexcept
{
    if (isMono())
    {
        // When the mono stack is full, the press starts nothing, though noteOn has already counted
        // it.
        if (monoStackSize == monoStackCapacity)
            return;

        monoStack[(size_t) monoStackSize++] = { note, velocity, source };

        // Last key priority: voice 0 moves to the new key, legato while it still sounds.
        auto& voice = voices[0];
        // Glides from the current pitch when the voice is still held. Otherwise it passes −1 and a
        // non-legato start.
        const bool legato = voice.isSounding() && ! voice.released;
        voice.legatoHold = params.glideMode == 2;
        voice.start (note, velocity, legato ? voice.currentPitch : -1.0f, legato);
        voice.source = source;
        voice.startStamp = drawStamp();
        lastNote = note;
        return;
    }

    const int copies = unisonOn ? unisonVoices : 1;
    // Glides only with a glide mode and time set, a previous note, and a different key. Otherwise
    // glideFrom is −1.
    const bool glides = params.glideMode != 0 && params.glideTime > 0.0f && lastNote >= 0 && lastNote != note;
    const float glideFrom = glides ? static_cast<float> (lastNote) : -1.0f;

    // Under the pedal a key struck again re-strikes its sounding voice instead of taking another.
    // The voice stays in its key press's group, so the key's next release ends it with the rest.
    if (sustainDown && ! alreadyHeld)
    {
        if (auto* voice = findKeyVoice (note, source))
        {
            voice->startOrSteal (note, velocity, glideFrom, source);
            voice->startStamp = drawStamp();
            lastNote = note;
            return;
        }
    }

    // One stamp is shared by all copies of this press so that releaseGroup can find them. It is
    // drawn before each copy's own stamp.
    const uint32_t group = drawStamp();

    for (int copy = 0; copy < copies; ++copy)
    {
        auto* voice = chooseVoice();

        // When no voice can be had, the remaining copies are dropped and lastNote keeps its old
        // value.
        if (voice == nullptr)
            return;

        voice->startOrSteal (note, velocity, glideFrom, source);
        voice->startStamp = drawStamp();
        voice->group = group;
    }

    lastNote = note;
}

void VoiceEngine::noteOff (int note, int source, bool honourSustain) noexcept
{
    note = juce::jlimit (0, numNotes - 1, note);
    source = juce::jlimit (0, numSources - 1, source);
    auto& count = heldCount[(size_t) source][(size_t) note];

    // A release without a counted press is ignored.
    if (count == 0)
        return;

    --count;
    const bool pedalHolds = honourSustain && sustainDown;

    // A key let go during a steal fade: its pending copies are released as they start, and the
    // copies of the same press that landed on free voices go now, or else they would never end.
    for (auto& voice : voices)
    {
        if (voice.stealing && ! voice.pendingReleased && voice.pendingNote == note && voice.pendingSource == source)
        {
            // releaseGroup marks the group's pending copies released. It releases the copies
            // already sounding only when the pedal does not hold them. Only the first matching
            // fading voice is handled, since the whole group goes with it.
            releaseGroup (voice.group, honourSustain, ! pedalHolds);
            return;
        }
    }

    if (pedalHolds)
        return;

    if (isMono())
    {
        // Voices left over from poly mode still end with their keys; voice 0 follows the stack.
        if (auto* leftover = findKeyVoice (note, source, 1))
            releaseGroup (leftover->group, honourSustain, true, 1);

        // Searches from the top, so the most recent entry of this key and source is removed. Later
        // entries shift down one place.
        for (int i = monoStackSize - 1; i >= 0; --i)
        {
            if (monoStack[(size_t) i].note == note && monoStack[(size_t) i].source == source)
            {
                std::copy (monoStack.begin() + i + 1, monoStack.begin() + monoStackSize, monoStack.begin() + i);
                --monoStackSize;
                break;
            }
        }

        auto& voice = voices[0];

        if (monoStackSize == 0)
        {
            voice.release (true);
            return;
        }

        // Back to the most recent key still held, gliding, without restarting the envelopes.
        const auto& top = monoStack[(size_t) monoStackSize - 1];
        // legatoHold is true only for this start call, then goes back to the value startNote gives
        // it.
        voice.legatoHold = true;
        voice.start (top.note, top.velocity, voice.currentPitch, true);
        voice.source = top.source;
        voice.legatoHold = params.glideMode == 2;
        return;
    }

    // The oldest held voice of this key stands for its press. Releasing its group ends every
    // unison copy of that press.
    if (auto* voice = findKeyVoice (note, source))
        releaseGroup (voice->group, honourSustain, true);
}

// Voices still fading for a steal only get their pending note marked released, along with whether
// that note honours the pedal. Voices from firstVoice upward that sound and are still held are
// released when releaseSounding is set.
void VoiceEngine::releaseGroup (uint32_t group, bool honourSustain, bool releaseSounding, int firstVoice) noexcept
{
    for (int i = firstVoice; i < numVoices; ++i)
    {
        auto& voice = voices[(size_t) i];

        if (voice.group != group)
            continue;

        if (voice.stealing && ! voice.pendingReleased)
        {
            voice.pendingReleased = true;
            voice.pendingHonoursSustain = honourSustain;
        }
        else if (releaseSounding && voice.isSounding() && ! voice.released)
        {
            voice.release (true);
        }
    }
}

void VoiceEngine::setSustainPedal (bool down) noexcept
{
    sustainDown = down;
    params.sustain = down;

    if (down)
        return;

    // Pending notes count as held if any source still holds their key. A sounding voice counts as
    // held only if its own source holds its key.
    const auto heldFromAnySource = [this] (int note)
    {
        for (const auto& counts : heldCount)
            if (counts[(size_t) note] > 0)
                return true;

        return false;
    };

    for (auto& voice : voices)
    {
        if (voice.stealing)
        {
            if (! voice.pendingReleased && ! heldFromAnySource (voice.pendingNote))
            {
                voice.pendingReleased = true;
                voice.pendingHonoursSustain = true;
            }
        }
        else if (voice.isSounding() && ! voice.released && heldCount[(size_t) voice.source][(size_t) voice.note] == 0)
        {
            voice.release (true);
        }
    }
}

// The steal and pending flags are cleared first, so no note waiting on a fade starts after
// everything has been ended.
template <typename EndVoice>
void VoiceEngine::endEveryVoice (EndVoice&& endVoice) noexcept
{
    for (auto& voice : voices)
    {
        voice.stealing = false;
        voice.pendingReleased = false;
        endVoice (voice);
    }
}

void VoiceEngine::allNotesOff (bool allowTails) noexcept
{
    endEveryVoice ([allowTails] (Voice& voice)
    {
        if (voice.isSounding())
            voice.release (allowTails);
    });

    // This also lifts the pedal, empties the mono stack and forgets the last note, so the next
    // note does not glide.
    clearHeldNotes();
}

void VoiceEngine::allSoundOff() noexcept
{
    endEveryVoice ([] (Voice& voice) { voice.kill(); });
    clearHeldNotes();
}

void VoiceEngine::clearHeldNotes() noexcept
{
    for (auto& counts : heldCount)
        counts.fill (0);

    for (auto& velocities : heldVelocity)
        velocities.fill (1.0f);

    monoStackSize = 0;
    sustainDown = false;
    lastNote = -1;
}

// Kills every voice and clears the filter and decimator state. It then starts every counted press
// again, in order of source, then key, then press.
void VoiceEngine::retriggerHeldNotes() noexcept
{
    endEveryVoice ([] (Voice& voice) { voice.kill(); });
    clearRenderState();
    monoStackSize = 0;

    // A press that can start nothing is the last one that matters: no voice frees itself until
    // the next block. Stopping there keeps absurd press counts from stalling the audio thread.
    const auto canStartMore = [this] { return isMono() ? monoStackSize < monoStackCapacity : chooseVoice() != nullptr; };

    for (int source = 0; source < numSources; ++source)
    {
        for (int note = 0; note < numNotes; ++note)
        {
            const int presses = heldCount[(size_t) source][(size_t) note];

            for (int press = 0; press < presses; ++press)
            {
                if (! canStartMore())
                    return;

                // Repeat presses of the same key pass alreadyHeld, so they skip the pedal
                // re-strike and take voices of their own.
                startNote (note, heldVelocity[(size_t) source][(size_t) note], source, press > 0);
            }
        }
    }
}

//==============================================================================
int VoiceEngine::getActiveVoiceCount() const noexcept
{
    // Voices fading for a steal or in their release count too, as long as their amplitude envelope
    // is not idle.
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& voice) { return voice.isSounding(); });
}

// Sets bit n of low for keys 0–63 and bit n − 64 of high for keys 64–127. For example, key 70 sets
// bit 6 of high. Released voices that still sound are included.
void VoiceEngine::getHeldNoteMask (uint64_t& low, uint64_t& high) const noexcept
{
    low = 0;
    high = 0;

    for (const auto& voice : voices)
    {
        if (! voice.isSounding() || voice.note < 0 || voice.note >= numNotes)
            continue;

        if (voice.note < 64)
            low |= uint64_t { 1 } << voice.note;
        else
            high |= uint64_t { 1 } << (voice.note - 64);
    }
}

//==============================================================================
Voice* VoiceEngine::chooseVoice() noexcept
{
    const int limit = voiceLimit();

    for (int i = 0; i < limit; ++i)
        if (! voices[(size_t) i].isSounding() && ! voices[(size_t) i].stealing)
            return &voices[(size_t) i];

    // The oldest among those the wanted kind, ties to the lower index.
    const auto oldest = [this, limit] (auto&& wanted) -> Voice*
    {
        Voice* found = nullptr;

        for (int i = 0; i < limit; ++i)
        {
            auto& voice = voices[(size_t) i];

            if (wanted (voice) && (found == nullptr || voice.startStamp < found->startStamp))
                found = &voice;
        }

        return found;
    };

    if (auto* released = oldest ([] (const Voice& v) { return v.released && ! v.stealing; }))
        return released;

    return oldest ([] (const Voice& v) { return ! v.stealing; });
}

// Picks the oldest held, non-fading voice of this key and source, starting from firstVoice. It
// returns null when there is none.
Voice* VoiceEngine::findKeyVoice (int note, int source, int firstVoice) noexcept
{
    Voice* found = nullptr;

    for (int i = firstVoice; i < numVoices; ++i)
    {
        auto& voice = voices[(size_t) i];

        if (voice.isSounding() && ! voice.released && ! voice.stealing && voice.note == note && voice.source == source
            && (found == nullptr || voice.startStamp < found->startStamp))
            found = &voice;
    }

    return found;
}

int VoiceEngine::voiceLimit() const noexcept
{
    // For example, 8 voices with 4-voice unison ask for 32, and the result is clamped to 1 ..
    // numVoices.
    return juce::jlimit (1, numVoices, unisonOn ? voiceCount * unisonVoices : voiceCount);
}

bool VoiceEngine::isMono() const noexcept
{
    // Mono means one voice with unison off. Only then do presses go through the stack.
    return voiceCount == 1 && ! unisonOn;
}

uint32_t VoiceEngine::drawStamp() noexcept
{
    return stampCounter++;
}

//==============================================================================
void VoiceEngine::setVoiceCount (int count) noexcept
{
    // 1 to 16 voices. Unison multiplies this in voiceLimit.
    voiceCount = juce::jlimit (1, 16, count);
}

void VoiceEngine::setUnison (bool on, int voicesPerNote) noexcept
{
    unisonOn = on;
    // Unison copies per key press are clamped to 1 through 8.
    unisonVoices = juce::jlimit (1, 8, voicesPerNote);
}

void VoiceEngine::setLfo (float rateHz, bool saw, bool triangle, bool square, float sourceMix, float amount) noexcept
{
    lfoSaw = saw;
    lfoTriangle = triangle;
    lfoSquare = square;
    // Phase step per oversampled sample. For example, 5 Hz at 176400 Hz gives about 2.83e-5.
    // prepare does not recompute it, so call setLfo again after a rate change.
    lfoIncrement = static_cast<float> (static_cast<double> (rateHz) / oversampledRate);
    lfoSourceMix = juce::jlimit (0.0f, 1.0f, sourceMix);
    lfoAmount = juce::jlimit (0.0f, 1.0f, amount);
}
