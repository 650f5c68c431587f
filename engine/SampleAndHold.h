#pragma once

#include "engine/NoiseSource.h"
#include "engine/NumericHelpers.h"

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
    float noiseCoefficient = 0.0f;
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

    /** Carries the held, slewed and smoothed-noise values; the noise source stays independent. */
    void copyRunningState (const SampleAndHold& other) noexcept;
};

inline float SampleAndHold::step (bool trigger) noexcept
{
    if (trigger)
    {
        const float n = noise.next();
        filteredNoise = filteredNoise + (n * 0.333333f * noiseScale - filteredNoise) * noiseCoefficient + 1.0e-18f;
        held = clampValue (filteredNoise, -1.0f, 1.0f);
    }

    if (decayOn && decayPerSample > 0.0f)
        held = held * (1.0f - decayPerSample);

    slewed = slewed + (held - slewed) * slewCoefficient + 1.0e-18f;
    return slewed;
}

} // namespace velmor
