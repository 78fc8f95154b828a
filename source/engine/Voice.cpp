#include "Voice.h"
#include "ApproachCoefficient.h"
#include "EnvelopeTimeCurves.h"
#include "Glide.h"
#include <algorithm>
#include <cmath>

namespace
{
    constexpr BlockRamp Voice::*allRamps[] {
        &Voice::mixARamp,      &Voice::mixBRamp,      &Voice::noiseRamp,       &Voice::cutoffRamp,
        &Voice::resoRamp,      &Voice::envAmountRamp, &Voice::velFilterRamp,   &Voice::velAmpRamp,
        &Voice::pwARamp,       &Voice::pwBRamp,       &Voice::pmFiltEnvRamp,   &Voice::pmOscBRamp,
        &Voice::gainLeftRamp,  &Voice::gainRightRamp, &Voice::driftPwRamp,     &Voice::driftCutoffRamp,
        &Voice::driftResoRamp, &Voice::driftAmpRamp,
    };

    constexpr int pitchDriftChannel = 0;
    constexpr int pulseWidthDriftChannel = 1;
    constexpr int cutoffDriftChannel = 2;
    constexpr int resonanceDriftChannel = 3;
    constexpr int envelopeTimeDriftChannel = 4;
    constexpr int amplitudeDriftChannel = 5;

    constexpr float maxIncrement = 0.45f;
    constexpr float mixLevel = 0.323f;       // headroom of the oscillator and noise sum into the filter
    constexpr float envelopeToCutoff = 1.1309798f;
    constexpr float keyTrackPerSemitone = 0.00849083811f; // one octave of cutoff per octave of pitch
    constexpr float wheelToPitch = 7.0f;
    constexpr float wheelToPulseWidth = 0.45f;
    constexpr float wheelToCutoff = 0.5f;
    constexpr float polyModToPitch = 48.0f;
    constexpr float polyModToPulseWidth = 0.45f;
    constexpr float polyModToCutoff = 0.7f;

    void restartOscillator (Oscillator& oscillator, float phase) noexcept
    {
        oscillator.phase = phase;
        oscillator.triangleState = 0.0f;
        oscillator.wrapFraction = 0.0f;
        oscillator.output = 0.0f;
        oscillator.pendingSample = 0.0f;
        oscillator.wrapped = false;
    }

    void silence (Envelope& envelope) noexcept
    {
        envelope.stage = Envelope::idleStage;
        envelope.level = 0.0f;
    }

    void releaseIfRunning (Envelope& envelope) noexcept
    {
        if (envelope.stage != Envelope::idleStage)
            envelope.stage = Envelope::releaseStage;
    }

    void setEnvelopeTimes (Envelope& envelope, float attack, float decay, float sustain, float release,
                           float releaseOn, float releaseFloorSeconds, float timeScale, float revisionScale) noexcept
    {
        const float releaseSeconds = std::max (releaseTimeForValue (release) * releaseOn, releaseFloorSeconds);
        envelope.setTimes (attackTimeForValue (attack) * timeScale * revisionScale,
                           decayTimeForValue (decay) * timeScale * revisionScale,
                           sustain,
                           releaseSeconds * timeScale * revisionScale);
    }

    // The one-voice route: the voice's own filter, mixed at once.
    struct DirectOutput
    {
        void write (int i, float filterInput, float amp, float gainLeft, float gainRight) const noexcept
        {
            const float y = filter.process (filterInput);
            mixLeft[i] += y * amp * gainLeft;
            mixRight[i] += y * amp * gainRight;
        }

        LadderFilter& filter;
        float* mixLeft;
        float* mixRight;
    };

