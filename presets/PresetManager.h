#pragma once

#include "presets/PresetRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velmor
{

/** Owns the ordered preset list (factory bank, then user presets) and the current index. */
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    const std::vector<PresetRecord>& getPresets() const noexcept { return presets; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    void setCurrentIndex (int index) noexcept { currentIndex = index; }

    /** The current preset's name, or "Default" when none is current. */
    juce::String getCurrentPresetName() const;

    /** The current preset, or nullptr when none is current. */
    const PresetRecord* getCurrentPreset() const noexcept;

private:
    juce::AudioProcessorValueTreeState& state;
    std::vector<PresetRecord> presets;
    int currentIndex = 0;
};

} // namespace velmor
