/*
 * Keeps user presets in one XML file and reconciles it with other instances writing the same file.
 * load() parses the file and remembers in lastSeen what it found, or sets keepUnusedFileAside when
 * the file exists but cannot be used. write() then either copies that unusable file aside or
 * merges in presets that appeared on disk since lastSeen, writes every non-factory record, and
 * resets lastSeen to what it wrote. Calling load() before write() is what gives lastSeen and the
 * flag their meaning.
 */
#include "presets/UserPresetStore.h"

#include "presets/SafeXml.h"

#include <cmath>

namespace velmor
{

namespace
{
    const char* const fileName = "UserPresets.xml";

    int readSchemaVersion (const juce::ValueTree& root)
    {
        // A file without the attribute is read as version 1.
        if (! root.hasProperty ("schemaVersion"))
            return 1;

        const auto d = root.getProperty ("schemaVersion").toString().trim().getDoubleValue();
        // Non-finite text gives 0, which parse accepts as an older version; finite values are
        // clamped and then truncated, so "3.7" reads as 3.
        if (! std::isfinite (d))
            return 0;
        return (int) juce::jlimit (-1.0e9, 1.0e9, d);
    }

    /** The file's text, or nothing when its bytes are not well-formed text. */
    juce::String readText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        juce::String text;
        // Returning empty text makes parseStoredXml refuse it, so bytes that do not decode end up
        // as an unusable file.
        if (! file.loadFileAsData (bytes) || ! decodeStoredText (bytes.getData(), bytes.getSize(), text))
            return {};
        return text;
    }

    bool sameRecord (const PresetRecord& a, const PresetRecord& b)
    {
        // Compares the text fields and values but not isFactory.
        return a.name == b.name && a.category == b.category && a.description == b.description
               && a.author == b.author && a.signatureText() == b.signatureText();
    }

    bool containsRecord (const std::vector<PresetRecord>& list, const PresetRecord& r)
    {
        for (const auto& p : list)
            if (sameRecord (p, r))
                return true;
        return false;
    }

    bool hasUserPresetNamed (const std::vector<PresetRecord>& list, const juce::String& name)
    {
        // Only user presets claim a name; a factory preset with the same name does not.
        for (const auto& p : list)
            if (! p.isFactory && p.name == name)
                return true;
        return false;
    }
}

UserPresetStore::UserPresetStore (juce::File presetsFolder) : folder (std::move (presetsFolder))
{
}

juce::File UserPresetStore::defaultFolder()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isEmpty())
        return {};
    return base.getChildFile ("VELMOR").getChildFile ("Devuru VO").getChildFile ("Presets");
}

juce::File UserPresetStore::getFile() const
{
    if (folder.getFullPathName().isEmpty())
        return {};
    return folder.getChildFile (fileName);
}

bool UserPresetStore::parse (const juce::String& xmlText, std::vector<PresetRecord>& result)
{
    // Cleared first so that a false return leaves the list empty.
    result.clear();
    const auto xml = parseStoredXml (xmlText);
    if (xml == nullptr)
        return false;

    const auto root = juce::ValueTree::fromXml (*xml);
    // A file with a newer schemaVersion is refused whole.
    if (! root.isValid() || readSchemaVersion (root) > schemaVersion)
        return false;

    for (const auto& child : root)
    {
        if (child.getType().toString() != "Preset")
            continue;

        auto record = PresetRecord::fromValueTree (child);
        // Everything read from this file is a user preset, whatever its isFactory attribute says.
        record.isFactory = false;
        result.push_back (std::move (record));
    }
    return true;
}

std::vector<PresetRecord> UserPresetStore::load()
{
    // Both are reset so that state from an earlier load never carries over.
    keepUnusedFileAside = false;
    lastSeen.clear();

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return {};

    const auto file = getFile();
    if (! file.existsAsFile())
        return {};

    std::vector<PresetRecord> result;
    // The size is checked before the file is read into memory.
    const bool usable = file.getSize() <= maxFileBytes && parse (readText (file), result);

    if (! usable)
    {
        // Ignored now, but it may hold presets of a newer version or a repairable file.
        keepUnusedFileAside = true;
        return {};
    }
    lastSeen = result;
    return result;
}

std::unique_ptr<juce::XmlElement> UserPresetStore::createDocument (const std::vector<PresetRecord>& presets)
{
    auto root = std::make_unique<juce::XmlElement> ("UserPresets");
    root->setAttribute ("schemaVersion", schemaVersion);

    for (const auto& record : presets)
        if (! record.isFactory)
            if (auto element = record.toValueTree().createXml())
                root->addChildElement (element.release());

    return root;
}

void UserPresetStore::mergeOtherInstancesPresets (std::vector<PresetRecord>& presets) const
{
    const auto file = getFile();
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return;

    std::vector<PresetRecord> onDisk;
    if (! parse (readText (file), onDisk))
        return;

    // A preset on disk that this store did not last see was added or changed by another instance.
    // One this store deleted is still in lastSeen, so it is not brought back, and where this list
    // already uses the name, this list's version wins.
    for (auto& record : onDisk)
        if (! containsRecord (lastSeen, record) && ! hasUserPresetNamed (presets, record.name))
            presets.push_back (std::move (record));
}

bool UserPresetStore::write (std::vector<PresetRecord>& presets)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    const auto file = getFile();

    if (keepUnusedFileAside && file.existsAsFile())
    {
        // Copied to "UserPresets-unread.xml", or to a numbered sibling if that exists, before the
        // original is overwritten. If the copy fails, the flag stays set so the next write tries
        // again.
        const auto aside = file.getSiblingFile ("UserPresets-unread.xml").getNonexistentSibling (false);
        if (! file.copyFileTo (aside))
            return false;
    }
    else
    {
        // Skipped when the file was unusable, since it could not be parsed anyway.
        mergeOtherInstancesPresets (presets);
    }
    keepUnusedFileAside = false;

    const auto document = createDocument (presets);
    if (! document->writeTo (file))
        return false;

    // Updated only after a successful write, so lastSeen matches the file, merged presets
    // included.
    lastSeen.clear();
    for (const auto& p : presets)
        if (! p.isFactory)
            lastSeen.push_back (p);
    return true;
}

} // namespace velmor
