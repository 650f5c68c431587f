#pragma once

#include "engine/BlockSettings.h"
#include "engine/IdleSleep.h"
#include "engine/ProcessingChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace velmor
{

/** Everything the block callback runs: four quality chains, the crossfades, output and bypass. */
class AudioEngine
{
public:
    AudioEngine();

    /** Sizes every buffer and builds the oversamplers; returns the latency to report. */
    int prepare (double sampleRate, int maxBlockSize, int numOutputChannels, int numMainInputChannels,
                 const BlockSettings& cached, Quality quality);

    /** Clears running state; buffers, oversamplers, quality and latency stay. */
    void release() noexcept;

    /** One block in place; channels beyond the inputs are conditioned first. */
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                  const BlockSettings& snapshot, std::optional<double> bpm) noexcept;

    /** An instance fed silence sleeps (the default) or always runs its chains; the two sound the
        same but for what the silence had all but erased. */
    void setSleepEnabled (bool shouldSleep) noexcept { sleep.setEnabled (shouldSleep); }
    bool isAsleep() const noexcept { return sleep.isAsleep(); }

    int getMaxLatency() const noexcept { return maxLatency; }
    int getCurrentChain() const noexcept { return currentChain; }
    int getPendingChain() const noexcept { return pendingChain; }
    bool isFullyBypassed() const noexcept { return fullyBypassed; }

    /** Progress of a multi-block settings crossfade (both 0 when none runs). */
    int getSettingsFadeLength() const noexcept { return settingsFadeLength; }
    int getSettingsFadePosition() const noexcept { return settingsFadePosition; }
    const ProcessingChain& getChain (int index) const noexcept { return chains[(size_t) index]; }
    ProcessingChain& getChain (int index) noexcept { return chains[(size_t) index]; }

    /** Decay time of the current filter's resonance, for the host's tail query: published by the
        audio thread after each block (and by prepare) as one value, so any thread may ask. */
    double getTailLengthSeconds() const noexcept { return tailSeconds.load (std::memory_order_relaxed); }

    float getEffectiveLfoHz() const noexcept { return effectiveLfoHz.load (std::memory_order_relaxed); }
    float getEnvelopeLevel() const noexcept { return envelopeLevel.load (std::memory_order_relaxed); }

private:
    static constexpr int numChains = 4;

    std::array<ProcessingChain, numChains> chains;
    int currentChain = 2;
    int pendingChain = 2;
    int maxLatency = 0;
    int qualityFadeLength = 0;
    int qualityFadePosition = 0;
    int qualityFadeStart = 0;
    juce::AudioBuffer<float> shadowScratch;
    juce::AudioBuffer<float> fadeBufferA;
    juce::AudioBuffer<float> fadeBufferB;
    juce::AudioBuffer<float> oversampledShadowScratch;
    DiscreteSettings previousSettings;
    int settingsFadePosition = 0;
    int settingsFadeLength = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassRamp;
    juce::AudioBuffer<float> bypassDryBuffer;
    std::vector<SampleDelay> bypassDelays;   // the dry input, as late as the effect (maxLatency), per channel
    bool fullyBypassed = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cabinetRamp;
    juce::AudioBuffer<float> cabinetDryBuffer;
    Cabinet previousCabinetChoice = Cabinet::direct;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputRamp;
    std::atomic<float> effectiveLfoHz { 1.0f };
    std::atomic<float> envelopeLevel { 0.0f };
    std::atomic<double> tailSeconds { 0.001 };
    static_assert (std::atomic<double>::is_always_lock_free);
    double sampleRate = 44100.0;
    int preparedBlockSize = 0;
    IdleSleep sleep;

    void processPreparedBlock (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                               const BlockSettings& snapshot, std::optional<double> bpm) noexcept;

    void requestQuality (Quality quality, int n) noexcept;
    CrossfadeSpan settingsCrossfadeSpan (const BlockSettings& s, int n, bool& fading) noexcept;
    void advanceSettingsCrossfade (const BlockSettings& s, int n, bool fading) noexcept;
    void runChains (juce::AudioBuffer<float>& buffer, int numChannels, int n, const CrossfadeSpan& span) noexcept;
    void runCabinetStage (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                          const BlockSettings& s, RotaryCabinet& cabinet) noexcept;
    void applyOutputGain (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;
    void applyBypass (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;
    void delayDry (juce::AudioBuffer<float>& buffer, int n) noexcept;
    void resetAllCores() noexcept;
    bool atRest() const noexcept;
    std::int64_t sleepHoldSamples() const noexcept;
    void fallAsleep (const BlockSettings& s, float rate) noexcept;
    void publishEnvelopeLevel (int chain) noexcept;
    void sleepThrough (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s, float rate) noexcept;
    void wake() noexcept;
    void publishTail() noexcept;
};

/** Fades every common channel from dry (position 0) to the buffer (position 1) along a ramp. */
void crossfadeFromDry (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                       const juce::AudioBuffer<float>& dry,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp) noexcept;

} // namespace velmor
