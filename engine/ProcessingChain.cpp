#include "engine/ProcessingChain.h"

#include <cmath>

namespace velmor
{

int truncatedLatency (const juce::dsp::Oversampling<float>& oversampler) noexcept
{
    return static_cast<int> (oversampler.getLatencyInSamples());
}

void ProcessingChain::prepare (Quality newQuality, double hostRate, int maxBlockSize, int numChannels)
{
    const int stages = static_cast<int> (newQuality);
    factor = 1 << stages;

    if (newQuality == Quality::off)
    {
        oversampler.reset();
        halfBand.prepare (0, numChannels, maxBlockSize);
        latency = 0;
    }
    else
    {
        oversampler = makeFrameworkOversampler (stages, numChannels);
        oversampler->initProcessing ((size_t) maxBlockSize);
        halfBand.prepare (stages, numChannels, maxBlockSize);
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

    // The Smooth model's saturated path is late: both models are delayed at the core rate by the
    // whole host samples nearest to it that the compensation can give back, so either model
    // arrives on time and a change of model crossfades two aligned signals. "High" has nothing
    // to give back: there the curve's share runs 10.5 core samples (1.3 host samples) behind.
    const auto wanted = (int) std::lround (OtaFilter::smoothStageDelay / (double) factor);
    alignment = juce::jlimit (0, compensation, wanted);

    for (auto* core : { &mainCore, &shadowCore })
        core->setAlignment (alignment * factor);

    for (auto& line : alignmentDelays)
    {
        line.setDelay (alignment * factor);
        line.reset();
    }
    alignmentHoldsAudio = false;

    for (auto& line : compensationDelays)
        line.prepare (compensation - alignment);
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

    for (auto& line : alignmentDelays)
        line.reset();
    alignmentHoldsAudio = false;
}

void ProcessingChain::runCores (float* const* channels, int numChannels, int m, const CrossfadeSpan& span,
                                juce::AudioBuffer<float>& scratch) noexcept
{
    // The Authentic model's output goes through the alignment delay: after the crossfade when
    // both cores run it (the same samples as delaying the chain's output), before it when only
    // one does (so that the two models meet aligned). The delay keeps the Authentic history only.
    const bool mainAuthentic = ! mainCore.isSmooth();

    if (! span.active)
    {
        mainCore.process (channels, numChannels, m);
        if (mainAuthentic)
            align (channels, numChannels, m);
        else
            clearAlignment();
        return;
    }

    const int scratchChannels = juce::jmin (numChannels, scratch.getNumChannels());

    for (int ch = 0; ch < scratchChannels; ++ch)
        juce::FloatVectorOperations::copy (scratch.getWritePointer (ch), channels[ch], m);

    shadowCore.process (scratch.getArrayOfWritePointers(), scratchChannels, m);
    mainCore.process (channels, numChannels, m);

    const bool shadowAuthentic = ! shadowCore.isSmooth();
    if (shadowAuthentic && ! mainAuthentic)
        align (scratch.getArrayOfWritePointers(), scratchChannels, m);
    else if (mainAuthentic && ! shadowAuthentic)
        align (channels, numChannels, m);
    else if (! mainAuthentic)
        clearAlignment();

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

    if (shadowAuthentic && mainAuthentic)
        align (channels, numChannels, m);
}

void ProcessingChain::align (float* const* channels, int numChannels, int m) noexcept
{
    alignmentHoldsAudio = true;

    if (alignment <= 0)
        return;

    const int count = juce::jmin (numChannels, 2);

    for (int ch = 0; ch < count; ++ch)
        alignmentDelays[(size_t) ch].process (channels[ch], m);
}

void ProcessingChain::clearAlignment() noexcept
{
    // While only the Smooth model runs there is no Authentic history: silence is what a later
    // crossfade back should find, not audio from long ago.
    if (! alignmentHoldsAudio)
        return;

    for (auto& line : alignmentDelays)
        line.reset();
    alignmentHoldsAudio = false;
}

void ProcessingChain::compensate (float* const* channels, int numChannels, int n) noexcept
{
    if (compensation - alignment <= 0)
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
    // While the OTA model fades, the shadow keeps its own filter: the two models' filters run on
    // timelines the alignment delay apart, and a copy would step the old one back and forth.
    const OtaModel mainModel = mainCore.isSmooth() ? OtaModel::smooth : OtaModel::authentic;
    shadowCore.copyRunningState (mainCore, discrete.model == mainModel);
    shadowCore.applySettings (coreSettingsOf (s, rate, discrete));

    if (envelopeRelease)
        shadowCore.setRelease (releaseMs);
}

} // namespace velmor
