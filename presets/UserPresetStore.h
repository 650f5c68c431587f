#pragma once

#include "presets/PresetRecord.h"

#include <vector>

namespace velmor
{

/** The user preset file: "UserPresets.xml" in one folder, read once and rewritten whole on every change. */
class UserPresetStore
{
public:
    /** The folder the store reads and writes; an empty File means there is nowhere to store presets. */
    explicit UserPresetStore (juce::File presetsFolder);

    /** The user's application-data folder joined with "VELMOR/Devuru VO/Presets" (empty without one). */
    static juce::File defaultFolder();

    juce::File getFolder() const { return folder; }
    juce::File getFile() const;

    /** Reads the user presets from the file (none when it is missing, unreadable or from a newer version). */
    std::vector<PresetRecord> load();

    /** Writes every non-factory record, replacing the file atomically; false when it could not be written.
        User presets that another instance added to the file since this store last read or wrote it,
        under names this list does not use, are appended to the list first, so no instance's save is
        lost. A file that load() found but could not use is first kept aside for the same reason. */
    bool write (std::vector<PresetRecord>& presets);

    /** The presets held by a file's text, or false when the text is not a usable preset file. */
    static bool parse (const juce::String& xmlText, std::vector<PresetRecord>& result);

    /** The document write() produces. */
    static std::unique_ptr<juce::XmlElement> createDocument (const std::vector<PresetRecord>& presets);

    static constexpr int schemaVersion = 3;
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

private:
    void mergeOtherInstancesPresets (std::vector<PresetRecord>& presets) const;

    juce::File folder;
    bool keepUnusedFileAside = false;
    std::vector<PresetRecord> lastSeen; // the file's presets as this store last read or wrote them
};

} // namespace velmor
