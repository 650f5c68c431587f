#pragma once

#include "engine/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velmor
{

/** The click-free bypass: a 25 ms equal-power fade to the input delayed by the reported latency,
    so a bypassed track stays in time with the others; fully bypassed, only that delay runs. */
class BypassStage
{
public:
    /** Sizes the dry buffer and the delay lines; bypassed starts fully bypassed. */
    void prepare (double sampleRate, int channels, int blockSize, int latency, bool bypassed);

    /** Empties the delay lines. */
    void reset() noexcept;

    /** A new bypass state starts the fade; only a fade that has finished skips the effect. */
    void setBypassed (bool bypassed) noexcept;

    bool isFullyBypassed() const noexcept { return fullyBypassed; }

    /** True when the effect plays alone: no fade runs and the bypass is off. */
    bool isEffectAlone() const noexcept { return ! ramp.isSmoothing() && ramp.getCurrentValue() == 1.0f; }

    /** Fully bypassed: the input, as late as the effect would be (the latency the host compensates). */
    void delayInput (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** Takes the block's input before any processing: the fade needs it as late as the effect.
        While the effect plays alone the delay lines only keep the input's last samples. */
    void keepInput (const juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** The delay lines keep the input's last samples, ready for a later fade. */
    void rememberInput (const juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** Fades the processed block from the kept input; true when the fade has just ended fully
        bypassed (the running state may then be cleared). */
    bool apply (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<SampleDelay> delays; // the dry input, as late as the effect, per channel
    bool fullyBypassed = false;

    bool fadeHeard() const noexcept { return ramp.isSmoothing() || ramp.getCurrentValue() < 1.0f; }
};

} // namespace velmor