    // The lane route: the filter's input and coefficients go to the lane filter, the gains to the
    // voice's rows.
    struct LaneOutput
    {
        void write (int i, float filterInput, float amp, float gainLeft, float gainRight) const noexcept
        {
            const int position = 4 * i + streams.lane;
            streams.filterInput[position] = filterInput;
            streams.g[position] = filter.g;
            streams.k[position] = filter.k;
            streams.inputGain[position] = filter.inputGain;
            streams.outputGain[position] = filter.outputGain;
            streams.voiceGainLeft[i] = amp * gainLeft;
            streams.voiceGainRight[i] = amp * gainRight;
        }

        const LadderFilter& filter;
        const LaneStreams& streams;
    };
}

void Voice::prepare (double oversampledRate, int voiceIndex, int /*oversampling*/) noexcept
{
    // The filter controls follow every oversampled sample, whatever the factor.
    controlInterval = 0;
    index = voiceIndex;
    noiseGain = 1.7f * std::sqrt (static_cast<float> (oversampledRate / 96000.0));
    ampEnv.linearTail = true;

    sampleRate = oversampledRate;
    filter.sampleRate = static_cast<float> (oversampledRate);

    for (auto* envelope : { &filterEnv, &ampEnv })
    {
        envelope->sampleRate = static_cast<float> (oversampledRate);
        envelope->tailStep = static_cast<float> (0.0001 / (oversampledRate * 0.01));
    }

    driftRandom.setSeed (voiceIndex * 7919 + 6221056);
    driftSlot = voiceIndex % numDriftSlots;

    for (auto& channel : drift)
        channel.restart (driftRandom);

    phaseRandom.setSeed (voiceIndex * 104729 + 4660);
    oscA.outputCoefficient = Oscillator::outputCoefficientFor (oversampledRate);
    oscB.outputCoefficient = oscA.outputCoefficient;

    reset();
}

void Voice::reset() noexcept
{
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

    glideOffset = currentPitch - targetPitch;
    released = false;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    stealing = false;

    if (! legato)
    {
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
    fadeStep = static_cast<float> (-1.0 / std::max (sampleRate * 0.0025, 1.0));
}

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

void Voice::kill() noexcept
{
    silence (filterEnv);
    silence (ampEnv);
    released = false;
}

float Voice::driftValue (int channel, float amount, float curve) const noexcept
{
    // A curve above 1 keeps small knob settings drifting less.
    const float shaped = curve == 1.0f ? amount : (std::exp (amount * curve) - 1.0f) / (std::exp (curve) - 1.0f);
    return (driftCharacterTable[channel][driftSlot] * 0.75f + drift[channel].value * 0.45f) * shaped;
}

void Voice::updateBlock (const EngineParams& params, float blockSeconds) noexcept
{
    for (auto& channel : drift)
        channel.walk (blockSeconds, driftRandom);

    const float timeScale = 1.0f + driftValue (envelopeTimeDriftChannel, params.drift, 1.0f) * 0.3f;
    const float revisionScale = params.filtRev == 0 ? 0.9f : 1.0f;
    const float releaseOn = params.relOn ? 1.0f : 0.0f;

    setEnvelopeTimes (filterEnv, params.fAtk, params.fDec, params.fSus, params.fRel, releaseOn, 0.002f, timeScale, revisionScale);
    setEnvelopeTimes (ampEnv, params.aAtk, params.aDec, params.aSus, params.aRel, releaseOn, 0.007f, timeScale, revisionScale);

    glideCoefficient = glideCoefficientFor (params.glideTime, params.glideMode, sampleRate);
}

void Voice::render (const EngineParams& params, float* mixLeft, float* mixRight, int numSamples,
                    const float* modulation, float bendSemitones, float detuneCents,
                    float gainLeft, float gainRight) noexcept
{
    DirectOutput output { filter, mixLeft, mixRight };
    renderWith (params, numSamples, modulation, bendSemitones, detuneCents, gainLeft, gainRight, output);
}

bool Voice::renderLanes (const EngineParams& params, int numSamples, const float* modulation,
                         float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                         const LaneStreams& streams) noexcept
{
    LaneOutput output { filter, streams };
    return renderWith (params, numSamples, modulation, bendSemitones, detuneCents, gainLeft, gainRight, output);
}

void Voice::addLaneOutput (float* mixLeft, float* mixRight, int numSamples, const float* laneOutput,
                           const float* voiceGainLeft, const float* voiceGainRight, int lane) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float y = laneOutput[4 * i + lane];
        mixLeft[i] += y * voiceGainLeft[i];
        mixRight[i] += y * voiceGainRight[i];
    }
}

