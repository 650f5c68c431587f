#include "dsp/SampleAndHold.h"

#include <algorithm>
#include <cmath>

namespace velmor
{

void SampleAndHold::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    period = 1.0 / sampleRate;

    decayPerSample = static_cast<float> (clampValue (decayRate * period, 0.0, 0.01));

    if (slewTimeMs <= 0.1f)
        slewCoefficient = 1.0f;
    else
        slewCoefficient = static_cast<float> (clampValue (1.0 - std::exp (-period / (slewTimeMs * 0.001)), 1.0e-4, 1.0));

    reset();
}

void SampleAndHold::reset() noexcept
{
    held = slewed = filteredNoise = 0.0f;
    secondsSinceClock = 1.0; // a fresh start takes a whole new value at its first clock
}

float SampleAndHold::droop (float held, float factor, std::int64_t steps) noexcept
{
    // Each step rounds held x factor to held's grid: inside one binade that takes a whole number
    // of units (the nearest to held (1 - factor) / unit) off the magnitude, the same number for as
    // long as that quotient stays within half a unit of it. Such runs are one multiplication; the
    // steps at their ends run one by one, as step() runs them.
    const double shrink = 1.0 - static_cast<double> (factor);
    if (! (shrink > 0.0))
        return held;

    while (steps > 0 && held != 0.0f)
    {
        held = held * factor;
        --steps;

        int exponent = 0;
        const double magnitude = std::abs (static_cast<double> (std::frexp (held, &exponent))) * std::ldexp (1.0, exponent);
        const double unit = std::ldexp (1.0, exponent - 24);
        const double units = magnitude * shrink / unit;
        const double taken = std::floor (units + 0.5);

        if (taken <= 0.0)
            return held; // the step rounds back to held: it moves no more
        if (units - std::floor (units) == 0.5)
            continue; // a tie: the next step's rounding depends on the grid's parity

        const double floorOfRun = std::max (std::ldexp (1.0, exponent - 1), (taken - 0.5) * unit / shrink);
        const auto run = std::min (static_cast<std::int64_t> ((magnitude - floorOfRun) / (taken * unit)) - 2, steps);
        if (run <= 0)
            continue;

        const double next = magnitude - static_cast<double> (run) * taken * unit;
        held = static_cast<float> (held < 0.0f ? -next : next);
        steps -= run;
    }

    return held;
}

void SampleAndHold::skip (std::int64_t samples) noexcept
{
    if (samples <= 0)
        return;

    const double time = secondsSinceClock + static_cast<double> (samples) * period;
    secondsSinceClock = time < 1.0 ? time : 1.0;

    if (decayOn && decayPerSample > 0.0f)
        held = droop (held, 1.0f - decayPerSample, samples);

    slewed = held;
}

void SampleAndHold::copyRunningState (const SampleAndHold& other) noexcept
{
    held = other.held;
    slewed = other.slewed;
    filteredNoise = other.filteredNoise;
    secondsSinceClock = other.secondsSinceClock;
}

} // namespace velmor
