#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velmor
{

/** Sizes a stage's working buffer in prepare, cleared, without reallocating when it already fits. */
inline void ensureSize (juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    // keepExisting = false, clearExtraSpace = true, avoidReallocating = true
    buffer.setSize (channels, samples, false, true, true);
}

} // namespace velmor
