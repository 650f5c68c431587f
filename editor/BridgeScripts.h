#pragma once

#include <juce_core/juce_core.h>

namespace velmor
{

class PresetManager;

/** The scripts the native side sends to the page. Each is a no-op until the page's
    VelmorParams object exists. */
namespace scripts
{
    /** The factory list (name and category), the user preset names and the current preset's name. */
    juce::String presetLists (const PresetManager& presets);

    /** Hands a JSON object of key -> number to VelmorParams.updateFromNative. */
    juce::String updateFromNative (const juce::var& values);

    /** Tells the page whether anyone can see it: a hidden page pauses its animations. */
    juce::String editorShown (bool shown);
}

} // namespace velmor
