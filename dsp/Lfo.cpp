/*
 * Sets up the modulation oscillator. It seeds the random waveform per instance, derives the glide
 * and output-smoothing coefficients from the sample rate, clamps rate and waveform settings, and
 * copies a running state from another oscillator.
 */
#include "dsp/Lfo.h"

#include "dsp/NumericHelpers.h"

#include <chrono>
#include <cmath>

namespace velmor
{

Lfo::Lfo() noexcept
{
    const auto address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    const auto ticks = static_cast<std::uint32_t> (std::chrono::steady_clock::now().time_since_epoch().count());
    // The seed is the instance address mixed with clock ticks; OR-ing in 1 keeps it odd, so it is
    // never zero.
    randomState = (address ^ ticks) | 1u;
}

void Lfo::prepare (double rate) noexcept
{
    sampleRate = rate;
    period = 1.0 / rate;

    if (rateTime <= 0.01f)
        rateCoefficient = 1.0f;
    else
        rateCoefficient = static_cast<float> (clampValue (1.0 - std::exp (-period / rateTime), 1.0e-4, 1.0));

    outputCoefficient = static_cast<float> (clampValue (1.0 - std::exp (-period / 0.0035), 1.0e-4, 1.0));
    reset();
}

void Lfo::reset() noexcept
{
    phase = 0.0f;
    // After a reset the rate starts at its target, with no glide.
    currentRate = targetRate;
    output = previousOutput = smoothedOutput = 0.0f;
    trigger = false;
}

void Lfo::setTargetRate (float hz) noexcept
{
    targetRate = clampValue (hz, 0.05f, 15.0f);
}

void Lfo::setWaveform (Waveform shape) noexcept
{
    const int index = static_cast<int> (shape);
    waveform = (index >= 1 && index <= 4) ? shape : Waveform::triangle;
}

void Lfo::copyRunningState (const Lfo& other) noexcept
{
    phase = other.phase;
    currentRate = other.currentRate;
    output = other.output;
    previousOutput = other.previousOutput;
    trigger = other.trigger;
    smoothedOutput = other.smoothedOutput;
    // The held level and generator state travel too, so the random waveform continues the same
    // draws.
    heldRandom = other.heldRandom;
    randomState = other.randomState;
}

} // namespace velmor
