#pragma once

#include "dsp/FilterCore.h"
#include "dsp/RotaryCabinet.h"
#include "engine/CoreSettings.h"
#include "engine/CrossfadeSpan.h"
#include "engine/HalfBandOversampler.h"
#include "engine/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace velmor
{

/** One quality setting's path: optional oversampler, main and shadow cores, latency compensation, cabinet. */
struct ProcessingChain
{
    /** The framework's oversampler: its design and latency are the chain's. */
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    /** The same stages with our loops (same samples); this is what runs the audio. */
    HalfBandOversampler halfBand;
    FilterCore mainCore;
    FilterCore shadowCore;
    std::array<SampleDelay, 2> compensationDelays;
    RotaryCabinet cabinet;
    int factor = 1;
    int latency = 0;
    int compensation = 0;
    int alignment = 0; // host samples of the compensation taken at the core rate (alignmentDelays)
    std::array<ShortDelay, 2> alignmentDelays; // the Authentic model's core output, late like the Smooth model's
    bool alignmentHoldsAudio = false;

    /** Builds the oversampler (one two-times stage per step above "Off") or drops it, and
        prepares cores and cabinet. */
    void prepare (Quality newQuality, double hostRate, int maxBlockSize, int numChannels);

    /** Sets up the compensation delays for the common latency. */
    void prepareCompensation (int maxLatency);

    void reset() noexcept;

    /** Runs the chain in place on the first channels of n host-rate samples. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int n, const CrossfadeSpan& span,
                  juce::AudioBuffer<float>& shadowScratch, juce::AudioBuffer<float>& oversampledShadowScratch) noexcept;

    /** Hands the shadow core the main core's running state with the given settings. */
    void refreshShadow (const BlockSettings& s, float rate, const DiscreteSettings& discrete,
                        bool envelopeRelease, float releaseMs) noexcept;

private:
    void runCores (float* const* channels, int numChannels, int m, const CrossfadeSpan& span,
                   juce::AudioBuffer<float>& scratch) noexcept;
    void compensate (float* const* channels, int numChannels, int n) noexcept;
    void align (float* const* channels, int numChannels, int m) noexcept;
    void clearAlignment() noexcept;
};

/** The oversampler's latency in host samples, truncated as the chains report it. */
int truncatedLatency (const juce::dsp::Oversampling<float>& oversampler) noexcept;

} // namespace velmor
