#pragma once

#include "dsp/Lanes.h"
#include "dsp/NumericHelpers.h"

#include <cmath>

namespace velmor
{

/** One step of a one-pole glide toward target, which it takes exactly once within 1e-8. */
template <typename T>
inline T glideStep (T& current, T target, T coefficient) noexcept
{
    const auto settled = absolute (current - target) < T (1.0e-8f);
    current = select (settled, target, current + (target - current) * coefficient);
    return current;
}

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

        if (timeMs <= 0.0f || rate <= 0.0)
            coefficient = 1.0f;
        else
            coefficient = static_cast<float> (1.0 - std::exp (-2.2 / (static_cast<double> (timeMs) * 0.001 * rate)));
    }

    void setCurrentAndTarget (float value) noexcept { current = target = value; }
    void snapToTarget() noexcept { current = target; }

    float step() noexcept { return glideStep (current, target, coefficient); }

    /** True when a step leaves the glide where it is, down to the bits: on its target, or a step
        too small to move it. */
    bool resting() const noexcept
    {
        float next = current;
        return sameBits (glideStep (next, target, coefficient), current);
    }
};

} // namespace velmor
