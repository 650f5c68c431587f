#pragma once

#include <optional>

namespace velmor
{

/** The modulation rate in Hz for this block: the speed, or the host-tempo rate when synced. */
float effectiveModulationRate (float speed, int tempoSync, int mode, std::optional<double> bpm) noexcept;

} // namespace velmor
