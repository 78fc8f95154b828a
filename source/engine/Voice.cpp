/*
 * Renders one synth voice a block at a time. beginBlock drifts and retargets the per-block ramps,
 * and renderWith then runs the sample loop: glide, envelopes, oscillator B and then A (which may
 * sync to B), noise, filter control updates and a fade gain. Each sample goes to an output policy:
 * DirectOutput filters it at once into the stereo mix, while LaneOutput fills the interleaved lane
 * streams that addLaneOutput later sums into the mix. Loop state lives in locals and is written
 * back at the end of the block, or around the start of a stolen voice's pending note. A steal
 * fades the old note out over 2.5 ms and brings the new one in over 1 ms.
 */
#include "Voice.h"
#include "ApproachCoefficient.h"
#include "EnvelopeTimeCurves.h"
#include "Float4.h"
#include "Glide.h"
#include "RandomStream.h"
#include "VoiceSamplePath.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using namespace voiceSamplePath;

    // The ramps' values during a block, padded to whole four-float vectors so that stepping all of
    // them is a few vector additions; a step of 0 adds nothing but what the one-by-one form adds.
    struct RampValues
    {
        // Rounds up to a multiple of four, so 18 ramps give (18 + 3) / 4 * 4 = 20 slots.
        static constexpr size_t padded = (numRamps + 3) / 4 * 4;

        // Slots past the ramps that renderWith fills keep value 0 and step 0, so stepping them
        // changes nothing.
        void advance() noexcept
        {
            for (size_t r = 0; r < padded; ++r)
                value[r] += step[r];
        }

        // The 16-byte alignment and the whole-vector length let this loop run as aligned vector
        // additions with no remainder.
        alignas (16) float value[padded] {};
        alignas (16) float step[padded] {};
    };

    // Row indices into drift and driftCharacterTable, one per drifting quantity.
    constexpr int pitchDriftChannel = 0;
    constexpr int pulseWidthDriftChannel = 1;
    constexpr int cutoffDriftChannel = 2;
    constexpr int resonanceDriftChannel = 3;
    constexpr int envelopeTimeDriftChannel = 4;
    constexpr int amplitudeDriftChannel = 5;

    // Clears the integrator, the output one-pole and the held sample, so the new phase starts with
    // nothing from the old note; increment and outputCoefficient are kept.
    void restartOscillator (Oscillator& oscillator, float phase) noexcept
    {
        oscillator.phase = phase;
        oscillator.triangleState = 0.0f;
        oscillator.wrapFraction = 0.0f;
        oscillator.output = 0.0f;
        oscillator.pendingSample = 0.0f;
        oscillator.wrapped = false;
    }

    // An immediate stop with no release tail: the level drops to 0 at once.
    void silence (Envelope& envelope) noexcept
    {
        envelope.stage = Envelope::idleStage;
        envelope.level = 0.0f;
    }

    // An idle envelope stays idle instead of entering its release stage.
    void releaseIfRunning (Envelope& envelope) noexcept
    {
        if (envelope.stage != Envelope::idleStage)
            envelope.stage = Envelope::releaseStage;
    }

    void setEnvelopeTimes (Envelope& envelope, float attack, float decay, float sustain, float release,
                           float releaseOn, float releaseFloorSeconds, float timeScale, float revisionScale) noexcept
    {
        // With relOn off the knob's time is multiplied by 0 and the floor wins: 0.002 s for the
        // filter envelope, 0.007 s for the amp envelope. Sustain is a level, so only the three
        // times are scaled.
        const float releaseSeconds = std::max (releaseTimeForValue (release) * releaseOn, releaseFloorSeconds);
        envelope.setTimes (attackTimeForValue (attack) * timeScale * revisionScale,
                           decayTimeForValue (decay) * timeScale * revisionScale,
                           sustain,
                           releaseSeconds * timeScale * revisionScale);
    }

    // The one-voice route: the voice's own filter, mixed at once.
    struct DirectOutput
    {
        // The voice's own ladder filter runs here, one sample at a time, and the result is added
        // to both channels.
        void write (int i, float filterInput, float amp, float gainLeft, float gainRight) const noexcept
        {
            const float y = filter.process (filterInput);
            mixLeft[i] += y * amp * gainLeft;
            mixRight[i] += y * amp * gainRight;
        }

        // References, so this policy lives only as long as the render call that builds it.
        LadderFilter& filter;
        float* mixLeft;
        float* mixRight;
    };

    // The lane route: the filter's input and coefficients go to the lane filter, the gains to the
    // group's gain streams.
    struct LaneOutput
    {
        // Example: lane 2, sample 3 is written at 4 x 3 + 2 = 14. The coefficients are copied
        // every sample because setControls may change them on any sample.
        void write (int i, float filterInput, float amp, float gainLeft, float gainRight) const noexcept
        {
            // The voice's filter is not run on this route; only its input and its current
            // coefficients leave the voice.
            const int position = 4 * i + streams.lane;
            streams.filterInput[position] = filterInput;
            streams.g[position] = filter.g;
            streams.k[position] = filter.k;
            streams.inputGain[position] = filter.inputGain;
            streams.outputGain[position] = filter.outputGain;
            streams.voiceGainLeft[position] = amp * gainLeft;
            streams.voiceGainRight[position] = amp * gainRight;
        }

        // The filter is only read here; filtering happens in the lane filter that consumes the
        // streams.
        const LadderFilter& filter;
        const LaneStreams& streams;
    };
}

