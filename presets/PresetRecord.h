#pragma once

#include "params/Parameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace velmor
{

/** One preset as a plain value: descriptive fields and a value for every parameter of the table. */
struct PresetRecord
{
    juce::String name;
    juce::String category;
    juce::String description;
    bool isFactory = true;
    juce::String author;

    /** Every parameter at its preset default. */
    PresetRecord();

    /** The parameter IDs in the order presets are hashed and applied in. */
    static const std::array<const char*, params::table.size()>& parameterOrder();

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

private:
    // By table row. Doubles hold every stored int and float exactly; bools are 0 or 1.
    std::array<double, params::table.size()> values {};
};

} // namespace velmor
