#pragma once

#include "dsp/NumericHelpers.h"

namespace velmor
{

/** One-pole DC blocker at 10 Hz. */
struct DcBlocker
{
    float r = 0.995f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    void prepare (double sampleRate) noexcept
    {
        const double coeff = 1.0 - 62.83185307179586 / sampleRate;
        r = static_cast<float> (clampValue (coeff, 0.99, 0.9999));
        reset();
    }

    void reset() noexcept { x1 = y1 = 0.0f; }

    float process (float x) noexcept
    {
        const float y = r * y1 + (x - x1);
        x1 = x;
        y1 = (y > -1.0e-15f && y < 1.0e-15f) ? 0.0f : y;
        return y;
    }

    void copyRunningState (const DcBlocker& other) noexcept
    {
        x1 = other.x1;
        y1 = other.y1;
    }
};

} // namespace velmor
