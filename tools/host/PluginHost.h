#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace velmor::host
{

/** Loads a .vst3 or .lv2 bundle as a DAW would (JUCE's VST3 or LV2 hosting) and prepares it for stereo playback. */
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    explicit operator bool() const noexcept { return instance != nullptr; }
};

/** Where the build put the plug-in, as handed to the tools at build time. */
juce::File defaultPluginBundle();

/** Where the build put the LV2 bundle. */
juce::File defaultLv2Bundle();

LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize);

/** Finds a host parameter by the plug-in's string ID (VST3 carries a hash of it, LV2 a property URI). */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

/** The VST3 parameter number that JUCE's wrapper derives from a string ID. */
juce::String vst3IdFor (const juce::String& pluginParameterId);

/** The ID a host of this plug-in's format gives the parameter with that string ID. */
juce::String hostParameterIdFor (const juce::AudioPluginInstance& plugin, const juce::String& pluginParameterId);

/** The ID the host sees for a parameter. */
juce::String hostParameterId (juce::AudioProcessorParameter& parameter);

/** Installs an X error handler that ignores harmless errors under a bare X server (no window manager). */
void installQuietXErrorHandler();

/** Installs an X error handler that reports the error and ends the process at once, as GTK2
    hosts (and many others) do: a plug-in must never make an X request that fails. */
void installExitingXErrorHandler (void (*report) (const juce::String& line));

/** The exit code of a process ended by that handler. */
inline constexpr int exitCodeOnXError = 70;

} // namespace velmor::host
