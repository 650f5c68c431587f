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

    /** The raw waveform at a phase (the held level for "Random"). */
    inline float shapeAt (float p) const noexcept;

    /** After the phase moved on: wraps it, draws the next random level on a wrap, and sets the
        output and the trigger. The part of a step that step() and skip() share. */
    inline void wrapAndShape() noexcept;

    /** True when step() leaves the rate where it is. */
    inline bool rateSettled() const noexcept;

    /** count steps of a settled rate at once: the phase, the outputs and the random level land
        where step() would take them, bit for bit, and onTrigger (index) is called for each step
        that sets the trigger. The smoothing is not run: it restarts at the raw output. */
    template <typename OnTrigger>
    void skip (std::int64_t count, OnTrigger&& onTrigger) noexcept;

    void copyRunningState (const Lfo& other) noexcept;
};

inline float Lfo::shapeAt (float p) const noexcept
{
    switch (waveform)
    {
        case Waveform::sine:
            return static_cast<float> (std::sin (6.283185307179586 * static_cast<double> (p)));
        case Waveform::square:
            return p < 0.5f ? -1.0f : 1.0f;
        case Waveform::sawtooth:
            return 2.0f * p - 1.0f;
        case Waveform::random:
            return heldRandom;
        default:
            return std::abs (p - 0.5f) * 4.0f - 1.0f;
    }
}

inline void Lfo::wrapAndShape() noexcept
{
    const float whole = std::floor (phase);
    const bool wrapped = whole >= 1.0f;
    if (wrapped)
        phase = phase - whole;

    if (wrapped && waveform == Waveform::random)
        heldRandom = xorshiftUniform (xorshift32 (randomState));
    output = shapeAt (phase);

    trigger = output >= 0.0f && previousOutput < 0.0f;
}

inline void Lfo::step() noexcept
{
    previousOutput = output;

    if (! std::isfinite (currentRate))
        currentRate = targetRate;
    currentRate = currentRate + (targetRate - currentRate) * rateCoefficient;

    phase = phase + static_cast<float> (period) * currentRate;
    if (! std::isfinite (phase))
        phase = 0.0f;
    wrapAndShape();

    smoothedOutput = smoothedOutput + (output - smoothedOutput) * outputCoefficient;
    if (std::abs (smoothedOutput) < 1.0e-30f)
        smoothedOutput = 0.0f;
}

inline bool Lfo::rateSettled() const noexcept
{
    const float next = currentRate + (targetRate - currentRate) * rateCoefficient;
    return std::isfinite (currentRate) && sameBits (next, currentRate);
}

template <typename OnTrigger>
void Lfo::skip (std::int64_t count, OnTrigger&& onTrigger) noexcept
{
    // step() with a settled rate adds the same increment every time. Inside one binade of the
    // phase every sum rounds to the same grid, so after one step (which settles a tie's parity)
    // each later one adds the same amount d: a run of them is one multiplication. Only steps
    // that may cross a binade, wrap or change the waveform's sign run one by one, exactly as
    // step() does.
    const float increment = static_cast<float> (period) * currentRate;
    std::int64_t done = 0;

    const auto single = [&]() noexcept
    {
        previousOutput = output;
        phase = phase + increment;
        wrapAndShape();
        if (trigger)
            onTrigger (done);
        ++done;
    };

    while (done < count)
    {
        const float before = phase;
        single();
        if (done >= count || phase <= before)
            continue;

        const float first = phase;
        single();
        if (done >= count || phase <= first)
            continue;

        // Three phases in one binade: the first step from a point of the grid fixes the increment.
        int exponent = 0, exponentFirst = 0, exponentBefore = 0;
        std::frexp (before, &exponentBefore);
        std::frexp (first, &exponentFirst);
        std::frexp (phase, &exponent);
        if (before <= 0.0f || exponent != exponentFirst || exponent != exponentBefore || exponent > 0)
            continue;

        // The triangle turns upward at 0.75, the square and the sawtooth at 0.5 (a binade edge).
        double stop = std::ldexp (1.0, exponent);
        if (waveform == Waveform::triangle && phase < 0.75f)
            stop = stop < 0.75 ? stop : 0.75;

        const double d = static_cast<double> (phase) - static_cast<double> (first);
        const auto room = static_cast<std::int64_t> ((stop - static_cast<double> (phase)) / d) - 2;
        const std::int64_t run = room < count - done - 1 ? room : count - done - 1;
        if (run <= 0)
            continue;

        phase = static_cast<float> (static_cast<double> (phase) + static_cast<double> (run) * d);
        output = shapeAt (phase);
        done += run;
    }

    trigger = false;
    smoothedOutput = output;
}

} // namespace velmor