float Voice::incrementFor (float pitch, float factor) const noexcept
{
    constexpr float oneTwelfth = 1.0f / 12.0f;
    const auto increment = std::exp2 ((pitch - 69.0f) * oneTwelfth) * 440.0f * factor / sampleRate;
    return static_cast<float> (juce::jlimit (0.0, static_cast<double> (maxIncrement), increment));
}

void Voice::smoothFilterKnobs (const EngineParams& params, int numSamples) noexcept
{
    const float x = approachCoefficient (numSamples / (sampleRate * 0.015));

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

            if (std::abs (parameter - smoothed) < 1e-6f)
                smoothed = parameter;
        }

        ramp.setTarget (smoothed, numSamples);
    };

    smooth (smoothedCutoff, params.cutoff, cutoffRamp);
    smooth (smoothedReso, params.reso, resoRamp);
    smooth (smoothedEnvAmount, params.filtEnvAmt, envAmountRamp);
}

void Voice::startPendingNote (bool sustainPedalDown, float entryGain, float entryStep) noexcept
{
    const bool wasReleased = pendingReleased;
    const bool honoursSustain = pendingHonoursSustain;
    const int sourceOfNote = pendingSource;
    pendingReleased = false;
    stealing = false;

    start (pendingNote, pendingVelocity, -1.0f, false);
    source = sourceOfNote;
    fadeGain = entryGain;
    fadeStep = entryStep;

    // The key went up during the fade.
    if (wasReleased && (! honoursSustain || ! sustainPedalDown))
        release (true);
}

void Voice::stepFade (bool sustainPedalDown) noexcept
{
    if (fadeStep == 0.0f)
        return;

    fadeGain += fadeStep;

    if (fadeGain > 0.0f)
    {
        if (fadeGain >= 1.0f)
        {
            fadeGain = 1.0f;
            fadeStep = 0.0f;
        }
        return;
    }

    fadeGain = 0.0f;

    if (stealing)
        startPendingNote (sustainPedalDown, 0.0f, static_cast<float> (1.0 / std::max (sampleRate * 0.001, 1.0)));
    else
        fadeStep = 0.0f; // the notes were let go during the fade: silent until the next start
}

