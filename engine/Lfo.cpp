/*
 * Runs the modulation oscillator one sample at a time. prepare derives the glide and
 * output-smoothing coefficients from the sample rate, then resets. step glides the rate toward its
 * target, advances and wraps the phase, forms the waveform, flags a rising zero crossing and
 * smooths the result. copyRunningState copies only the moving state, not settings or coefficients.
 */
#include "engine/Lfo.h"

#include "engine/NumericHelpers.h"

#include <chrono>
#include <cmath>

namespace velmor
{

Lfo::Lfo() noexcept
{
    const auto address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    const auto ticks = static_cast<std::uint32_t> (std::chrono::steady_clock::now().time_since_epoch().count());
    // Setting the low bit keeps the seed nonzero, as seedRandom also requires.
    randomState = (address ^ ticks) | 1u;
}

void Lfo::prepare (double rate) noexcept
{
    sampleRate = rate;
    period = 1.0 / rate;

    // Rate times of 0.01 s or less make the glide instant. Example: 0.5 s at 44.1 kHz gives 1 -
    // exp (-1/22050), about 4.5e-5, which the clamp raises to 1e-4.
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
    currentRate = targetRate;
    output = previousOutput = smoothedOutput = 0.0f;
    trigger = false;
}

void Lfo::setTargetRate (float hz) noexcept
{
    targetRate = clampValue (hz, 0.05f, 15.0f);
}

void Lfo::setWaveform (int index) noexcept
{
    waveform = (index >= 1 && index <= 4) ? index : triangle;
}

void Lfo::step() noexcept
{
    previousOutput = output;

    if (! std::isfinite (currentRate))
        currentRate = targetRate;
    currentRate = currentRate + (targetRate - currentRate) * rateCoefficient;

    phase = phase + static_cast<float> (period) * currentRate;
    if (! std::isfinite (phase))
        phase = 0.0f;

    const float whole = std::floor (phase);
    // Only a phase reaching 1 wraps, and that wrap is also what draws a new random value.
    const bool wrapped = whole >= 1.0f;
    if (wrapped)
        phase = phase - whole;

    switch (waveform)
    {
        case sine:
            output = static_cast<float> (std::sin (6.283185307179586 * static_cast<double> (phase)));
            break;
        case square:
            output = phase < 0.5f ? -1.0f : 1.0f;
            break;
        case sawtooth:
            output = 2.0f * phase - 1.0f;
            break;
        case random:
            if (wrapped)
                heldRandom = xorshiftUniform (xorshift32 (randomState));
            output = heldRandom;
            break;
        default:
            output = std::abs (phase - 0.5f) * 4.0f - 1.0f;
            break;
    }

    // Set only on the step from negative to non-negative output.
    trigger = output >= 0.0f && previousOutput < 0.0f;

    smoothedOutput = smoothedOutput + (output - smoothedOutput) * outputCoefficient;
    if (std::abs (smoothedOutput) < 1.0e-30f)
        smoothedOutput = 0.0f;
}

void Lfo::copyRunningState (const Lfo& other) noexcept
{
    phase = other.phase;
    currentRate = other.currentRate;
    output = other.output;
    previousOutput = other.previousOutput;
    trigger = other.trigger;
    smoothedOutput = other.smoothedOutput;
    heldRandom = other.heldRandom;
    randomState = other.randomState;
}

} // namespace velmor
