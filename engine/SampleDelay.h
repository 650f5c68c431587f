#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace velmor
{

/** A whole-sample delay line for one channel: the output is the input of delay samples ago. A
    block moves through it with a few block copies rather than sample by sample. */
struct SampleDelay
{
    std::vector<float> history; // the last delay inputs, oldest first
    std::vector<float> spare; // the next history while a block moves through
    std::size_t delay = 0;

    /** Sizes the line for the given delay (the only allocation) and clears it. */
    void prepare (int delaySamples)
    {
        delay = delaySamples > 0 ? static_cast<std::size_t> (delaySamples) : 0;
        history.assign (delay, 0.0f);
        spare.assign (delay, 0.0f);
    }

    void reset() noexcept { std::fill (history.begin(), history.end(), 0.0f); }

    /** Delays n samples in place. */
    void process (float* samples, int n) noexcept
    {
        if (! holds (n))
            return;

        const auto count = static_cast<std::size_t> (n);
        float* const past = history.data();
        float* const next = spare.data();

        if (count >= delay)
        {
            // The block's last delay samples are the next history; the rest moves delay samples on.
            std::memcpy (next, samples + (count - delay), delay * sizeof (float));
            std::memmove (samples + delay, samples, (count - delay) * sizeof (float));
            std::memcpy (samples, past, delay * sizeof (float));
            history.swap (spare);
            return;
        }

        std::memcpy (next, samples, count * sizeof (float));
        std::memcpy (samples, past, count * sizeof (float));
        std::memmove (past, past + count, (delay - count) * sizeof (float));
        std::memcpy (past + (delay - count), next, count * sizeof (float));
    }

    /** Takes n samples into the line without delaying anything: the state process() would leave,
        at the cost of the line's length at most. */
    void remember (const float* samples, int n) noexcept
    {
        if (! holds (n))
            return;

        const auto count = static_cast<std::size_t> (n);
        float* const past = history.data();

        if (count >= delay)
        {
            std::memcpy (past, samples + (count - delay), delay * sizeof (float));
            return;
        }

        std::memmove (past, past + count, (delay - count) * sizeof (float));
        std::memcpy (past + (delay - count), samples, count * sizeof (float));
    }

private:
    bool holds (int n) const noexcept
    {
        return delay > 0 && n > 0 && history.size() == delay && spare.size() == delay;
    }
};

} // namespace velmor
