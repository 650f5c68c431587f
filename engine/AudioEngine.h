#pragma once

#include "engine/BlockSettings.h"
#include "engine/BypassStage.h"
#include "engine/CabinetStage.h"
#include "engine/DryCrossfade.h"
#include "engine/IdleSleep.h"
#include "engine/ProcessingChain.h"
#include "engine/QualitySwitch.h"
#include "engine/SettingsFade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>

namespace velmor
{

/** Everything the block callback runs: four quality chains and the stages around them (the
    quality switch, the settings fade, the cabinet stage, the output gain and the bypass), and the
    idle sleep. */
class AudioEngine
{
public:
    AudioEngine();

    /** Sizes every buffer and builds the oversamplers; returns the latency to report. */
    int prepare (double sampleRate, int maxBlockSize, int numOutputChannels, int numMainInputChannels,
                 const BlockSettings& cached, Quality initialQuality);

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
    int getCurrentChain() const noexcept { return quality.current(); }
    int getPendingChain() const noexcept { return quality.pending(); }
    bool isFullyBypassed() const noexcept { return bypass.isFullyBypassed(); }

    /** Progress of a multi-block settings crossfade (both 0 when none runs). */
    int getSettingsFadeLength() const noexcept { return settingsFade.getLength(); }
    int getSettingsFadePosition() const noexcept { return settingsFade.getPosition(); }
    const ProcessingChain& getChain (int index) const noexcept { return chains[(size_t) index]; }
    ProcessingChain& getChain (int index) noexcept { return chains[(size_t) index]; }

    /** Decay time of the current filter's resonance, for the host's tail query: published by the
        audio thread after each block (and by prepare) as one value, so any thread may ask. */
    double getTailLengthSeconds() const noexcept { return tailSeconds.load (std::memory_order_relaxed); }

    float getEffectiveLfoHz() const noexcept { return effectiveLfoHz.load (std::memory_order_relaxed); }
    float getEnvelopeLevel() const noexcept { return envelopeLevel.load (std::memory_order_relaxed); }

private:
    QualityChains chains;
    QualitySwitch quality;
    SettingsFade settingsFade;
    CabinetStage cabinetStage;
    BypassStage bypass;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputRamp;
    juce::AudioBuffer<float> shadowScratch; // the chains' shared working space
    juce::AudioBuffer<float> oversampledShadowScratch;
    IdleSleep sleep;
    int maxLatency = 0;
    double sampleRate = 44100.0;
    int preparedBlockSize = 0;
    std::atomic<float> effectiveLfoHz { 1.0f };
    std::atomic<float> envelopeLevel { 0.0f };
    std::atomic<double> tailSeconds { 0.001 };
    static_assert (std::atomic<double>::is_always_lock_free);

    void processPreparedBlock (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                               const BlockSettings& snapshot, std::optional<double> bpm) noexcept;

    bool sleptThrough (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s,
                       std::optional<double> bpm, bool inputSilent) noexcept;
    void runChains (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s, float rate) noexcept;
    void runCabinet (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s, int heardChain) noexcept;
    void applyOutputGain (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;
    void resetAllCores() noexcept;
    bool atRest() const noexcept;
    std::int64_t sleepHoldSamples() const noexcept;
    void fallAsleep (const BlockSettings& s, float rate) noexcept;
    void publishEnvelopeLevel (int chain) noexcept;
    void sleepThrough (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s, float rate) noexcept;
    void wake() noexcept;
    void publishTail() noexcept;
};

} // namespace velmor
