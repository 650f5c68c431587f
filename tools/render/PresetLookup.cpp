#include "render/PresetLookup.h"

#include "host/PluginHost.h"
#include "presets/PresetManager.h"
#include "processor/ParameterLayout.h"

namespace velmor
{

namespace
{
    /** The plug-in's parameter layout without its engine: presets are applied here first, so the
        tool snaps and normalises values exactly as the plug-in does. */
    class ParameterShell final : public juce::AudioProcessor
    {
    public:
        ParameterShell() : parameters (*this, nullptr, "Parameters", createParameterLayout()) {}

        const juce::String getName() const override { return "Velmor Devuru VO parameters"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState parameters;
    };
}

const juce::StringArray& knownParameterIds()
{
    static const juce::StringArray list {
        "bypass", "mode", "speed", "range", "resonance", "sensitivity", "attack", "depth", "mix", "tempoSync",
        "filterType", "lfoWaveform", "quality", "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing",
        "cabinetMicAngle", "otaModel", "output"
    };
    return list;
}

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

    for (const auto* id : PresetRecord::parameterOrder())
    {
        auto* source = shell.parameters.getParameter (id);
        auto* target = host::findParameter (plugin, id);
        if (source == nullptr || target == nullptr)
        {
            error = "the plug-in has no parameter \"" + juce::String (id) + "\"";
            return false;
        }
        target->setValueNotifyingHost (source->getValue());
    }
    return true;
}

} // namespace velmor
