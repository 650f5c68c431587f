#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{

/** The host parameters, in host order, as the parameter table describes them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace velmor
