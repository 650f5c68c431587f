#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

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

    /** The twenty parameter IDs in the order presets are hashed and applied in. */
    static const std::array<const char*, 20>& parameterOrder();

    /** A parameter field as a float (ints converted, bools as 0 or 1); 0 for an unknown ID. */
    float getParameterValue (const juce::String& parameterId) const;

    /** Stores a parameter's raw value in its field (ints truncated, bools above 0.5); false for an unknown ID. */
    bool setParameterValue (const juce::String& parameterId, float value);

    /** The "Preset" element: descriptive fields and values as typed properties. */
    juce::ValueTree toValueTree() const;

    /** Reads a "Preset" element; absent or unreadable values take defaults, then everything is clamped. */
    static PresetRecord fromValueTree (const juce::ValueTree& tree);

    /** Clamps every parameter field into the range a preset may hold. */
    void sanitise();

    /** Identifies the values (not the name or other text): lower-case hex of a 64-bit FNV-1a hash. */
    juce::String signature() const;

    /** The exact text the signature hashes. */
    juce::String signatureText() const;
};

} // namespace velmor
