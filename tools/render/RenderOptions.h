#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace velmor::render
{

struct ParameterSetting
{
    juce::String id;
    double value = 0.0;
};

struct RenderOptions
{
    juce::File plugin;
    juce::File input; // empty: synthesise the demo signal
    juce::File output;
    std::vector<ParameterSetting> settings;
    juce::String presetName;
    int blockSize = 512;
    double demoSampleRate = 48000.0;
    double demoSeconds = 8.0;
    bool listParameters = false;
    bool showHelp = false;
};

/** Parses the command line; returns an error text or nothing. */
std::optional<juce::String> parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();

} // namespace velmor::render
