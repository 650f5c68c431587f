#include "render/PresetLookup.h"

#include "host/PluginHost.h"
#include "presets/PresetManager.h"
#include "processor/ParameterShell.h"

namespace velmor
{

bool applyPresetByName (juce::AudioPluginInstance& plugin, const juce::String& name, juce::String& error)
{
    ParameterShell shell;
    PresetManager presets (shell.parameters);

    // Factory presets come first in the list, so a factory name wins over a user namesake.
    if (! presets.loadFactoryPreset (name) && ! presets.loadUserPreset (name))
    {
        error = "unknown preset \"" + name + "\"";
        const auto users = presets.getUserPresetNames();
        error << " (" << (int) presets.getFactoryPresets().size() << " factory presets"
              << (users.isEmpty() ? juce::String() : ", user presets: " + users.joinIntoString (", ")) << ")";
        return false;
    }

    // A VST3 host hands the plug-in's own normalised values through; an LV2 host ranges each
    // parameter linearly in its own units, so it is given the value in those units.
    const bool sameNormalisation = plugin.getPluginDescription().pluginFormatName == "VST3";

    // Only what loading the preset in the plug-in would set; quality and bypass stay as they are.
    for (const auto* id : PresetRecord::parameterOrder())
    {
        if (! PresetManager::presetSetsParameter (id))
            continue;

        auto* source = shell.parameters.getParameter (id);
        auto* target = host::findParameter (plugin, id);
        if (source == nullptr || target == nullptr)
        {
            error = "the plug-in has no parameter \"" + juce::String (id) + "\"";
            return false;
        }
        const auto plain = source->convertFrom0to1 (source->getValue());
        target->setValueNotifyingHost (sameNormalisation ? source->getValue() : target->getValueForText (juce::String (plain, 6)));
    }
    return true;
}

} // namespace velmor
