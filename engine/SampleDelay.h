#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace velmor
{

/** A whole-sample delay line for one channel: the output is the input of delay samples ago. */
struct SampleDelay
{
    std::vector<float> ring;
    std::size_t mask = 0;
    std::size_t position = 0;
    std::size_t delay = 0;

    /** Sizes the line for the given delay (the only allocation) and clears it. */
    void prepare (int delaySamples)
    {
        delay = delaySamples > 0 ? static_cast<std::size_t> (delaySamples) : 0;
        std::size_t size = 1;
        while (size < delay + 1)
            size <<= 1;
        ring.assign (size, 0.0f);
        mask = size - 1;
        position = 0;
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        position = 0;
    }

    /** Delays n samples in place. */
    void process (float* samples, int n) noexcept
    {
        if (delay == 0 || ring.empty())
            return;

        float* const line = ring.data();
        std::size_t write = position;

        for (int k = 0; k < n; ++k)
        {
            line[write] = samples[k];
            samples[k] = line[(write - delay) & mask];
            write = (write + 1) & mask;
        }

        position = write;
    }

    /** Takes n samples into the line without delaying anything: the state process() would leave,
        at the cost of the line's length at most. */
    void remember (const float* samples, int n) noexcept
    {
        if (delay == 0 || ring.empty() || n <= 0)
            return;

        const auto size = ring.size();
        const auto count = (size_t) n < size ? (size_t) n : size;
        const std::size_t end = position + (size_t) n;

        for (std::size_t i = 0; i < count; ++i)
            ring[(end - count + i) & mask] = samples[(size_t) n - count + i];

        position = end & mask;
    }
};

} // namespace velmor
