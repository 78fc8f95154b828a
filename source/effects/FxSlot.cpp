#include "FxSlot.h"
#include "EffectMath.h"
#include "ModuleVariantQuery.h"
#include "PlainUnitArguments.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr float knobSnap = 0.00001f;

// Below this a host's tempo is no tempo at all; synced times would run off to infinity.
constexpr double lowestUsableBpm = 1.0;

// The delays move to a new time by themselves (glide, crossfade or slew); smoothing the knob here as
// well would only drag their response.
bool takesTimeKnobAtOnce (EffectType type) noexcept
{
    return type == EffectType::delay || type == EffectType::tapeEcho || type == EffectType::psDelay
           || type == EffectType::bbd;
}
} // namespace

// Every unit with the effect types it runs. prepare, reset and the seeding walk this one list, so a
// unit cannot be missed by any of them.
template <typename Visit>
void FxSlot::forEachUnit (Visit&& visit)
{
    visit (delay, { EffectType::delay });
    visit (reverb, { EffectType::reverb });
    visit (tapeEcho, { EffectType::tapeEcho });
    visit (pitchDelay, { EffectType::psDelay });
    visit (chorus, { EffectType::chorus, EffectType::jun6 });
    visit (flanger, { EffectType::flanger });
    visit (bl20Flanger, { EffectType::bl20Flanger });
    visit (phaser, { EffectType::phaser });
    visit (compressor, { EffectType::compressor });
    visit (multiband, { EffectType::multiband });
    visit (bitcrusher, { EffectType::bitcrusher });
    visit (multiFilter, { EffectType::multiFilter });
    visit (paramEq, { EffectType::paramEq });
    visit (stereoPan, { EffectType::stereoPan });
    visit (distortion, { EffectType::distortion });
    visit (*chop, { EffectType::chop });
    visit (*grain, { EffectType::grain });
    visit (*bbd, { EffectType::bbd });
    visit (*spectral, { EffectType::spectral });
}

// The unit that runs the selected type; "none" and any value outside the catalogue run nothing.
template <typename Visit>
void FxSlot::visitSelectedUnit (Visit&& visit)
{
    switch (type)
    {
        case EffectType::delay: visit (delay); break;
        case EffectType::reverb: visit (reverb); break;
        case EffectType::tapeEcho: visit (tapeEcho); break;
        case EffectType::psDelay: visit (pitchDelay); break;
        case EffectType::flanger: visit (flanger); break;
        case EffectType::bl20Flanger: visit (bl20Flanger); break;
        case EffectType::phaser: visit (phaser); break;
        case EffectType::compressor: visit (compressor); break;
        case EffectType::multiband: visit (multiband); break;
        case EffectType::bitcrusher: visit (bitcrusher); break;
        case EffectType::multiFilter: visit (multiFilter); break;
        case EffectType::paramEq: visit (paramEq); break;
        case EffectType::stereoPan: visit (stereoPan); break;
        case EffectType::distortion: visit (distortion); break;
        case EffectType::chop: visit (*chop); break;
        case EffectType::chorus:
        case EffectType::jun6: visit (chorus); break;
        case EffectType::bbd: visit (*bbd); break;
        case EffectType::grain: visit (*grain); break;
        case EffectType::spectral: visit (*spectral); break;
        case EffectType::none:
            break;
    }
}

// Units whose setter takes the record. The reverb, delay and chorus get overloads of their own that
// pass the conversions of PlainUnitArguments.h (the chorus by type: chorus or jun-6).
template <typename Unit>
void FxSlot::handParameters (Unit& unit)
{
    unit.setParameters (unitParams);
}

void FxSlot::handParameters (ReverbUnit& unit)
{
    const auto a = reverbArguments (unitParams);
    unit.variant = static_cast<ReverbVariant> (a.variant);
    unit.setParameters (a.size, a.damping, a.preDelaySeconds, a.mix);
}