// The oversampling factor is ignored; every rate-dependent value below uses the oversampled rate.
void Voice::prepare (double oversampledRate, int voiceIndex, int /*oversampling*/) noexcept
{
    // The filter controls follow every oversampled sample, whatever the factor.
    controlInterval = 0;
    index = voiceIndex;
    // Noise gain grows with the square root of the rate: at 192000 Hz it is 1.7 x sqrt(2) ≈ 2.40.
    noiseGain = 1.7f * std::sqrt (static_cast<float> (oversampledRate / 96000.0));
    ampEnv.linearTail = true;

    sampleRate = oversampledRate;
    filter.sampleRate = static_cast<float> (oversampledRate);

    for (auto* envelope : { &filterEnv, &ampEnv })
    {
        envelope->sampleRate = static_cast<float> (oversampledRate);
        // This is a fall of 0.0001 spread over 10 ms of samples; at 96000 Hz that is about 1.04e-7
        // per sample.
        envelope->tailStep = static_cast<float> (0.0001 / (oversampledRate * 0.01));
    }

    // Both generators are seeded from the voice index alone, so each voice's drift and phases
    // repeat from one prepare to the next. The voices also differ from one another.
    driftRandom.setSeed (voiceIndex * 7919 + 6221056);
    // Picks this voice's column of driftCharacterTable.
    driftSlot = voiceIndex % numDriftSlots;

    // Drift draws from driftRandom, so it must come after setSeed to be reproducible.
    for (auto& channel : drift)
        channel.restart (driftRandom);

    phaseRandom.setSeed (voiceIndex * 104729 + 4660);
    oscA.outputCoefficient = Oscillator::outputCoefficientFor (oversampledRate);
    oscB.outputCoefficient = oscA.outputCoefficient;

    // Runs last, so the cleared state is what the first block sees.
    reset();
}

void Voice::reset() noexcept
{
    // Sets laneReset, clears the filter's state and silences both envelopes. It also drops any
    // fade and any pending steal.
    laneReset = true;
    restartOscillator (oscA, 0.0f);
    restartOscillator (oscB, 0.0f);
    filter.stages = {};
    filter.lastOutput = 0.0f;
    silence (filterEnv);
    silence (ampEnv);
    released = false;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    stealing = false;
}

