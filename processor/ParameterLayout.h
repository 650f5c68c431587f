#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{

/** The twenty host parameters, in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace velmor
