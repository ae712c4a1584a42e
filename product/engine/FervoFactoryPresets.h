#pragma once

#include "framework/presets/FactoryPreset.h"

#include <vector>

namespace fervo
{
/** The saturator's fifteen compiled-in presets, in browser order. Each lists only what it sets;
    loading one starts from the defaults. Style values are "Style" choice indices. */
std::vector<velor::FactoryPreset> createFactoryPresets();
} // namespace fervo