// Velocity is clamped, so 0 becomes 0.02. A glideFrom below 0 means no glide. Legato keeps the
// current pitch and glides from there. Otherwise the glide starts at glideFrom.
void Voice::start (int newNote, float newVelocity, float glideFrom, bool legato) noexcept
{
    note = newNote;
    velocity = juce::jlimit (0.02f, 1.0f, newVelocity);
    targetPitch = static_cast<float> (newNote);

    // A new note starts its ramps and smoothers at their next targets instead of ramping from
    // the previous note's values.
    for (auto ramp : allRamps)
        (this->*ramp).primed = false;

    smoothersPrimed = false;
    controlCountdown = 0;
    polyModSum = 0.0f;
    polyModCount = 0;

    if (glideFrom < 0.0f)
        currentPitch = targetPitch;
    else if (! legato)
        currentPitch = glideFrom;

    // The glide is stored as an offset that renderWith decays towards 0. Gliding from 60 to 67
    // starts it at -7.
    glideOffset = currentPitch - targetPitch;
    released = false;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    stealing = false;

    if (! legato)
    {
        // These phases come from phaseRandom, the same generator that renderWith's noise draws
        // from. A note start therefore shifts the noise sequence.
        restartOscillator (oscA, phaseRandom.nextFloat());
        restartOscillator (oscB, phaseRandom.nextFloat());
    }

    if (! legato || ! legatoHold)
    {
        // From the present levels, so a restart does not click.
        filterEnv.stage = Envelope::attackStage;
        ampEnv.stage = Envelope::attackStage;
    }
}

void Voice::startOrSteal (int newNote, float newVelocity, float glideFrom, int newSource) noexcept
{
    // A silent voice starts at once; a sounding one is faded out first.
    if (! isSounding())
    {
        start (newNote, newVelocity, glideFrom, false);
        source = newSource;
        return;
    }

    // The pending note starts without glide once the fade-out ends.
    pendingNote = newNote;
    pendingVelocity = newVelocity;
    pendingSource = newSource;
    pendingReleased = false;
    pendingHonoursSustain = true;
    stealing = true;
    // At 96000 Hz the step is -1/240, so the fade-out takes 240 samples. The max keeps the divisor
    // at least 1.
    fadeStep = static_cast<float> (-1.0 / std::max (sampleRate * 0.0025, 1.0));
}

// Without tails both envelopes go straight to idle at level 0.
void Voice::release (bool tails) noexcept
{
    released = true;

    if (tails)
    {
        releaseIfRunning (filterEnv);
        releaseIfRunning (ampEnv);
    }
    else
    {
        silence (filterEnv);
        silence (ampEnv);
    }
}

// Neither stealing nor the pending fields are touched here.
void Voice::kill() noexcept
{
    silence (filterEnv);
    silence (ampEnv);
    released = false;
}

// The exponential form maps 0 to 0 and 1 to 1. With curve 2.5 and amount 0.5 it gives (e^1.25 - 1)
// / (e^2.5 - 1) ≈ 2.49 / 11.18 ≈ 0.22. The result mixes this voice's fixed character value with
// its random walk.
float Voice::driftValue (int channel, float amount, float curve) const noexcept
{
    // A curve above 1 keeps small knob settings drifting less.
    const float shaped = curve == 1.0f ? amount : (std::exp (amount * curve) - 1.0f) / (std::exp (curve) - 1.0f);
    return (driftCharacterTable[channel][driftSlot] * 0.75f + drift[channel].value * 0.45f) * shaped;
}

