// Feeds arbitrary bytes to the host-state restore, then checks the parameters stayed sane and
// that what is saved afterwards restores again.

#include "processor/ParameterShell.h"

#include "params/Parameters.h"
#include "presets/PresetManager.h"
#include "processor/PluginState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

/** A presets folder holding two user presets, so restores can find user presets too. */
juce::File presetsFolder()
{
    static const juce::File folder = []
    {
        // One fixed folder, rewritten at start-up, so repeated runs leave nothing behind.
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmor-fuzz-state");
        f.createDirectory();
        f.getChildFile ("UserPresets.xml").replaceWithText ("<UserPresets schemaVersion=\"3\"><Preset name=\"Mine\" range=\"1717\"/>"
                                                            "<Preset name=\"Funk Wah\" mode=\"1\"/></UserPresets>");
        return f;
    }();
    return folder;
}

/** Every parameter of the table is there, normalised and inside its plain range. */
void checkParameters (velmor::ParameterShell& shell)
{
    for (auto* p : shell.getParameters())
    {
        const float v = p->getValue();
        require (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
    }

    for (const auto& row : velmor::params::table)
    {
        auto* p = shell.parameters.getParameter (row.id);
        require (p != nullptr);
        const float plain = p->convertFrom0to1 (p->getValue());
        require (plain >= velmor::params::plainMinimum (row) && plain <= velmor::params::plainMaximum (row));
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Never torn down: the framework's own statics may be gone by the time exit handlers run.
    [[maybe_unused]] static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    velmor::ParameterShell shell;
    velmor::PresetManager presets (shell.parameters, presetsFolder());
    const int presetCount = (int) presets.getPresets().size();

    velmor::restorePluginState (shell.parameters, presets, data, (int) size);
    checkParameters (shell);
    require (presets.getCurrentIndex() >= 0 && presets.getCurrentIndex() < presetCount);
    require ((int) presets.getPresets().size() == presetCount);

    // Whatever was restored saves and restores again to the same values.
    juce::MemoryBlock saved;
    velmor::writePluginState (shell.parameters, presets, saved);
    require (saved.getSize() > 8);

    velmor::ParameterShell second;
    velmor::PresetManager secondPresets (second.parameters, presetsFolder());
    velmor::restorePluginState (second.parameters, secondPresets, saved.getData(), (int) saved.getSize());
    checkParameters (second);

    for (int i = 0; i < shell.getParameters().size(); ++i)
    {
        const auto a = shell.getParameters()[i]->getValue();
        const auto b = second.getParameters()[i]->getValue();
        if (std::abs (a - b) >= 1.0e-4f)
        {
            std::fprintf (stderr, "parameter %d differs after a save and restore: %g then %g\n", i, (double) a, (double) b);
            std::abort();
        }
    }
    require (secondPresets.getCurrentPresetName() == presets.getCurrentPresetName());
    return 0;
}
