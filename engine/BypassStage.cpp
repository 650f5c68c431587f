/*
 * Runs the click-free bypass. A linear ramp goes from 1 (effect) to 0 (bypassed), and each channel
 * has a delay line as long as the reported latency. When fully bypassed, delayInput only delays
 * the buffer. Otherwise keepInput stores a delayed dry copy before processing, and apply fades the
 * processed block from that copy. While the effect plays alone, keepInput only lets the delay
 * lines remember recent input, so a later fade starts with a filled history.
 */
#include "engine/BypassStage.h"

#include "engine/DryCrossfade.h"
#include "engine/StageBuffer.h"

namespace velmor
{

void BypassStage::prepare (double sampleRate, int channels, int blockSize, int latency, bool bypassed)
{
    // The ramp length is in seconds, so 25 ms spans floor(0.025 × sampleRate) steps, for example
    // 1102 at 44.1 kHz.
    ramp.reset (sampleRate, 0.025);
    // The ramp starts settled at the given state, so the first block does not fade.
    ramp.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    fullyBypassed = bypassed;
    ensureSize (dryBuffer, channels, blockSize);
    delays.resize ((size_t) channels);
    for (auto& line : delays)
        line.prepare (latency);
}

void BypassStage::reset() noexcept
{
    for (auto& line : delays)
        line.reset();
}

void BypassStage::setBypassed (bool bypassed) noexcept
{
    const float target = bypassed ? 0.0f : 1.0f;
    // The new value is compared with the target, not the current value, so a repeated call does
    // not restart a fade. A reversal mid-fade turns around from wherever the ramp stands.
    if (target != ramp.getTargetValue())
    {
        ramp.setTargetValue (target);
        // Any change leaves full bypass at once, so the effect runs again for the whole fade.
        fullyBypassed = false;
    }
}

void BypassStage::delayInput (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // Channels beyond the prepared delay lines pass through undelayed.
    const int channels = juce::jmin (buffer.getNumChannels(), (int) delays.size());
    for (int ch = 0; ch < channels; ++ch)
        delays[(size_t) ch].process (buffer.getWritePointer (ch), n);
}

void BypassStage::keepInput (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! fadeHeard())
    {
        rememberInput (buffer, n);
        return;
    }

    const int channels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels());
    const int samples = juce::jmin (n, dryBuffer.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, samples);
    // Only the copy is delayed, so the effect keeps its undelayed input while the dry side gains
    // the latency.
    delayInput (dryBuffer, samples);
}

void BypassStage::rememberInput (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels(), (int) delays.size());
    const int samples = juce::jmin (n, dryBuffer.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        delays[(size_t) ch].remember (buffer.getReadPointer (ch), samples);
}

bool BypassStage::apply (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    if (fadeHeard())
        crossfadeFromDry (buffer, numChannels, n, dryBuffer, ramp);

    // A moving ramp is mid-fade, and a ramp resting at 1 means the effect alone. Only a ramp
    // resting at 0 ends in full bypass.
    if (ramp.isSmoothing() || ramp.getCurrentValue() != 0.0f)
        return false;

    fullyBypassed = true;
    return true;
}

} // namespace velmor