// The drift walks once per block, so its rate depends on blockSeconds, not on the block's sample
// count.
void Voice::updateBlock (const EngineParams& params, float blockSeconds) noexcept
{
    for (auto& channel : drift)
        channel.walk (blockSeconds, driftRandom);

    // A drift value of 0.5 stretches every envelope time by 1.15.
    const float timeScale = 1.0f + driftValue (envelopeTimeDriftChannel, params.drift, 1.0f) * 0.3f;
    const float revisionScale = params.filtRev == 0 ? 0.9f : 1.0f;
    const float releaseOn = params.relOn ? 1.0f : 0.0f;

    setEnvelopeTimes (filterEnv, params.fAtk, params.fDec, params.fSus, params.fRel, releaseOn, 0.002f, timeScale, revisionScale);
    setEnvelopeTimes (ampEnv, params.aAtk, params.aDec, params.aSus, params.aRel, releaseOn, 0.007f, timeScale, revisionScale);

    // Recomputed each block so that changes to the glide time and mode take effect at the next
    // block.
    glideCoefficient = glideCoefficientFor (params.glideTime, params.glideMode, sampleRate);
}

void Voice::render (const EngineParams& params, float* mixLeft, float* mixRight, int numSamples,
                    const float* modulation, float bendSemitones, float detuneCents,
                    float gainLeft, float gainRight) noexcept
{
    DirectOutput output { filter, mixLeft, mixRight };
    renderWith (params, numSamples, modulation, bendSemitones, detuneCents, gainLeft, gainRight, output);
}

// Returns false, with nothing written to the streams, when the voice is not sounding. The caller
// must then not use this lane's samples from the block.
bool Voice::renderLanes (const EngineParams& params, int numSamples, const float* modulation,
                         float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                         const LaneStreams& streams) noexcept
{
    LaneOutput output { filter, streams };
    return renderWith (params, numSamples, modulation, bendSemitones, detuneCents, gainLeft, gainRight, output);
}

void Voice::addLaneOutput (float* mixLeft, float* mixRight, int numSamples, const float* laneOutput,
                           const float* voiceGainLeft, const float* voiceGainRight, const bool* active) noexcept
{
    // An inactive lane adds +0, which leaves the sum as it was: a mix that starts at +0, as every
    // mix does, never holds -0.
    const bool* const activeRows[] { active };
    // Lanes whose active flag is false are zeroed by the AND below before they are summed.
    const Float4 activeLanes = Float4::mask (activeRows);
    const auto lanesAt = [&] (const float* gains, int i) noexcept
    {
        return (Float4::load (laneOutput + 4 * i) * Float4::load (gains + 4 * i)) & activeLanes;
    };

    const auto addGroup = [&] (float* mix, const float* gains) noexcept
    {
        int i = 0;

        // Four samples at once: each sample's lanes turned into each lane's samples.
        for (; i + 4 <= numSamples; i += 4)
        {
            // Each row holds one sample's four lanes. After the transpose, rows[k] holds lane k
            // for samples i to i + 3, so adding the rows gives each sample's sum over lanes.
            __m128 rows[4] { lanesAt (gains, i).value, lanesAt (gains, i + 1).value, lanesAt (gains, i + 2).value,
                             lanesAt (gains, i + 3).value };
            _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
            (Float4::load (mix + i) + rows[0] + rows[1] + rows[2] + rows[3]).store (mix + i);
        }

        // The leftover samples are added in the same order, mix then lanes 0 to 3, so the results
        // match the vector path.
        for (; i < numSamples; ++i)
        {
            const Float4 lanes = lanesAt (gains, i);
            mix[i] = mix[i] + lanes.lane (0) + lanes.lane (1) + lanes.lane (2) + lanes.lane (3);
        }
    };

    addGroup (mixLeft, voiceGainLeft);
    addGroup (mixRight, voiceGainRight);
}

float Voice::incrementFor (float pitch, float factor) const noexcept
{
    return phaseIncrement<float, double> (pitch, factor, sampleRate);
}

