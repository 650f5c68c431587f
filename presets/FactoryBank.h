#pragma once

#include "presets/PresetRecord.h"

#include <vector>

namespace velmor
{

/** The 41 factory presets in bank order. */
std::vector<PresetRecord> createFactoryBank();

} // namespace velmor
