#pragma once

#include "dsp/Modes.h"

#include <optional>

namespace velmor
{

/** Beats per oscillator cycle for a "tempoSync" index (a bar is four beats); 0 for "Off" or unknown. */
double beatsPerCycle (int tempoSync) noexcept;

/** The modulation rate in Hz for this block: the speed, or the host-tempo rate when synced. */
float effectiveModulationRate (float speed, int tempoSync, Mode mode, std::optional<double> bpm) noexcept;

} // namespace velmor
