#pragma once

#include "Preset.h"

// The 512 factory presets in bank order: entry 0 is "Default" in "Init", the rest run category by
// category. Built on the first call; every call returns the same constant list.
const std::vector<Preset>& getFactoryBank();
