#include "dsp/SampleAndHold.h"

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
    secondsSinceClock = 1.0;   // a fresh start takes a whole new value at its first clock
}

void SampleAndHold::copyRunningState (const SampleAndHold& other) noexcept
{
    held = other.held;
    slewed = other.slewed;
    filteredNoise = other.filteredNoise;
    secondsSinceClock = other.secondsSinceClock;
}

} // namespace velmor
