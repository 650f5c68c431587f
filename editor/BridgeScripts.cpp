/*
 * Builds the JavaScript strings the native side sends to the page, each wrapped in a guard so it
 * does nothing until VelmorParams exists. Values become JSON text through juce::JSON::toString, so
 * names and numbers reach the page as literals instead of being pasted into the code.
 */
#include "editor/BridgeScripts.h"

#include "presets/PresetManager.h"

namespace velmor::scripts
{

juce::String presetLists (const PresetManager& presets)
{
    juce::Array<juce::var> factory;
    for (const auto& record : presets.getFactoryPresets())
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("name", record.name);
        entry->setProperty ("category", record.category);
        // The var takes over the reference-counted DynamicObject; release stops the unique_ptr
        // from deleting it as well.
        factory.add (juce::var (entry.release()));
    }

    juce::Array<juce::var> user;
    for (const auto& name : presets.getUserPresetNames())
        user.add (name);

    return "if(typeof VelmorParams !== 'undefined') { VelmorParams.setFactoryPresets("
           + juce::JSON::toString (juce::var (factory))
           + "); VelmorParams.setUserPresets("
           + juce::JSON::toString (juce::var (user))
           + "); VelmorParams.setCurrentPreset("
           + juce::JSON::toString (juce::var (presets.getCurrentPresetName()))
           + "); }";
}

juce::String updateFromNative (const juce::var& values)
{
    return "if(typeof VelmorParams !== 'undefined') VelmorParams.updateFromNative("
           + juce::JSON::toString (values)
           + ");";
}

juce::String editorShown (bool shown)
{
    return juce::String ("if(typeof VelmorParams !== 'undefined' && VelmorParams.setEditorShown) VelmorParams.setEditorShown(")
           + (shown ? "true" : "false") + ");";
}

} // namespace velmor::scripts
