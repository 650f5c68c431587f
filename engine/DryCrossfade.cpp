/*
 * Blends each common channel from a dry copy (position 0) to the buffer (position 1) through the
 * equal-power table. A settled ramp is looked up once for the whole block. A moving ramp advances
 * once per sample, and every channel shares that position.
 */
#include "engine/DryCrossfade.h"

#include "dsp/NumericHelpers.h"

namespace velmor
{

void crossfadeFromDry (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                       const juce::AudioBuffer<float>& dry,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp) noexcept
{
    const auto& table = EqualPowerTable::get();
    const int channels = juce::jmin (numChannels, dry.getNumChannels());
    // Channels and samples beyond the dry copy keep the buffer unchanged.
    const int samples = juce::jmin (n, dry.getNumSamples());

    // A settled ramp gives the same position for every sample: look its gains up once.
    if (! ramp.isSmoothing())
    {
        // When settled, the target equals the current value, so no ramp step is used up.
        const auto g = table.lookup (ramp.getTargetValue());

        for (int ch = 0; ch < channels; ++ch)
        {
            const float* dryChannel = dry.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch);

            for (int k = 0; k < samples; ++k)
                out[k] = g.cosGain * dryChannel[k] + g.sinGain * out[k];
        }

        return;
    }

    for (int k = 0; k < samples; ++k)
    {
        // The ramp steps per sample, outside the channel loop, so the channels never drift apart.
        const float x = ramp.getNextValue();

        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            out[k] = table.crossfade (dry.getSample (ch, k), out[k], x);
        }
    }
}

} // namespace velmor
