#include "dsp/TempoSync.h"

#include "dsp/NumericHelpers.h"

#include <cmath>

namespace velmor
{

double beatsPerCycle (int tempoSync) noexcept
{
    switch (tempoSync)
    {
        case 1: return 16.0;
        case 2: return 8.0;
        case 3: return 4.0;
        case 4: return 2.0;
        case 5: return 1.0;
        case 6: return 0.5;
        case 7: return 0.25;
        default: return 0.0;
    }
}

float effectiveModulationRate (float speed, int tempoSync, Mode mode, std::optional<double> bpm) noexcept
{
    const double beats = beatsPerCycle (tempoSync);

    // Envelope mode uses the speed as its release time, so the host tempo never applies there.
    // A tempo that is not a number is treated as no tempo at all.
    if (beats <= 0.0 || mode == Mode::envelope || ! bpm.has_value() || ! std::isfinite (*bpm))
        return speed;

    const auto rate = static_cast<float> ((*bpm / 60.0) / beats);
    return clampValue (rate, 0.05f, 15.0f);
}

} // namespace velmor
