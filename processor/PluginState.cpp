#include "processor/PluginState.h"

#include "presets/PresetManager.h"

namespace velmor
{

namespace
{
    const juce::Identifier currentPresetNameId { "currentPresetName" };
    const juce::Identifier currentPresetSignatureId { "currentPresetSignature" };
    const juce::Identifier stateSchemaVersionId { "stateSchemaVersion" };

    int findByName (const std::vector<PresetRecord>& list, const juce::String& name)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return (int) i;
        return -1;
    }

    int findBySignature (const std::vector<PresetRecord>& list, const juce::String& signature)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].signature() == signature)
                return (int) i;
        return -1;
    }
}

void writePluginState (juce::AudioProcessorValueTreeState& state, const PresetManager& presets,
                       juce::MemoryBlock& destination)
{
    const auto* current = presets.getCurrentPreset();
    state.state.setProperty (currentPresetNameId, current != nullptr ? current->name : juce::String ("Default"), nullptr);
    state.state.setProperty (currentPresetSignatureId, current != nullptr ? current->signature() : juce::String(), nullptr);
    state.state.setProperty (stateSchemaVersionId, 1, nullptr);

    const auto copy = state.copyState();

    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void restorePluginState (juce::AudioProcessorValueTreeState& state, PresetManager& presets,
                         const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (state.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    // Keep the tree's own type, so a later save writes the canonical root name.
    if (restored.getType() != state.state.getType())
    {
        juce::ValueTree renamed (state.state.getType());
        renamed.copyPropertiesAndChildrenFrom (restored, nullptr);
        restored = renamed;
    }

    state.replaceState (restored);

    const auto name = restored.getProperty (currentPresetNameId).toString();
    const auto signature = restored.getProperty (currentPresetSignatureId).toString();
    const auto& list = presets.getPresets();

    int found = name.isNotEmpty() ? findByName (list, name) : -1;

    if (found < 0 && signature.isNotEmpty())
        found = findBySignature (list, signature);

    if (found >= 0)
        presets.setCurrentIndex (found);
}

} // namespace velmor