template <typename Output>
bool Voice::renderWith (const EngineParams& params, int numSamples, const float* modulation,
                        float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                        Output& output) noexcept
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

    const float pitchOffset = driftPitch + params.masterTune * 0.01f + bendSemitones + detuneCents * 0.01f;
    const float keyboardAmount = params.filtKbd == 0 ? 0.0f : (params.filtKbd == 1 ? 0.5f : 1.0f);
    const bool revision3 = params.filtRev == 1;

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
    const float lowFactor = params.oscBLo ? 1.0f / 256.0f : 1.0f;
    const float freqScale = params.oscBKbd ? 1.0f : 2.25f;
    const bool oscAOn = params.oscASaw || params.oscAPulse;
    const bool oscBOn = params.oscBSaw || params.oscBTri || params.oscBPulse;
    incrementsValid = false;

    for (int i = 0; i < numSamples; ++i)
    {
        glideOffset -= glideOffset * glideCoefficient;
        currentPitch = targetPitch + glideOffset;

        // Arrived: the rest no longer moves the pitch, and left alone it would sink into denormals.
        if (currentPitch == targetPitch)
            glideOffset = 0.0f;

        const float mod = modulation[i];
        const float fe = filterEnv.next();
        const float ae = ampEnv.next();

        for (auto ramp : allRamps)
            (this->*ramp).advance();

        const float velocityCutoff = (velocity - 0.35f) * velFilterRamp.current * 1.4f;
        const float velocityGain = 1.0f - (1.0f - velocity) * velAmpRamp.current;

        float pitchOfB = freqScale * params.oscBFreq + (params.oscBKbd ? currentPitch : 60.0f)
                         + params.oscBFine * 0.01f + pitchOffset;

        if (params.wmFreqB)
            pitchOfB += mod * wheelToPitch;

        if (! incrementsValid || pitchOfB != pitchB)
        {
            pitchB = pitchOfB;
            incrementB = incrementFor (pitchOfB, lowFactor);
        }

        oscB.increment = incrementB;

        float pulseWidthB = pwBRamp.current + driftPwRamp.current;

        if (params.wmPWB)
            pulseWidthB += mod * wheelToPulseWidth;

        const float rawB = oscB.render (pulseWidthB, params.oscBSaw, params.oscBPulse, params.oscBTri, false, 0.0f);

        polyModCount += 1;
        const float polyMod = rawB * pmOscBRamp.current * 0.5f + pmFiltEnvRamp.current * fe;
        polyModSum += polyMod;

        float pitchOfA = params.oscAFreq + currentPitch + pitchOffset;

        if (params.wmFreqA)
            pitchOfA += mod * wheelToPitch;

        if (params.pmToFreqA)
            pitchOfA += polyMod * polyModToPitch;

        if (! incrementsValid || pitchOfA != pitchA)
        {
            pitchA = pitchOfA;
            incrementA = incrementFor (pitchOfA, 1.0f);
        }

        oscA.increment = incrementA;
        incrementsValid = true;

        float pulseWidthA = pwARamp.current + driftPwRamp.current;

        if (params.wmPWA)
            pulseWidthA += mod * wheelToPulseWidth;

        if (params.pmToPWA)
            pulseWidthA += polyMod * polyModToPulseWidth;

        // B's phase runs whatever its level, so sync works with B silent in the mix.
        const bool syncNow = params.oscASync && oscB.wrapped;
        const float rawA = oscA.render (pulseWidthA, params.oscASaw, params.oscAPulse, false, syncNow, oscB.wrapFraction);

        const float a = oscAOn ? rawA * mixARamp.current : 0.0f;
        const float b = oscBOn ? rawB * mixBRamp.current : 0.0f;
        const float noise = (2.0f * phaseRandom.nextFloat() - 1.0f) * noiseRamp.current;
        const float filterInput = (noise * noiseGain + b + a) * mixLevel;

        const int countdown = controlCountdown;
        controlCountdown = countdown - 1;

        if (countdown < 1)
        {
            controlCountdown = controlInterval;

            float cutoffCv = envAmountRamp.current * fe * envelopeToCutoff + cutoffRamp.current
                             + driftCutoffRamp.current + velocityCutoff
                             + (currentPitch - 36.0f) * keyboardAmount * keyTrackPerSemitone;

            if (params.wmFilter)
                cutoffCv += mod * wheelToCutoff;

            if (params.pmToFilter)
                cutoffCv += (polyModSum / static_cast<float> (std::max (polyModCount, 1))) * polyModToCutoff;

            polyModSum = 0.0f;
            polyModCount = 0;

            const float resonance = juce::jlimit (0.0f, 1.0f, resoRamp.current + driftResoRamp.current);
            filter.setControls (cutoffCv, resonance, revision3);
        }

        float amp = velocityGain * ae * driftAmpRamp.current;
        stepFade (params.sustain);
        amp *= fadeGain;

        output.write (i, filterInput, amp, gainLeftRamp.current, gainRightRamp.current);
    }

    for (auto ramp : allRamps)
        (this->*ramp).finishBlock();

    return true;
}