void FxSlot::handParameters (DelayUnit& unit)
{
    const auto a = delayArguments (unitParams);
    unit.setParameters (a.leftSeconds, a.rightSeconds, a.feedback, a.tone, a.highPass, a.pingPong, a.mix);
}

void FxSlot::handParameters (ChorusUnit& unit)
{
    if (type == EffectType::jun6)
    {
        unit.mode = 1;
        const auto a = jun6Arguments (unitParams);
        unit.setJun6Parameters (a.rateHz, a.depthMs, a.phaseDegrees, a.mix);
    }
    else
    {
        unit.mode = 0;
        const auto a = chorusArguments (unitParams);
        unit.setParameters (a.rateHz, a.depthMs, a.delayMs, a.feedback, a.voices, a.triangle, a.stereo, a.mix);
    }
}

FxSlot::FxSlot()
{
    seedRandomGenerators();
}

void FxSlot::seedRandomGenerators()
{
    forEachUnit ([] (EffectUnit auto& unit, std::initializer_list<EffectType> types)
    {
        if constexpr (requires { unit.random; })
        {
            jassert (randomSeedFor (*types.begin()) != 0);
            unit.random = juce::Random (randomSeedFor (*types.begin()));
        }
    });
}

void FxSlot::prepare (double sampleRate, int moduleIndex)
{
    // Seeding again here, not only at construction, keeps a render after a re-preparation equal to
    // the first one.
    seedRandomGenerators();

    const auto variants = getModuleVariants (moduleIndex);
    juce::uint32 bit = 1;
    forEachUnit ([&] (EffectUnit auto& unit, std::initializer_list<EffectType> types)
    {
        if (std::any_of (types.begin(), types.end(), [&] (EffectType t) { return variantsContainType (variants, t); }))
        {
            unit.prepare (sampleRate);
            unitsToClear |= bit;
        }
        bit <<= 1;
    });
}

void FxSlot::reset()
{
    juce::uint32 bit = 1;
    forEachUnit ([&] (EffectUnit auto& unit, std::initializer_list<EffectType>)
    {
        if ((unitsToClear & bit) != 0)
            unit.reset();
        bit <<= 1;
    });
    unitsToClear = 0;
    primed = false;
}

juce::uint32 FxSlot::unitBitFor (EffectType unitType)
{
    juce::uint32 bit = 1, found = 0;
    forEachUnit ([&] (EffectUnit auto&, std::initializer_list<EffectType> types)
    {
        if (std::find (types.begin(), types.end(), unitType) != types.end())
            found = bit;
        bit <<= 1;
    });
    return found;
}

void FxSlot::setParameters (EffectType newType, const EffectParams& params, bool isActive, float smoothingCoefficient)
{
    if (newType != type)
    {
        type = newType;
        reset();
        selectedUnitBit = unitBitFor (type);
    }
    unitsToClear |= selectedUnitBit;

    active = isActive;

    if (! primed)
    {
        smoothed = params;
        primed = true;
    }

    for (size_t k = 0; k < smoothed.knobs.size(); ++k)
    {
        if (k == 0 && takesTimeKnobAtOnce (type))
            smoothed.knobs[k] = params.knobs[k];
        else
            smoothTowards (smoothingCoefficient, smoothed.knobs[k], params.knobs[k], knobSnap);
    }
    smoothTowards (smoothingCoefficient, smoothed.mix, params.mix, knobSnap);

    if (std::isfinite (params.bpm) && params.bpm >= lowestUsableBpm)
        lastGoodBpm = params.bpm;

    unitParams = params;
    unitParams.knobs = smoothed.knobs;
    unitParams.mix = smoothed.mix;
    unitParams.bpm = lastGoodBpm;

    visitSelectedUnit ([this] (auto& unit) { handParameters (unit); });
}

void FxSlot::process (float* left, float* right, int numSamples)
{
    if (! active || type == EffectType::none)
        return;

    visitSelectedUnit ([=] (auto& unit) { unit.process (left, right, numSamples); });
}
