#pragma once

#include <array>
#include <cstddef>
#include <cstring>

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

    /** Delays n samples in place: the same as pushing each in turn, with block copies. */
    void process (float* samples, int n) noexcept
    {
        constexpr int size = maxDelay + 1;
        if (n < size)
        {
            for (int k = 0; k < n; ++k)
                samples[k] = push (samples[k]);
            return;
        }

        float last[size];
        std::memcpy (last, samples + (n - size), sizeof (last));

        float head[maxDelay];
        for (int j = 0; j < delay; ++j)
            head[j] = ring[(size_t) ((position - delay + j) & maxDelay)];

        std::memmove (samples + delay, samples, (size_t) (n - delay) * sizeof (float));
        std::memcpy (samples, head, (size_t) delay * sizeof (float));

        // Input i of the block sits where the pushes would have left it, at (start + i) mod size.
        position = (position + n) & maxDelay;
        for (int j = 0; j < size; ++j)
            ring[(size_t) ((position + j) & maxDelay)] = last[j];
    }

    /** n values read every stride floats from in, delayed into out at the same stride (out must
        not overlap in): the same as pushing each in turn. */
    void process (const float* in, float* out, int stride, int n) noexcept
    {
        for (int k = 0; k < n; ++k)
            out[k * stride] = k >= delay ? in[(k - delay) * stride] : ring[(size_t) ((position - delay + k) & maxDelay)];

        for (int k = n > maxDelay + 1 ? n - (maxDelay + 1) : 0; k < n; ++k)
            ring[(size_t) ((position + k) & maxDelay)] = in[k * stride];

        position = (position + n) & maxDelay;
    }

    void copyRunningState (const ShortDelay& other) noexcept
    {
        ring = other.ring;
        position = other.position;
    }
};

} // namespace velmor
