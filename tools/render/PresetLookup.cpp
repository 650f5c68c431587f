#include "render/PresetLookup.h"

namespace velmor
{

const juce::StringArray& knownParameterIds()
{
    static const juce::StringArray list {
        "bypass", "mode", "speed", "range", "resonance", "sensitivity", "attack", "depth", "mix", "tempoSync",
        "filterType", "lfoWaveform", "quality", "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing",
        "cabinetMicAngle", "otaModel", "output"
    };
    return list;
}

bool applyPresetByName (juce::AudioPluginInstance&, const juce::String& name, juce::String& error)
{
    error = "unknown preset \"" + name + "\"";
    return false;
}

} // namespace velmor
