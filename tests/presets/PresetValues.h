#pragma once

#include "presets/Preset.h"

// A preset's stored value for a parameter id.
inline float valueOf (const Preset& preset, const char* id)
{
    return preset.values[static_cast<size_t> (findPresetParameterIndex (id))];
}
