#pragma once

#include "dsp/Modes.h"
#include "dsp/NumericHelpers.h"

#include <cmath>
#include <cstdint>

namespace velmor
{

/** The modulation oscillator: five waveforms, rate glide, smoothed output, cycle trigger. */
struct Lfo
{
    double sampleRate = 44100.0;
    double period = 1.0 / 44100.0;
    float phase = 0.0f;
    float targetRate = 1.0f;
    float currentRate = 1.0f;
    float rateTime = 0.5f;
    float rateCoefficient = 0.0f;
    Waveform waveform = Waveform::triangle;
    float output = 0.0f;
    float previousOutput = 0.0f;
    bool trigger = false;
    float smoothedOutput = 0.0f;
    float outputCoefficient = 1.0f;
    float heldRandom = 0.0f;
    std::uint32_t randomState = 1;

    /** Seeds the "Random" waveform differently for every instance. */
    Lfo() noexcept;

    void prepare (double rate) noexcept;
    void reset() noexcept;
    void setTargetRate (float hz) noexcept;
    /** Any other value than the five shapes runs the triangle. */
    void setWaveform (Waveform shape) noexcept;

    /** Any nonzero seed; zero is replaced by 1. */
    void seedRandom (std::uint32_t seed) noexcept { randomState = seed != 0 ? seed : 1u; }

    /** Advances one sample; afterwards smoothedOutput and trigger describe this sample. */
    inline void step() noexcept;

    void copyRunningState (const Lfo& other) noexcept;
};

inline void Lfo::step() noexcept
{
    previousOutput = output;

    if (! std::isfinite (currentRate))
        currentRate = targetRate;
    currentRate = currentRate + (targetRate - currentRate) * rateCoefficient;

    phase = phase + static_cast<float> (period) * currentRate;
    if (! std::isfinite (phase))
        phase = 0.0f;

    const float whole = std::floor (phase);
    const bool wrapped = whole >= 1.0f;
    if (wrapped)
        phase = phase - whole;

    switch (waveform)
    {
        case Waveform::sine:
            output = static_cast<float> (std::sin (6.283185307179586 * static_cast<double> (phase)));
            break;
        case Waveform::square:
            output = phase < 0.5f ? -1.0f : 1.0f;
            break;
        case Waveform::sawtooth:
            output = 2.0f * phase - 1.0f;
            break;
        case Waveform::random:
            if (wrapped)
                heldRandom = xorshiftUniform (xorshift32 (randomState));
            output = heldRandom;
            break;
        default:
            output = std::abs (phase - 0.5f) * 4.0f - 1.0f;
            break;
    }

    trigger = output >= 0.0f && previousOutput < 0.0f;

    smoothedOutput = smoothedOutput + (output - smoothedOutput) * outputCoefficient;
    if (std::abs (smoothedOutput) < 1.0e-30f)
        smoothedOutput = 0.0f;
}

} // namespace velmor
