#include "FxSlot.h"
#include "EffectMath.h"
#include "ModuleVariantQuery.h"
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
// unit cannot be missed by any of them. One line per unit, in member order, for example
//     visit (chorus, { EffectType::chorus, EffectType::jun6 });
//     visit (*chop, { EffectType::chop });
template <typename Visit>
void FxSlot::forEachUnit ([[maybe_unused]] Visit&& visit)
{
}

// The unit that runs the selected type. A unit takes its types out of the closing group into a case
// of its own, for example
//     case EffectType::reverb: visit (reverb); break;
// The types left in the group, "none" among them, and any value outside the catalogue run nothing.
template <typename Visit>
void FxSlot::visitSelectedUnit ([[maybe_unused]] Visit&& visit)
{
    switch (type)
    {
        case EffectType::none:
        case EffectType::reverb:
        case EffectType::delay:
        case EffectType::tapeEcho:
        case EffectType::psDelay:
        case EffectType::chorus:
        case EffectType::jun6:
        case EffectType::flanger:
        case EffectType::phaser:
        case EffectType::compressor:
        case EffectType::multiband:
        case EffectType::bitcrusher:
        case EffectType::multiFilter:
        case EffectType::paramEq:
        case EffectType::stereoPan:
        case EffectType::distortion:
        case EffectType::bl20Flanger:
        case EffectType::chop:
        case EffectType::grain:
        case EffectType::bbd:
        case EffectType::spectral:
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
    forEachUnit ([&] (EffectUnit auto& unit, std::initializer_list<EffectType> types)
    {
        if (std::any_of (types.begin(), types.end(), [&] (EffectType t) { return variantsContainType (variants, t); }))
            unit.prepare (sampleRate);
    });
}

void FxSlot::reset()
{
    forEachUnit ([] (EffectUnit auto& unit, std::initializer_list<EffectType>) { unit.reset(); });
    primed = false;
}

void FxSlot::setParameters (EffectType newType, const EffectParams& params, bool isActive, float smoothingCoefficient)
{
    if (newType != type)
    {
        type = newType;
        reset();
    }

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
