#pragma once

#include "engine/CrossfadeSpan.h"
#include "engine/ProcessingChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace velmor
{

/** One chain per quality, in the choices' order. */
using QualityChains = std::array<ProcessingChain, 4>;

/** Which quality chain is heard, and the crossfade to another that a new quality starts: both
    chains run, the old one alone for the new one's compensation, then equal power from old to new. */
class QualitySwitch
{
public:
    void prepare (Quality quality, int channels, int blockSize);

    int current() const noexcept { return currentChain; }
    int pending() const noexcept { return pendingChain; }
    bool isSwitching() const noexcept { return currentChain != pendingChain; }

    /** A new quality starts a crossfade to its chain, which continues the heard chain's running
        state (the block that asks is already part of the fade). */
    void request (QualityChains& chains, Quality quality, int n) noexcept;

    /** Runs the heard chain, or while switching both, faded, over the block in place. */
    void run (QualityChains& chains, juce::AudioBuffer<float>& buffer, int numChannels, int n, const CrossfadeSpan& span,
              juce::AudioBuffer<float>& shadowScratch, juce::AudioBuffer<float>& oversampledShadowScratch) noexcept;

private:
    int currentChain = 2;
    int pendingChain = 2;
    int fadeLength = 0;
    int fadePosition = 0;
    int fadeStart = 0;
    juce::AudioBuffer<float> fromBuffer;
    juce::AudioBuffer<float> toBuffer;
};

} // namespace velmor
