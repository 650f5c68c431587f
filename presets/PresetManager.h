#pragma once

#include "presets/PresetRecord.h"
#include "presets/UserPresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velmor
{

/** Owns the ordered preset list (factory bank, then user presets) and the current index.
    Everything here runs on the message thread. */
class PresetManager
{
public:
    /** Builds the factory bank, then reads the user presets from the given folder. */
    explicit PresetManager (juce::AudioProcessorValueTreeState& state, juce::File presetsFolder = getPresetsFolder());

    static juce::File getPresetsFolder();

    const std::vector<PresetRecord>& getPresets() const noexcept { return presets; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    void setCurrentIndex (int index) noexcept { currentIndex = index; }

    /** The current preset's name, or "Default" when none is current. */
    juce::String getCurrentPresetName() const;

    /** The current preset, or nullptr when none is current. */
    const PresetRecord* getCurrentPreset() const noexcept;

    std::vector<PresetRecord> getFactoryPresets() const;
    juce::StringArray getUserPresetNames() const;

    /** Fills every parameter value of the record from the parameters' current values. */
    void captureCurrentValues (PresetRecord& record) const;

    void buildFactoryBank();
    void loadUserPresets();
    bool writeUserPresetFile();

    /** Stores the current values under a name (overwriting that user preset) and makes it current. */
    bool saveUserPreset (const juce::String& name, const juce::String& category, const juce::String& description);
    bool deleteUserPreset (const juce::String& name);
    bool resetUserPresets();
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName);

    /** Sets the record's parameters, notifying the host; the current index is left alone.
        Quality and bypass are the session's, not the sound's: they keep their values. */
    void applyPreset (const PresetRecord& record);

    /** Whether applying a preset sets this parameter (every one but "quality" and "bypass"). */
    static bool presetSetsParameter (const juce::String& parameterId);

    bool loadFactoryPreset (const juce::String& name);
    bool loadUserPreset (const juce::String& name);
    void loadPreviousPreset();
    void loadNextPreset();

    /** Index of the first preset of that kind with exactly this name, or -1. */
    int findPreset (const juce::String& name, bool factory) const;

private:
    void step (int offset);

    juce::AudioProcessorValueTreeState& state;
    UserPresetStore store;
    std::vector<PresetRecord> presets;
    int currentIndex = 0;
};

} // namespace velmor
