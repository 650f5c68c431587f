/*
 * Glides current toward target by coefficient times the remaining gap on each step; coefficient
 * comes from timeMs and the rate only when prepare runs.
 */
#pragma once

#include <cmath>

namespace velmor
{

/** One-pole glide toward a target; the time is the 10 %-90 % rise time (2.2 time constants). */
struct ParamSmoother
{
    double rate = 44100.0;
    float timeMs = 5.0f;
    float coefficient = 1.0f;
    float current = 0.0f;
    float target = 0.0f;

    void prepare (double sampleRate) noexcept
    {
        rate = sampleRate;

        // A zero or negative time or rate gives 1, a jump straight to target; 5 ms at 44100 Hz
        // gives 1 − exp(−2.2/220.5) ≈ 0.00993.
        if (timeMs <= 0.0f || rate <= 0.0)
            coefficient = 1.0f;
        else
            coefficient = static_cast<float> (1.0 - std::exp (-2.2 / (static_cast<double> (timeMs) * 0.001 * rate)));
    }

    void setCurrentAndTarget (float value) noexcept { current = target = value; }
    void snapToTarget() noexcept { current = target; }

    float step() noexcept
    {
        if (std::abs (current - target) < 1.0e-8f)
            current = target;
        else
            current = current + (target - current) * coefficient;

        return current;
    }
};

} // namespace velmor
