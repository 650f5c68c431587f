/*
 * Tests PresetManager over a real processor's parameters, with user presets stored in a temporary
 * folder. Its combined list puts the 41 factory presets first and the user presets after them. The
 * current index may point outside the list, in which case the name reads Default. Loads and steps
 * apply a preset's values except quality and bypass, steps wrap over the whole list, and save,
 * delete, rename and reset rewrite the user file. reopen builds a second manager over the same
 * folder to see what reached disk. Table-driven tests build a fresh Presets per case so one case's
 * saves cannot leak into the next.
 */
#include "TempFolder.h"

#include "presets/PresetManager.h"
#include "processor/VelmorZUV1Processor.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace velmor;
using velmor::test::TempFolder;

namespace
{
/** A processor for its parameters, and a preset manager over them that stores into a temp folder. */
struct Presets
{
    TempFolder temp;
    VelmorZUV1Processor processor;
    // manager is declared after temp and processor, so both exist when it is made. A unique_ptr
    // lets reopen hand out further managers of the same type.
    std::unique_ptr<PresetManager> manager = std::make_unique<PresetManager> (processor.getValueTreeState(), temp.presets());

    float value (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    void set (const char* id, float plain)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** A second instance reading the same folder, as the next processor would. */
    std::unique_ptr<PresetManager> reopen()
    {
        // The new manager reads the folder afresh over the same parameters, so it shows what the
        // first one wrote to disk.
        return std::make_unique<PresetManager> (processor.getValueTreeState(), temp.presets());
    }
};
}

TEST (PresetManager, FreshInstanceListsTheFactoryBankAndStartsAtTheFirst)
{
    Presets p;
    // The factory bank is 41 presets at indices 0 to 40, and user presets follow from 41.
    EXPECT_EQ (p.manager->getPresets().size(), 41u);
    EXPECT_EQ (p.manager->getFactoryPresets().size(), 41u);
    EXPECT_TRUE (p.manager->getUserPresetNames().isEmpty());
    EXPECT_EQ (p.manager->getCurrentIndex(), 0);
    EXPECT_EQ (p.manager->getCurrentPresetName(), "Classic Auto-Wah");
    EXPECT_FALSE (p.temp.presets().exists()); // reading never writes

    // With no user presets, 41 is already one past the end, so all three indices are outside the
    // list and report Default.
    for (int outside : { -1, 41, 1000 })
    {
        p.manager->setCurrentIndex (outside);
        EXPECT_EQ (p.manager->getCurrentPresetName(), "Default");
    }
}

TEST (PresetManager, ApplySetsTheSoundWithSnappingAndKeepsQualityAndBypass)
{
    Presets p;
    p.set ("bypass", 1.0f);
    p.set ("quality", 0.0f);
    p.set ("cabinetMicAngle", 200.0f);
    // Bypass, quality and the mic angle were set first so the load can be seen to change the angle
    // but neither of the other two.
    ASSERT_TRUE (p.manager->loadFactoryPreset ("Sawtooth Wobble"));
    EXPECT_EQ (p.manager->getCurrentIndex(), 8);
    EXPECT_EQ (p.value ("lfoWaveform"), 3.0f);
    EXPECT_EQ (p.value ("filterType"), 1.0f);
    EXPECT_NEAR (p.value ("mix"), 85.0f, 1e-4);
    EXPECT_EQ (p.value ("cabinetMicAngle"), 0.0f);
    EXPECT_NEAR (p.value ("range"), 600.0f, 0.01f);
    EXPECT_NEAR (p.value ("depth"), 2.5f, 1e-4);
    EXPECT_EQ (p.value ("bypass"), 1.0f) << "a load never switches the effect on or off";
    EXPECT_EQ (p.value ("quality"), 0.0f) << "oversampling is the session's";

    // The processor's cache follows through its listener.
    EXPECT_NEAR (p.processor.getParameterCache().snapshot().mix, 0.85f, 1e-5);

    // Record values beyond the parameters snap to them: mix on its 0.1 grid.
    PresetRecord r;
    // Quality 5 lies past its range but is never applied. Mix 33.33 snaps to the 0.1 step as 33.3.
    // Bypass 0 is ignored, as on any load.
    r.setParameterValue ("quality", 5.0f);
    r.setParameterValue ("mix", 33.33f);
    r.setParameterValue ("bypass", 0.0f);
    p.manager->applyPreset (r);
    EXPECT_NEAR (p.value ("mix"), 33.3f, 1e-4);
    EXPECT_EQ (p.value ("quality"), 0.0f);
    EXPECT_EQ (p.value ("bypass"), 1.0f);
    EXPECT_EQ (p.manager->getCurrentIndex(), 8); // applying alone does not select

    int setByPresets = 0;
    for (const auto* id : PresetRecord::parameterOrder())
        setByPresets += PresetManager::presetSetsParameter (id) ? 1 : 0;
    // Eighteen is the twenty host parameters less quality and bypass.
    EXPECT_EQ (setByPresets, 18);
}

// Quality and bypass stay with the session on every kind of load, while the user's record and
// file still carry the values they were saved with.
TEST (PresetManager, EveryLoadKeepsQualityAndBypassThatRecordsStillStore)
{
    Presets p;
    p.set ("quality", 3.0f);
    p.set ("bypass", 1.0f);
    p.set ("range", 1900.0f);
    ASSERT_TRUE (p.manager->saveUserPreset ("Bypassed High", "User", ""));
    // The new user preset is last in the combined list, after the 41 factory ones.
    const auto* saved = &p.manager->getPresets().back();
    EXPECT_EQ (saved->getParameterValue ("quality"), 3.0f);
    EXPECT_EQ (saved->getParameterValue ("bypass"), 1.0f);

    const auto reread = p.reopen();
    ASSERT_EQ (reread->getUserPresetNames(), juce::StringArray ("Bypassed High"));
    EXPECT_EQ (reread->getPresets().back().getParameterValue ("quality"), 3.0f) << "the file keeps both fields";
    EXPECT_EQ (reread->getPresets().back().getParameterValue ("bypass"), 1.0f);

    // Index 40 is the last factory preset and 41 is the only user preset, so next from 41 and
    // previous from 0 both wrap.
    const std::function<void()> loads[] = {
        [&]
        { p.manager->loadUserPreset ("Bypassed High"); },
        [&]
        { p.manager->loadFactoryPreset ("Funk Wah"); },
        [&]
        { p.manager->setCurrentIndex (40); p.manager->loadNextPreset(); }, // to the user preset
        [&]
        { p.manager->setCurrentIndex (41); p.manager->loadNextPreset(); }, // wraps to the first factory preset
        [&]
        { p.manager->setCurrentIndex (0); p.manager->loadPreviousPreset(); },
    };
    for (size_t i = 0; i < std::size (loads); ++i)
    {
        p.set ("quality", 1.0f);
        p.set ("bypass", 0.0f);
        // Range 123 is below every preset reached here (the user one at 1900, Funk Wah at 700, the
        // first factory preset at 800), so a range above 150 shows each load applied its sound.
        p.set ("range", 123.0f);
        loads[i]();
        EXPECT_EQ (p.value ("quality"), 1.0f) << "load " << i;
        EXPECT_EQ (p.value ("bypass"), 0.0f) << "load " << i;
        EXPECT_GT (p.value ("range"), 150.0f) << "load " << i << " set the sound";
    }
}

TEST (PresetManager, CapturedValuesRoundTripThroughApply)
{
    Presets p;
    p.manager->loadFactoryPreset ("Stereo Funk");
    PresetRecord captured;
    captured.name = "x";
    p.manager->captureCurrentValues (captured);
    EXPECT_EQ (captured.name, "x");
    // Capturing fills the values but leaves the record's name, and the values match the stored
    // signature of Stereo Funk at index 34.
    EXPECT_EQ (captured.signatureText(), p.manager->getPresets()[34].signatureText());
}

TEST (PresetManager, LoadByNameRespectsTheKind)
{
    Presets p;
    p.set ("range", 2000.0f);
    ASSERT_TRUE (p.manager->saveUserPreset ("Funk Wah", "User", ""));
    EXPECT_EQ (p.manager->getCurrentIndex(), 41);

    p.manager->setCurrentIndex (5);
    // Bass Filter exists only as a factory preset, so a user load fails and the index stays at 5.
    EXPECT_FALSE (p.manager->loadUserPreset ("Bass Filter")); // factory only
    EXPECT_EQ (p.manager->getCurrentIndex(), 5);
    EXPECT_FALSE (p.manager->loadFactoryPreset ("No Such Preset"));
    EXPECT_FALSE (p.manager->loadFactoryPreset ("funk wah")); // exact case

    ASSERT_TRUE (p.manager->loadFactoryPreset ("Funk Wah"));
    // Both presets named Funk Wah stay reachable, and the kind chooses between index 3 with range
    // 700 and index 41 with range 2000.
    EXPECT_EQ (p.manager->getCurrentIndex(), 3);
    EXPECT_NEAR (p.value ("range"), 700.0f, 0.01f);
    ASSERT_TRUE (p.manager->loadUserPreset ("Funk Wah"));
    EXPECT_EQ (p.manager->getCurrentIndex(), 41);
    EXPECT_NEAR (p.value ("range"), 2000.0f, 0.01f);

    // Moving a knob keeps the preset current.
    p.set ("range", 300.0f);
    EXPECT_EQ (p.manager->getCurrentPresetName(), "Funk Wah");
}

TEST (PresetManager, StepsWrapOverTheCombinedList)
{
    struct Case
    {
        int users;
        int from;
        bool next;
        int expected;
    };
    // With no user presets the list runs from 0 to 40, so next from 40 wraps to 0 and previous
    // from 0 goes to 40. Two users extend the list to 42. An index of -1 counts as no preset and
    // next starts at 0, but -5 is left as it is.
    const Case cases[] = {
        { 0, 40, true, 0 }, { 0, 0, false, 40 }, { 0, 7, true, 8 }, { 2, 0, false, 42 }, { 2, 40, true, 41 }, { 2, 42, true, 0 }, { 2, 41, false, 40 }, { 0, -1, true, 0 }, // no current preset: next starts at the first
        { 0, -5, true, -5 }, // far outside: nothing happens
    };

    for (const auto& c : cases)
    {
        Presets p;
        for (int u = 0; u < c.users; ++u)
            p.manager->saveUserPreset ("User " + juce::String (u), "User", "");
        p.manager->setCurrentIndex (c.from);

        if (c.next)
            p.manager->loadNextPreset();
        else
            p.manager->loadPreviousPreset();

        EXPECT_EQ (p.manager->getCurrentIndex(), c.expected) << c.users << " users, from " << c.from;
    }

    Presets p;
    p.manager->setCurrentIndex (40);
    p.set ("bypass", 1.0f);
    p.manager->loadNextPreset();
    EXPECT_EQ (p.manager->getCurrentPresetName(), "Classic Auto-Wah");
    // Range 800 is the first factory preset's value, which shows the step applied it while bypass
    // stayed on.
    EXPECT_NEAR (p.value ("range"), 800.0f, 0.01f);
    EXPECT_EQ (p.value ("bypass"), 1.0f); // stepping keeps the session's bypass
}

TEST (PresetManager, SaveAddsBesideFactoryThenOverwritesInPlace)
{
    Presets p;
    p.set ("range", 1111.0f);
    // Saving under a factory name adds a user preset at 41 instead of replacing the factory one at
    // 3.
    ASSERT_TRUE (p.manager->saveUserPreset ("Funk Wah", "User", ""));
    p.manager->saveUserPreset ("Second", "User", "");
    ASSERT_EQ (p.manager->getPresets().size(), 43u);
    EXPECT_EQ (p.manager->getCurrentIndex(), 42);

    p.set ("range", 2222.0f);
    ASSERT_TRUE (p.manager->saveUserPreset ("Funk Wah", "User", "again"));
    ASSERT_EQ (p.manager->getPresets().size(), 43u);
    // A second save under the same name overwrites that user preset in place and selects it, so
    // the list stays at 43 entries.
    EXPECT_EQ (p.manager->getCurrentIndex(), 41);
    const auto& saved = p.manager->getPresets()[41];
    EXPECT_EQ (saved.getParameterValue ("range"), 2222.0f);
    EXPECT_EQ (saved.author, "User");
    EXPECT_EQ (saved.description, "again");
    EXPECT_FALSE (saved.isFactory);
    EXPECT_EQ (p.manager->getPresets()[3].getParameterValue ("range"), 700.0f); // the factory one is untouched

    // Blank names are not stored.
    EXPECT_FALSE (p.manager->saveUserPreset ("   ", "User", ""));
    EXPECT_EQ (p.manager->getPresets().size(), 43u);

    auto again = p.reopen();
    // The file keeps user presets in the order they were first saved.
    EXPECT_EQ (again->getUserPresetNames(), juce::StringArray ({ "Funk Wah", "Second" }));
    EXPECT_EQ (again->getPresets()[41].signature(), saved.signature());
}

TEST (PresetManager, DeleteKeepsTheCurrentPresetWherePossible)
{
    struct Case
    {
        int users;
        int current;
        const char* deleted;
        int expectedIndex;
        const char* expectedName;
        size_t removed;
    };
    // Deleting a preset before the current one moves the index down one. Deleting the current one
    // leaves the index on the next preset, or on the one before if it was last. With no user
    // preset left, the index falls to 40.
    const Case cases[] = {
        { 1, 41, "U0", 40, "Warm Synth Filter", 1 }, // the only one, current: last factory preset
        { 3, 43, "U0", 42, "U2", 1 }, // before the current one
        { 3, 42, "U1", 42, "U2", 1 }, // the current one: the following takes its place
        { 3, 43, "U2", 42, "U1", 1 }, // the current and last one
        { 3, 41, "U2", 41, "U0", 1 }, // after the current one
        { 3, 5, "nope", 5, "Underwater", 0 }, // unknown name: nothing
        { 3, 5, "Underwater", 5, "Underwater", 0 }, // factory presets cannot be deleted
    };

    for (const auto& c : cases)
    {
        Presets p;
        for (int u = 0; u < c.users; ++u)
            p.manager->saveUserPreset ("U" + juce::String (u), "User", "");
        p.manager->setCurrentIndex (c.current);
        p.manager->deleteUserPreset (c.deleted);
        EXPECT_EQ (p.manager->getCurrentIndex(), c.expectedIndex) << c.deleted;
        EXPECT_EQ (p.manager->getCurrentPresetName(), c.expectedName) << c.deleted;
        EXPECT_EQ (p.manager->getPresets().size(), 41u + (size_t) c.users - c.removed);
        // A reopened manager sees the same count, so each delete or refusal reached the file.
        EXPECT_EQ (p.reopen()->getPresets().size(), p.manager->getPresets().size());
    }
}

TEST (PresetManager, RenameTrimsAndRefusesCollisions)
{
    Presets p;
    p.manager->saveUserPreset ("Mine", "User", "");
    p.manager->saveUserPreset ("Other", "User", "");
    p.manager->setCurrentIndex (41);
    const auto signature = p.manager->getPresets()[41].signature();

    struct Case
    {
        const char* from;
        const char* to;
        bool changes;
        const char* result;
    };
    // Each failed rename leaves preset 41 named Mine. Names are trimmed before checking, so "
    // Funk Wah  " clashes with a factory preset and "  Fresh Name " is stored as Fresh Name.
    const Case cases[] = {
        { "Mine", "", false, "Mine" },
        { "", "New", false, "Mine" },
        { "Mine", "   ", false, "Mine" },
        { "Mine", "Mine", false, "Mine" },
        { "Mine", "  Funk Wah  ", false, "Mine" }, // a factory name, after trimming
        { "Mine", "Other", false, "Mine" },
        { "Bass Filter", "Renamed", false, "Mine" }, // factory presets keep their names
        { "Mine", "  Fresh Name ", true, "Fresh Name" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.manager->renameUserPreset (c.from, c.to), c.changes) << c.from << " -> " << c.to;
        EXPECT_EQ (p.manager->getPresets()[41].name, c.result);
    }

    EXPECT_EQ (p.manager->getPresets()[21].name, "Vocal Talk Box");
    EXPECT_EQ (p.manager->getCurrentIndex(), 41);
    EXPECT_EQ (p.manager->getCurrentPresetName(), "Fresh Name");
    // The signature depends on the values and not on the name, so a rename keeps it.
    EXPECT_EQ (p.manager->getPresets()[41].signature(), signature);
    // The renamed preset keeps its place ahead of Other in the file.
    EXPECT_EQ (p.reopen()->getUserPresetNames(), juce::StringArray ({ "Fresh Name", "Other" }));
}

TEST (PresetManager, ResetKeepsFactoryPresetsAndSelectsTheFirst)
{
    Presets p;
    p.manager->loadFactoryPreset ("Robot Voice");
    const auto range = p.value ("range");
    p.manager->saveUserPreset ("A", "User", "");
    p.manager->saveUserPreset ("B", "User", "");
    ASSERT_TRUE (p.manager->resetUserPresets());
    EXPECT_EQ (p.manager->getPresets().size(), 41u);
    EXPECT_EQ (p.manager->getCurrentIndex(), 0);
    // Reset selects index 0 without applying it, so range keeps Robot Voice's value.
    EXPECT_EQ (p.value ("range"), range); // not applied

    const auto xml = juce::parseXML (p.temp.presetFile());
    ASSERT_NE (xml, nullptr);
    // The user file is rewritten with an empty UserPresets root at schema version 3 rather than
    // removed.
    EXPECT_EQ (xml->getTagName(), "UserPresets");
    EXPECT_EQ (xml->getStringAttribute ("schemaVersion"), "3");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}
