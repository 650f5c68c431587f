#pragma once

#include "dsp/Lanes.h"
#include "dsp/NumericHelpers.h"

namespace velmor
{

/** A DC blocker's coefficient and state, per lane. */
template <typename T>
struct DcBlockerState
{
    T r { 0.995f }, x1 { 0.0f }, y1 { 0.0f };
};

/** One step of the one-pole DC blocker, y = r y1 + (x - x1); a state within 1e-15 of zero
    becomes zero, which keeps it out of denormals when the input stops. */
template <typename T>
inline T dcBlockStep (DcBlockerState<T>& s, T x) noexcept
{
    const T y = s.r * s.y1 + (x - s.x1);
    s.x1 = x;
    s.y1 = select ((y > T (-1.0e-15f)) & (y < T (1.0e-15f)), T (0.0f), y);
    return y;
}

/** One-pole DC blocker at 10 Hz. */
struct DcBlocker : DcBlockerState<float>
{
    void prepare (double sampleRate) noexcept
    {
        const double coeff = 1.0 - 62.83185307179586 / sampleRate;
        r = static_cast<float> (clampValue (coeff, 0.99, 0.9999));
        reset();
    }

    void reset() noexcept { x1 = y1 = 0.0f; }

    float process (float x) noexcept { return dcBlockStep<float> (*this, x); }

    DcBlockerState<float>& state() noexcept { return *this; }
    const DcBlockerState<float>& state() const noexcept { return *this; }

    void copyRunningState (const DcBlocker& other) noexcept
    {
        x1 = other.x1;
        y1 = other.y1;
    }
};

} // namespace velmor
