#pragma once

#include "processor/EffectModuleCatalogue.h"

// Whether any variant of a module runs the effect type; a slot prepares only the units its module
// can select.
bool variantsContainType (ModuleVariants variants, EffectType type) noexcept;
