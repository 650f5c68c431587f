#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{

/** Sets the plug-in's parameters from a factory or user preset of that name. */
bool applyPresetByName (juce::AudioPluginInstance& plugin, const juce::String& name, juce::String& error);

} // namespace velmor
