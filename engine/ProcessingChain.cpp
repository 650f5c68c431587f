#include "engine/ProcessingChain.h"

namespace velmor
{

namespace
{
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int stages, int numChannels)
    {
        auto os = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) numChannels);

        for (int j = 0; j < stages; ++j)
        {
            const bool first = (j == 0);
            const float upWidth = first ? 0.05f : 0.10f;
            const float downWidth = first ? 0.06f : 0.12f;
            const float upStop = -90.0f + 10.0f * (float) j;
            const float downStop = -75.0f + 10.0f * (float) j;
            os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                      upWidth, upStop, downWidth, downStop);
        }

        os->setUsingIntegerLatency (false);
        return os;
    }
}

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
        latency = 0;
    }
    else
    {
        oversampler = makeOversampler (quality, numChannels);
        oversampler->initProcessing ((size_t) maxBlockSize);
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
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) n);
        auto up = oversampler->processSamplesUp (block);

        const int upChannels = juce::jmin ((int) up.getNumChannels(), numChannels, 2);
        float* upPointers[2] = { nullptr, nullptr };

        for (int ch = 0; ch < upChannels; ++ch)
            upPointers[ch] = up.getChannelPointer ((size_t) ch);

        runCores (upPointers, upChannels, (int) up.getNumSamples(), span, oversampledShadowScratch);
        oversampler->processSamplesDown (block);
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