void Voice::smoothFilterKnobs (const EngineParams& params, int numSamples) noexcept
{
    // The knobs close in with a 15 ms time constant, scaled to this block's length.
    const float x = approachCoefficient (numSamples / (sampleRate * 0.015));

    // The first block after a start jumps straight to the knobs, so no ramp runs from the previous
    // note's values.
    if (! smoothersPrimed)
    {
        smoothedCutoff = params.cutoff;
        smoothedReso = params.reso;
        smoothedEnvAmount = params.filtEnvAmt;
        smoothersPrimed = true;
    }

    const auto smooth = [x, numSamples] (float& smoothed, float parameter, BlockRamp& ramp)
    {
        if (smoothed != parameter)
        {
            smoothed = smoothed + (parameter - smoothed) * x;

            // Snapping once within 1e-6 ends the approach, which would otherwise never quite
            // arrive.
            if (std::abs (parameter - smoothed) < 1e-6f)
                smoothed = parameter;
        }

        // The smoothed value becomes the ramp's target, so the block interpolates towards it
        // sample by sample.
        ramp.setTarget (smoothed, numSamples);
    };

    smooth (smoothedCutoff, params.cutoff, cutoffRamp);
    smooth (smoothedReso, params.reso, resoRamp);
    smooth (smoothedEnvAmount, params.filtEnvAmt, envAmountRamp);
}

void Voice::startPendingNote (bool sustainPedalDown, float entryGain, float entryStep) noexcept
{
    // The pending fields are copied first. pendingReleased is cleared so that a later steal starts
    // clean.
    const bool wasReleased = pendingReleased;
    const bool honoursSustain = pendingHonoursSustain;
    const int sourceOfNote = pendingSource;
    pendingReleased = false;
    stealing = false;

    // A glideFrom of -1 means no glide. The fade values are set after start, which resets them to
    // 1 and 0.
    start (pendingNote, pendingVelocity, -1.0f, false);
    source = sourceOfNote;
    fadeGain = entryGain;
    fadeStep = entryStep;

    // The key went up during the fade.
    if (wasReleased && (! honoursSustain || ! sustainPedalDown))
        release (true);
}

// Returns false, leaving the ramps untouched, when the voice is silent even after a pending note
// could start.
bool Voice::beginBlock (const EngineParams& params, int numSamples, float bendSemitones, float detuneCents,
                        float gainLeft, float gainRight, BlockSetup& block) noexcept
{
    // The voice ended during its fade-out: its pending note starts now, at full level.
    if (stealing && ! isSounding())
        startPendingNote (params.sustain, 1.0f, 0.0f);

    if (! isSounding())
        return false;

    const float amount = params.drift;
    const float driftPulseWidth = driftValue (pulseWidthDriftChannel, amount, 1.0f) * 0.16f;
    const float driftCutoff = driftValue (cutoffDriftChannel, amount, 2.5f) * 0.13f;
    const float driftResonance = driftValue (resonanceDriftChannel, amount, 1.0f) * 0.1f;
    const float driftAmplitude = driftValue (amplitudeDriftChannel, amount, 1.0f) * 0.16f + 1.0f;
    const float driftPitch = driftValue (pitchDriftChannel, amount, 2.0f) * 0.35f;

    // Everything here is in semitones; the cent values are divided by 100, so 50 cents of detune
    // adds 0.5.
    block.pitchOffset = driftPitch + params.masterTune * 0.01f + bendSemitones + detuneCents * 0.01f;
    // Keyboard tracking takes one of three settings: 0, half or full.
    block.keyboardAmount = params.filtKbd == 0 ? 0.0f : (params.filtKbd == 1 ? 0.5f : 1.0f);
    block.revision3 = params.filtRev == 1;

    mixARamp.setTarget (params.mixA, numSamples);
    mixBRamp.setTarget (params.mixB, numSamples);
    noiseRamp.setTarget (params.mixNoise, numSamples);
    smoothFilterKnobs (params, numSamples);
    velFilterRamp.setTarget (params.velFilter, numSamples);
    velAmpRamp.setTarget (params.velAmp, numSamples);
    pwARamp.setTarget (params.oscAPW, numSamples);
    pwBRamp.setTarget (params.oscBPW, numSamples);
    pmFiltEnvRamp.setTarget (params.pmFiltEnv, numSamples);
    pmOscBRamp.setTarget (params.pmOscB, numSamples);
    gainLeftRamp.setTarget (gainLeft, numSamples);
    gainRightRamp.setTarget (gainRight, numSamples);
    driftPwRamp.setTarget (driftPulseWidth, numSamples);
    driftCutoffRamp.setTarget (driftCutoff, numSamples);
    driftResoRamp.setTarget (driftResonance, numSamples);
    driftAmpRamp.setTarget (driftAmplitude, numSamples);

    // "oscBLo" drops B eight octaves, to a modulation source.
    block.lowFactor = params.oscBLo ? 1.0f / 256.0f : 1.0f;
    // With keyboard tracking off, B's pitch is 60 + 2.25 x oscBFreq instead of following the note.
    block.freqScale = params.oscBKbd ? 1.0f : 2.25f;
    block.oscAOn = params.oscASaw || params.oscAPulse;
    // Only B has a triangle.
    block.oscBOn = params.oscBSaw || params.oscBTri || params.oscBPulse;
    return true;
}

