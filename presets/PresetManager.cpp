/*
 * Keeps factory and user presets in one vector, factory records first and user records appended
 * after them, with currentIndex naming the loaded one. Names are looked up together with the
 * factory flag, so a user preset may share a factory preset's name. Every save, delete, rename or
 * reset edits the vector first and then hands the whole vector to the store to write. Loading
 * sends each record value to the host through the parameter's range.
 */
#include "presets/PresetManager.h"

#include "presets/FactoryBank.h"

#include <algorithm>
#include <cmath>

namespace velmor
{

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s, juce::File presetsFolder)
    : state (s), store (std::move (presetsFolder))
{
    // buildFactoryBank replaces the whole vector, so it must run before loadUserPresets appends,
    // or the user records would be lost.
    buildFactoryBank();
    loadUserPresets();
}

juce::File PresetManager::getPresetsFolder()
{
    return UserPresetStore::defaultFolder();
}

const PresetRecord* PresetManager::getCurrentPreset() const noexcept
{
    if (currentIndex < 0 || currentIndex >= (int) presets.size())
        return nullptr;
    // The pointer goes stale once the vector grows or shrinks, as saving or deleting a preset can
    // do.
    return &presets[(size_t) currentIndex];
}

juce::String PresetManager::getCurrentPresetName() const
{
    if (const auto* p = getCurrentPreset())
        return p->name;
    return "Default";
}

std::vector<PresetRecord> PresetManager::getFactoryPresets() const
{
    std::vector<PresetRecord> result;
    for (const auto& p : presets)
        if (p.isFactory)
            result.push_back (p);
    return result;
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    juce::StringArray names;
    for (const auto& p : presets)
        if (! p.isFactory)
            names.add (p.name);
    return names;
}

void PresetManager::captureCurrentValues (PresetRecord& record) const
{
    // Reads the PARAM children of the parameter state and takes each one's raw, unnormalised
    // value. setParameterValue's result is ignored, so an ID the record lacks is passed over
    // without notice.
    for (const auto& child : state.state)
    {
        if (! child.hasType ("PARAM"))
            continue;

        const auto id = child.getProperty ("id").toString();
        if (id.isEmpty())
            continue;

        if (auto* raw = state.getRawParameterValue (id))
            record.setParameterValue (id, raw->load());
    }
}

void PresetManager::buildFactoryBank()
{
    presets = createFactoryBank();
}

void PresetManager::loadUserPresets()
{
    for (auto& record : store.load())
        presets.push_back (std::move (record));
}

bool PresetManager::writeUserPresetFile()
{
    return store.write (presets);
}

bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& category,
                                    const juce::String& description)
{
    // A preset nobody can see or pick again is not stored.
    if (name.trim().isEmpty())
        return false;

    PresetRecord record;
    record.name = name;
    record.category = category;
    record.description = description;
    record.isFactory = false;
    record.author = "User";
    captureCurrentValues (record);

    // Only user presets are matched. Saving under a factory name adds a user record beside it,
    // while an existing user name is overwritten in place and keeps its position.
    int index = findPreset (name, false);
    if (index >= 0)
    {
        presets[(size_t) index] = record;
    }
    else
    {
        presets.push_back (record);
        index = (int) presets.size() - 1;
    }

    // The list and the current index change even when the write then fails; the return value
    // reports only the write.
    currentIndex = index;
    return writeUserPresetFile();
}

bool PresetManager::deleteUserPreset (const juce::String& name)
{
    const int index = findPreset (name, false);
    if (index < 0)
        return false;

    presets.erase (presets.begin() + index);

    // Keeps currentIndex on the same record: with current 3, deleting index 1 moves it to 2.
    // Deleting the current record leaves the index on the record that slid into its place. If that
    // record was last, the index moves to the new last one, which is -1 for an empty list.
    if (index < currentIndex)
        --currentIndex;
    else if (index == currentIndex && currentIndex >= (int) presets.size())
        currentIndex = (int) presets.size() - 1;

    return writeUserPresetFile();
}

bool PresetManager::resetUserPresets()
{
    presets.erase (std::remove_if (presets.begin(), presets.end(), [] (const PresetRecord& p)
                                   { return ! p.isFactory; }),
                   presets.end());
    currentIndex = 0;
    return writeUserPresetFile();
}

bool PresetManager::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return false;

    const auto trimmed = newName.trim();
    if (trimmed.isEmpty() || trimmed == oldName)
        return false;

    // Checks every preset, factory ones included, so a user preset cannot be renamed onto any
    // existing name.
    for (const auto& p : presets)
        if (p.name == trimmed)
            return false;

    const int index = findPreset (oldName, false);
    if (index < 0)
        return false;

    presets[(size_t) index].name = trimmed;
    return writeUserPresetFile();
}

bool PresetManager::presetSetsParameter (const juce::String& parameterId)
{
    // Oversampling is a CPU choice for the whole session, and a preset saved while bypassed
    // would otherwise switch the effect off on every later load.
    return parameterId != "quality" && parameterId != "bypass";
}

void PresetManager::applyPreset (const PresetRecord& record)
{
    for (const auto* id : PresetRecord::parameterOrder())
    {
        if (! presetSetsParameter (id))
            continue;

        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            continue;

        const float value = record.getParameterValue (id);
        // A non-finite stored value leaves that parameter where it was.
        if (! std::isfinite (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        // Limits the value first, then snaps it to the range's steps, then normalises it, since
        // setValueNotifyingHost takes a 0 to 1 value. With a range of 0 to 100, a stored 150
        // becomes 100 and is sent as 1.
        const float snapped = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
        parameter->setValueNotifyingHost (range.convertTo0to1 (snapped));
    }
}

int PresetManager::findPreset (const juce::String& name, bool factory) const
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].isFactory == factory && presets[i].name == name)
            return (int) i;
    return -1;
}

bool PresetManager::loadFactoryPreset (const juce::String& name)
{
    const int index = findPreset (name, true);
    if (index < 0)
        return false;

    currentIndex = index;
    applyPreset (presets[(size_t) index]);
    return true;
}

bool PresetManager::loadUserPreset (const juce::String& name)
{
    const int index = findPreset (name, false);
    if (index < 0)
        return false;

    currentIndex = index;
    applyPreset (presets[(size_t) index]);
    return true;
}

void PresetManager::step (int offset)
{
    const int n = (int) presets.size();
    if (n == 0)
        return;

    // Truncating remainder: from an index far outside the list the result stays outside and nothing happens.
    const auto shifted = offset < 0 ? (juce::int64) currentIndex + n - 1 : (juce::int64) currentIndex + 1;
    // Only the sign of offset counts: a negative offset steps back one, zero or positive steps
    // forward one. Adding n - 1 keeps the remainder non-negative, so with 41 presets, going back
    // from 0 gives 40 and going forward from 40 gives 0.
    const int next = (int) (shifted % n);
    if (next < 0 || next >= n)
        return;

    currentIndex = next;
    applyPreset (presets[(size_t) next]);
}

void PresetManager::loadPreviousPreset()
{
    step (-1);
}

void PresetManager::loadNextPreset()
{
    step (1);
}

} // namespace velmor
