#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velmor
{

/** Fades every common channel from dry (position 0) to the buffer (position 1) along a ramp. */
void crossfadeFromDry (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                       const juce::AudioBuffer<float>& dry,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp) noexcept;

} // namespace velmor
