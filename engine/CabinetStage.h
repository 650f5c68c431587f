#pragma once

#include "dsp/RotaryCabinet.h"
#include "engine/BlockSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace velmor
{

/** The rotary cabinet at the host rate after the filter: faded in and out over 20 ms with equal
    power against the signal before it, and not run at all once "Direct" has faded out. */
class CabinetStage
{
public:
    void prepare (double sampleRate, int channels, int blockSize, Cabinet choice);

    /** Runs cabinet (the heard chain's) over the block with the block's settings. */
    void run (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s,
              RotaryCabinet& cabinet) noexcept;

    bool isFading() const noexcept { return ramp.isSmoothing(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;
    juce::AudioBuffer<float> dryBuffer;
    Cabinet previousChoice = Cabinet::direct;
};

} // namespace velmor