void Voice::endBlock() noexcept
{
    for (auto ramp : allRamps)
        (this->*ramp).finishBlock();
}

float Voice::fadeInStep() const noexcept
{
    // At 96000 Hz the step is 1/96, so the fade-in takes 96 samples.
    return static_cast<float> (1.0 / std::max (sampleRate * 0.001, 1.0));
}

// Shared by both routes; the output policy decides where each sample goes.
template <typename Output>
bool Voice::renderWith (const EngineParams& params, int numSamples, const float* modulation,
                        float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                        Output& output) noexcept
{
    BlockSetup block;

    if (! beginBlock (params, numSamples, bendSemitones, detuneCents, gainLeft, gainRight, block))
        return false;

    // The sample loop works on local copies, so that its stores to the mix or the lane streams
    // cannot make the compiler reload them; they go back to the voice at the end of the block, or
    // around a pending note's start, which changes them.
    const EngineParams p = params;
    const float pitchOffset = block.pitchOffset;
    const float keyboardAmount = block.keyboardAmount;
    const float lowFactor = block.lowFactor;
    const bool revision3 = block.revision3, oscAOn = block.oscAOn, oscBOn = block.oscBOn;
    const float scaledFreqB = block.freqScale * p.oscBFreq;
    const float fineB = p.oscBFine * 0.01f;
    const float glideCoefficientNow = glideCoefficient;
    const float pendingFadeInStep = fadeInStep();

    RampValues ramps;

    // Each ramp's current value and per-sample step are copied into the vector-friendly layout.
    for (size_t r = 0; r < std::size (allRamps); ++r)
    {
        ramps.value[r] = (this->*allRamps[r]).current;
        ramps.step[r] = (this->*allRamps[r]).step;
    }

    Oscillator a = oscA, b = oscB;
    Envelope filterLevels = filterEnv, ampLevels = ampEnv;
    // Noise draws advance a copy of phaseRandom's seed, and the seed is written back when the
    // state is stored.
    RandomStream noise { phaseRandom.getSeed() };
    float pitch = currentPitch, glide = glideOffset, target = targetPitch, noteVelocity = velocity;
    float fade = fadeGain, fadeDelta = fadeStep;
    int countdown = controlCountdown, polyModSamples = polyModCount;
    float polyModTotal = polyModSum;
    float pitchOfA = pitchA, pitchOfB = pitchB, incA = incrementA, incB = incrementB;
    // False forces both increments to be recomputed on the first sample, whatever was cached from
    // the last block.
    bool incrementsKnown = false;

    // With the noise at 0 for the whole block nothing is drawn; the generator jumps over the draws it
    // missed wherever its seed goes back to the voice.
    const bool noiseOff = ramps.value[noiseRampIndex] == 0.0f && ramps.step[noiseRampIndex] == 0.0f;
    int drawsMissed = 0;

    // Skipping the missed draws first leaves the seed where drawing every sample would have left
    // it, so later noise does not depend on whether draws were skipped. target and velocity are
    // not written back because the loop never changes them.
    const auto storeRunningState = [&]
    {
        noise.skip (drawsMissed);
        drawsMissed = 0;
        oscA = a;
        oscB = b;
        filterEnv = filterLevels;
        ampEnv = ampLevels;
        phaseRandom.setSeed (noise.seed);
        currentPitch = pitch;
        glideOffset = glide;
        fadeGain = fade;
        fadeStep = fadeDelta;
        controlCountdown = countdown;
        polyModSum = polyModTotal;
        polyModCount = polyModSamples;
    };

    // Reads back everything that startPendingNote's start may have changed, including the new
    // note's target and velocity.
    const auto loadRunningState = [&]
    {
        a = oscA;
        b = oscB;
        filterLevels = filterEnv;
        ampLevels = ampEnv;
        noise.seed = phaseRandom.getSeed();
        pitch = currentPitch;
        glide = glideOffset;
        target = targetPitch;
        noteVelocity = velocity;
        fade = fadeGain;
        fadeDelta = fadeStep;
        countdown = controlCountdown;
        polyModTotal = polyModSum;
        polyModSamples = polyModCount;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        // The offset decays geometrically: with a coefficient of 0.01, an offset of -7 becomes
        // -6.93 after one sample.
        glide -= glide * glideCoefficientNow;
        pitch = target + glide;

        // Arrived: the rest no longer moves the pitch, and left alone it would sink into denormals.
        if (pitch == target)
            glide = 0.0f;

        const float mod = modulation[i];
        const float fe = filterLevels.next();
        const float ae = ampLevels.next();
        ramps.advance();

        // Velocity 0.35 leaves the cutoff alone; velocity 1 with the ramp at 1 adds 0.65 x 1.4 =
        // 0.91.
        const float velocityCutoff = (noteVelocity - 0.35f) * ramps.value[velFilterRampIndex] * 1.4f;
        // With the ramp at 1, velocity 0.5 halves the gain; with the ramp at 0, velocity has no
        // effect.
        const float velocityGain = 1.0f - (1.0f - noteVelocity) * ramps.value[velAmpRampIndex];

        float pB = scaledFreqB + (p.oscBKbd ? pitch : 60.0f) + fineB + pitchOffset;

        if (p.wmFreqB)
            pB += mod * wheelToPitch;

        // The increment is recomputed only when the pitch changes exactly, which saves the
        // pitch-to-rate conversion on steady notes.
        if (! incrementsKnown || pB != pitchOfB)
        {
            pitchOfB = pB;
            incB = incrementFor (pB, lowFactor);
        }

        b.increment = incB;

        float pulseWidthB = ramps.value[pwBRampIndex] + ramps.value[driftPwRampIndex];

        if (p.wmPWB)
            pulseWidthB += mod * wheelToPulseWidth;

        // B runs before A because A's sync reads b.wrapped and b.wrapFraction from this very
        // sample.
        const float rawB = b.render (pulseWidthB, p.oscBSaw, p.oscBPulse, p.oscBTri, false, 0.0f);

        // The modulation is summed until the next filter control update and averaged there.
        polyModSamples += 1;
        const float polyMod = rawB * ramps.value[pmOscBRampIndex] * 0.5f + ramps.value[pmFiltEnvRampIndex] * fe;
        polyModTotal += polyMod;

        float pA = p.oscAFreq + pitch + pitchOffset;

        if (p.wmFreqA)
            pA += mod * wheelToPitch;

        if (p.pmToFreqA)
            pA += polyMod * polyModToPitch;

        if (! incrementsKnown || pA != pitchOfA)
        {
            pitchOfA = pA;
            incA = incrementFor (pA, 1.0f);
        }

        a.increment = incA;
        incrementsKnown = true;

        float pulseWidthA = ramps.value[pwARampIndex] + ramps.value[driftPwRampIndex];

        if (p.wmPWA)
            pulseWidthA += mod * wheelToPulseWidth;

        if (p.pmToPWA)
            pulseWidthA += polyMod * polyModToPulseWidth;

        // B's phase runs whatever its level, so sync works with B silent in the mix.
        const bool syncNow = p.oscASync && b.wrapped;
        const float rawA = a.render (pulseWidthA, p.oscASaw, p.oscAPulse, false, syncNow, b.wrapFraction);

        const float mixedA = oscAOn ? rawA * ramps.value[mixARampIndex] : 0.0f;
        const float mixedB = oscBOn ? rawB * ramps.value[mixBRampIndex] : 0.0f;
        // A noise level of 0 gives +0, drawn or not.
        const float noiseLevel = ramps.value[noiseRampIndex];
        float n = 0.0f;

        // While the level is nonzero anywhere in the block, every sample draws, even where the
        // level is 0 at that sample, so the draw count stays one per sample.
        if (noiseOff)
            ++drawsMissed;
        else if (const float drawn = 2.0f * noise.nextFloat() - 1.0f; noiseLevel != 0.0f)
            n = drawn * noiseLevel;
        const float filterInput = (n * noiseGain + mixedB + mixedA) * mixLevel;

        const int due = countdown;
        countdown = due - 1;

        // With a controlInterval of 3, the counts seen are 3, 2, 1 and then 0, so the controls
        // update every fourth sample.
        if (due < 1)
        {
            countdown = controlInterval;

            float cutoffCv = ramps.value[envAmountRampIndex] * fe * envelopeToCutoff + ramps.value[cutoffRampIndex]
                             + ramps.value[driftCutoffRampIndex] + velocityCutoff
                             + (pitch - 36.0f) * keyboardAmount * keyTrackPerSemitone;

            if (p.wmFilter)
                cutoffCv += mod * wheelToCutoff;

            if (p.pmToFilter)
                cutoffCv += (polyModTotal / static_cast<float> (std::max (polyModSamples, 1))) * polyModToCutoff;

            // The average restarts after each update.
            polyModTotal = 0.0f;
            polyModSamples = 0;

            const float resonance = juce::jlimit (0.0f, 1.0f, ramps.value[resoRampIndex] + ramps.value[driftResoRampIndex]);
            // setControls works on the voice's filter itself, not a copy, so LaneOutput reads the
            // new coefficients in this same sample.
            filter.setControls (cutoffCv, resonance, revision3);
        }

        float amp = velocityGain * ae * ramps.value[driftAmpRampIndex];

        if (fadeDelta != 0.0f)
        {
            fade += fadeDelta;

            if (fade > 0.0f)
            {
                // A fade-in stops at 1 and clears its step, so the branch is skipped from then on.
                if (fade >= 1.0f)
                {
                    fade = 1.0f;
                    fadeDelta = 0.0f;
                }
            }
            else
            {
                fade = 0.0f;

                if (stealing)
                {
                    // The fade-out is over: the pending note enters over 1 ms within this block.
                    storeRunningState();
                    startPendingNote (p.sustain, 0.0f, pendingFadeInStep);
                    loadRunningState();
                }
                else
                {
                    fadeDelta = 0.0f; // the notes were let go during the fade: silent until the next start
                }
            }
        }

        amp *= fade;

        output.write (i, filterInput, amp, ramps.value[gainLeftRampIndex], ramps.value[gainRightRampIndex]);
    }

    storeRunningState();
    pitchA = pitchOfA;
    pitchB = pitchOfB;
    incrementA = incA;
    incrementB = incB;
    incrementsValid = incrementsKnown;
    endBlock();
    return true;
}
