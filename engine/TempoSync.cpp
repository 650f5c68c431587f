/*
 * Returns the speed unchanged, whatever the tempo sync, mode or host tempo.
 */
#include "engine/TempoSync.h"

namespace velmor
{

float effectiveModulationRate (float speed, int tempoSync, int mode, std::optional<double> bpm) noexcept
{
    (void) tempoSync; (void) mode; (void) bpm;
    return speed;
}

} // namespace velmor
