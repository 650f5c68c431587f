#include "presets/PresetManager.h"

namespace velmor
{

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s) : state (s)
{
}

const PresetRecord* PresetManager::getCurrentPreset() const noexcept
{
    if (currentIndex < 0 || currentIndex >= (int) presets.size())
        return nullptr;
    return &presets[(size_t) currentIndex];
}

juce::String PresetManager::getCurrentPresetName() const
{
    if (const auto* p = getCurrentPreset())
        return p->name;
    return "Default";
}

} // namespace velmor
