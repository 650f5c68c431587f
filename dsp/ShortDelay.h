#pragma once

#include <array>
#include <cstddef>

namespace velmor
{

/** A whole-sample delay of up to maxDelay samples, one sample at a time, in a fixed ring (copying
    one never allocates). The ring always takes its input, so a change of delay reads real history. */
struct ShortDelay
{
    static constexpr int maxDelay = 15;

    std::array<float, maxDelay + 1> ring {};
    int position = 0;
    int delay = 0;

    void setDelay (int samples) noexcept { delay = samples < 0 ? 0 : (samples > maxDelay ? maxDelay : samples); }

    void reset() noexcept
    {
        ring.fill (0.0f);
        position = 0;
    }

    /** Stores x and returns the input of delay samples ago (x itself for no delay). */
    float push (float x) noexcept
    {
        ring[(size_t) position] = x;
        const float out = ring[(size_t) ((position - delay) & maxDelay)];
        position = (position + 1) & maxDelay;
        return out;
    }

    void copyRunningState (const ShortDelay& other) noexcept
    {
        ring = other.ring;
        position = other.position;
    }
};

} // namespace velmor
