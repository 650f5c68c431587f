/*
 * Implements the silence test and the sleep bookkeeping. isSilent scans a block, fallAsleep
 * records the settings and rate that later blocks are compared with, sleepThrough adds each slept
 * block's core samples to the owed count and hands back everything beyond the window to skip at
 * once, and wake returns what remains and clears it.
 */
#include "engine/IdleSleep.h"

#include "dsp/Lanes.h"

namespace velmor
{

bool IdleSleep::isSilent (const juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    const SimdFloat above (threshold), below (-threshold);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* x = buffer.getReadPointer (ch);
        int k = 0;

        // Four at a time; a sound usually shows in the first four samples.
        for (; k + 4 <= n; k += 4)
        {
            const SimdFloat v = SimdFloat::loadUnaligned (x + k);
            // A NaN fails both comparisons, so a non-finite sample counts as sound.
            if (! allLanes ((v < above) & (v > below)))
                return false;
        }

        for (; k < n; ++k)
            if (! (x[k] < threshold && x[k] > -threshold))
                return false;
    }

    return true;
}

void IdleSleep::reset() noexcept
{
    asleep = stopped = false;
    quietSamples = 0;
    owedSamples = 0;
}

void IdleSleep::fallAsleep (const BlockSettings& settings, float rate) noexcept
{
    asleep = true;
    stopped = false;
    owedSamples = 0;
    asleepSettings = settings;
    asleepRate = rate;
}

std::int64_t IdleSleep::sleepThrough (int n, int factor, std::int64_t window) noexcept
{
    stopped = true;
    owedSamples += static_cast<std::int64_t> (n) * factor;
    if (owedSamples <= window)
        return 0;

    // Example: window 64 and 100 owed after this block gives 36 to skip now, with 64 still owed.
    const std::int64_t skipNow = owedSamples - window;
    owedSamples = window;
    return skipNow;
}

std::int64_t IdleSleep::wake() noexcept
{
    asleep = stopped = false;
    const std::int64_t owed = owedSamples;
    owedSamples = 0;
    return owed;
}

} // namespace velmor
