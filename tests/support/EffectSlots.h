#pragma once

#include "processor/EffectModuleCatalogue.h"

// The effect modules' slots as the indices the tests use for per-module values and parameters.
namespace effect_slots
{
inline constexpr int lofi = static_cast<int> (EffectModule::lofi);
inline constexpr int chop = static_cast<int> (EffectModule::chop);
inline constexpr int vibe = static_cast<int> (EffectModule::vibe);
inline constexpr int delay = static_cast<int> (EffectModule::delay);
inline constexpr int space = static_cast<int> (EffectModule::space);
} // namespace effect_slots
