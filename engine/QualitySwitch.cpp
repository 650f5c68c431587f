/*
 * Chooses the heard ProcessingChain and fades to another: request hands the heard chain's running
 * state to the new one and starts the fade, and run processes both chains on copies of the block,
 * passing the old output alone for the new chain's compensation samples, then crossfading with
 * equal power. Once fadeLength samples have passed the new chain becomes current. prepare must
 * size both copy buffers first.
 */
#include "engine/QualitySwitch.h"

#include "dsp/NumericHelpers.h"
#include "engine/StageBuffer.h"

namespace velmor
{

namespace
{
    // Clamps the quality to 0..3, so an out-of-range value picks the first or last chain.
    int chainOf (Quality quality) noexcept
    {
        return juce::jlimit (0, (int) std::tuple_size_v<QualityChains> - 1, static_cast<int> (quality));
    }
}

void QualitySwitch::prepare (Quality quality, int channels, int blockSize)
{
    currentChain = pendingChain = chainOf (quality);
    fadeLength = fadePosition = fadeStart = 0;
    ensureSize (fromBuffer, channels, blockSize);
    ensureSize (toBuffer, channels, blockSize);
}

void QualitySwitch::request (QualityChains& chains, Quality quality, int n) noexcept
{
    const int requested = chainOf (quality);
    // A third quality asked mid-fade replaces the pending chain and restarts the fade from the
    // heard one.
    if (requested == currentChain || requested == pendingChain)
        return;

    auto& from = chains[(size_t) currentChain];
    auto& to = chains[(size_t) requested];
    to.mainCore.copyRunningState (from.mainCore);
    to.shadowCore.copyRunningState (from.shadowCore);
    to.cabinet.copyRunningState (from.cabinet);

    pendingChain = requested;
    // Compensation 12 and n 256: old chain alone for samples 0 to 11, faded over the next 256,
    // done after 268.
    fadeStart = to.compensation;
    fadeLength = n + fadeStart;
    fadePosition = 0;
}

void QualitySwitch::run (QualityChains& chains, juce::AudioBuffer<float>& buffer, int numChannels, int n,
                         const CrossfadeSpan& span, juce::AudioBuffer<float>& shadowScratch,
                         juce::AudioBuffer<float>& oversampledShadowScratch) noexcept
{
    if (currentChain == pendingChain)
    {
        chains[(size_t) currentChain].process (buffer, numChannels, n, span, shadowScratch, oversampledShadowScratch);
        return;
    }

    const int channels = juce::jmin (numChannels, fromBuffer.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
    {
        fromBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
        toBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }

    chains[(size_t) currentChain].process (fromBuffer, channels, n, span, shadowScratch, oversampledShadowScratch);
    chains[(size_t) pendingChain].process (toBuffer, channels, n, span, shadowScratch, oversampledShadowScratch);

    const auto& table = EqualPowerTable::get();
    // Normally the requesting block's n; the maxima keep the divisor at least 1. Positions sit at
    // sample midpoints, 0.5/256 to 255.5/256.
    const int fadeSpan = juce::jmax (1, juce::jmax (1, fadeLength) - fadeStart);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* a = fromBuffer.getReadPointer (ch);
        const float* b = toBuffer.getReadPointer (ch);
        float* out = buffer.getWritePointer (ch);

        for (int k = 0; k < n; ++k)
        {
            const int t = fadePosition + k;

            if (t < fadeStart)
                out[k] = a[k];
            else
                out[k] = table.crossfade (a[k], b[k], ((float) (t - fadeStart) + 0.5f) / (float) fadeSpan);
        }
    }

    fadePosition += n;

    // Checked once per block; zeroing the fade state makes isSwitching false.
    if (fadePosition >= fadeLength)
    {
        currentChain = pendingChain;
        fadeLength = fadePosition = fadeStart = 0;
    }
}

} // namespace velmor
