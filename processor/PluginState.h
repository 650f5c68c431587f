#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{

class PresetManager;

/** Writes the parameter tree, with the current preset's name and signature, as the host's state blob. */
void writePluginState (juce::AudioProcessorValueTreeState& state, const PresetManager& presets,
                       juce::MemoryBlock& destination);

/** Restores parameters from a blob and re-finds the current preset; anything unusable changes nothing. */
void restorePluginState (juce::AudioProcessorValueTreeState& state, PresetManager& presets,
                         const void* data, int sizeInBytes);

} // namespace velmor
