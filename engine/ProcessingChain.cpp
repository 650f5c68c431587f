#include "engine/ProcessingChain.h"

namespace velmor
{

int truncatedLatency (const juce::dsp::Oversampling<float>& oversampler) noexcept
{
    return static_cast<int> (oversampler.getLatencyInSamples());
}

void ProcessingChain::prepare (int quality, double hostRate, int maxBlockSize, int numChannels)
{
    qualityIndex = quality;
    factor = 1 << quality;

    if (quality == 0)
    {
        oversampler.reset();
        halfBand.prepare (0, numChannels, maxBlockSize);
        latency = 0;
    }
    else
    {
        oversampler = makeFrameworkOversampler (quality, numChannels);
        oversampler->initProcessing ((size_t) maxBlockSize);
        halfBand.prepare (quality, numChannels, maxBlockSize);
        latency = truncatedLatency (*oversampler);
    }

    const double coreRate = hostRate * factor;
    mainCore.prepare (coreRate);
    shadowCore.prepare (coreRate);
    cabinet.prepare (hostRate);
}

void ProcessingChain::prepareCompensation (int maxLatency)
{
    compensation = maxLatency - latency;

    for (auto& line : compensationDelays)
        line.prepare (compensation);
}

void ProcessingChain::reset() noexcept
{
    mainCore.reset();
    shadowCore.reset();
    cabinet.reset();

    if (oversampler != nullptr)
        oversampler->reset();

    halfBand.reset();

    for (auto& line : compensationDelays)
        line.reset();
}

void ProcessingChain::runCores (float* const* channels, int numChannels, int m, const CrossfadeSpan& span,
                                juce::AudioBuffer<float>& scratch) noexcept
{
    if (! span.active)
    {
        mainCore.process (channels, numChannels, m);
        return;
    }

    const int scratchChannels = juce::jmin (numChannels, scratch.getNumChannels());

    for (int ch = 0; ch < scratchChannels; ++ch)
        juce::FloatVectorOperations::copy (scratch.getWritePointer (ch), channels[ch], m);

    shadowCore.process (scratch.getArrayOfWritePointers(), scratchChannels, m);
    mainCore.process (channels, numChannels, m);

    const auto& table = EqualPowerTable::get();
    const float perSample = span.increment / (float) m;

    for (int ch = 0; ch < scratchChannels; ++ch)
    {
        const float* oldSamples = scratch.getReadPointer (ch);
        float* samples = channels[ch];

        for (int k = 0; k < m; ++k)
        {
            const float x = ((float) k + 0.5f) * perSample + span.start;
            samples[k] = table.crossfade (oldSamples[k], samples[k], x);
        }
    }
}

void ProcessingChain::compensate (float* const* channels, int numChannels, int n) noexcept
{
    if (compensation <= 0)
        return;

    const int count = juce::jmin (numChannels, 2);

    for (int ch = 0; ch < count; ++ch)
        compensationDelays[(size_t) ch].process (channels[ch], n);
}

void ProcessingChain::process (juce::AudioBuffer<float>& buffer, int numChannels, int n, const CrossfadeSpan& span,
                               juce::AudioBuffer<float>& shadowScratch,
                               juce::AudioBuffer<float>& oversampledShadowScratch) noexcept
{
    if (oversampler == nullptr)
    {
        runCores (buffer.getArrayOfWritePointers(), numChannels, n, span, shadowScratch);
    }
    else
    {
        float* const* channels = buffer.getArrayOfWritePointers();
        float* const* up = halfBand.processUp (channels, numChannels, n);
        const int upChannels = juce::jmin (halfBand.getNumChannels(), numChannels, 2);

        runCores (up, upChannels, n * factor, span, oversampledShadowScratch);
        halfBand.processDown (channels, numChannels, n);
    }

    compensate (buffer.getArrayOfWritePointers(), numChannels, n);
}

void ProcessingChain::refreshShadow (const BlockSettings& s, float rate, const DiscreteSettings& discrete,
                                     bool envelopeRelease, float releaseMs) noexcept
{
    shadowCore.copyRunningState (mainCore);
    shadowCore.applySettings (s, rate, discrete);

    if (envelopeRelease)
        shadowCore.setRelease (releaseMs);
}

} // namespace velmor
