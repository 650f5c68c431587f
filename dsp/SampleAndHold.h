#pragma once

#include "dsp/NoiseSource.h"
#include "dsp/NumericHelpers.h"

#include <cmath>
#include <cstdint>

namespace velmor
{

/** Random steps clocked by the oscillator: smoothed noise, held, drooping, slewed. */
struct SampleAndHold
{
    double rate = 44100.0;
    double period = 1.0 / 44100.0;
    NoiseSource noise;
    float noiseScale = 1.0f;
    float filteredNoise = 0.0f;
    double secondsSinceClock = 1.0; // the 100 Hz one-pole runs over this time at each clock (capped at 1 s)
    float held = 0.0f;
    float slewed = 0.0f;
    bool decayOn = true;
    float decayRate = 0.01f;
    float decayPerSample = 0.0f;
    float slewTimeMs = 1.0f;
    float slewCoefficient = 1.0f;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** One sample; a trigger takes a new value. Returns the modulation value. */
    inline float step (bool trigger) noexcept;

    /** samples steps without a clock at once: the clock time and the droop advance (the droop
        bit for bit), and the slew, left behind, restarts at the held value. */
    void skip (std::int64_t samples) noexcept;

    /** held after steps steps of held = held * factor (factor below 1), bit for bit. */
    static float droop (float held, float factor, std::int64_t steps) noexcept;

    /** Carries the held, slewed and smoothed-noise values; the noise source stays independent. */
    void copyRunningState (const SampleAndHold& other) noexcept;
};

inline float SampleAndHold::step (bool trigger) noexcept
{
    if (secondsSinceClock < 1.0)
        secondsSinceClock += period;

    if (trigger)
    {
        // The noise's 100 Hz one-pole, over the whole time since the previous clock: at every
        // rate the pedal offers each step lands on the new random value, at every quality.
        const float n = noise.next();
        const auto coefficient = static_cast<float> (1.0 - std::exp (-628.3185307179587 * secondsSinceClock));
        filteredNoise = filteredNoise + (n * 0.333333f * noiseScale - filteredNoise) * coefficient + 1.0e-18f;
        held = clampValue (filteredNoise, -1.0f, 1.0f);
        secondsSinceClock = 0.0;
    }

    if (decayOn && decayPerSample > 0.0f)
        held = held * (1.0f - decayPerSample);

    slewed = slewed + (held - slewed) * slewCoefficient + 1.0e-18f;
    return slewed;
}

} // namespace velmor
