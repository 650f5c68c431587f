#pragma once

#include <juce_core/juce_core.h>

namespace velmor::test
{

/** A fresh folder under the system temp folder, removed with everything in it at the end of the test. */
struct TempFolder
{
    // A unique name: tests run in parallel processes, and a "next free name" can be taken twice.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-presets-test-" + juce::Uuid().toString());

    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    /** The presets folder inside it (not created: the store creates it on the first write). */
    juce::File presets() const { return folder.getChildFile ("VELMOR/Devuru VO/Presets"); }
    juce::File presetFile() const { return presets().getChildFile ("UserPresets.xml"); }

    void writePresetFile (const juce::String& text) const
    {
        presets().createDirectory();
        presetFile().replaceWithText (text);
    }
};

} // namespace velmor::test
