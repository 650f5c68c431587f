#pragma once

#include <juce_core/juce_core.h>

namespace velmor
{

/** One preset as a plain value: descriptive fields and the twenty parameter values. */
struct PresetRecord
{
    juce::String name;
    juce::String category;
    juce::String description;
    int mode = 0;
    float speed = 1.0f;
    float range = 500.0f;
    float resonance = 0.707f;
    float mix = 100.0f;
    int tempoSync = 0;
    int filterType = 0;
    bool bypass = false;
    float depth = 2.0f;
    float sensitivity = 6.0f;
    float attack = 1.5f;
    float output = 50.0f;
    int quality = 2;
    int lfoWaveform = 0;
    int cabinet = 0;
    bool cabinet2mic = false;
    float cabinetRate = 6.8f;
    int otaModel = 0;
    bool isFactory = true;
    juce::String author;
    float cabinetMicSpacing = 180.0f;
    float cabinetMicAngle = 0.0f;

    /** Text identifying the values (not the name), stable across renames. */
    juce::String signature() const;
};

} // namespace velmor
