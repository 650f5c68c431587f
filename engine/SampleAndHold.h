#pragma once

#include "engine/NoiseSource.h"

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
    float step (bool trigger) noexcept;

    /** Carries the held, slewed and smoothed-noise values; the noise source stays independent. */
    void copyRunningState (const SampleAndHold& other) noexcept;
};

} // namespace velmor
