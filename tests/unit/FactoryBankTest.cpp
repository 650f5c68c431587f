#include "presets/FactoryBank.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmor;

TEST (FactoryBank, FortyOnePresetsInSixCategoriesInOrder)
{
    const auto bank = createFactoryBank();
    ASSERT_EQ (bank.size(), 41u);

    const std::pair<const char*, int> categories[] = { { "Filter", 13 }, { "Sample/Hold", 6 }, { "Envelope", 8 },
                                                       { "Tempo Sync", 4 }, { "Cabinet", 6 }, { "Smooth Tone", 4 } };
    size_t index = 0;
    for (const auto& [category, count] : categories)
        for (int k = 0; k < count; ++k, ++index)
            EXPECT_EQ (bank[index].category, category) << bank[index].name;

    std::set<juce::String> names;
    for (const auto& p : bank)
    {
        names.insert (p.name);
        EXPECT_TRUE (p.isFactory);
        EXPECT_EQ (p.author, "Velmor");
        EXPECT_FALSE (p.bypass);
        EXPECT_EQ (p.quality, 2);
        EXPECT_EQ (p.cabinetMicSpacing, 180.0f);
        EXPECT_EQ (p.cabinetMicAngle, 0.0f);
        EXPECT_TRUE (p.description.isNotEmpty()) << p.name;
        EXPECT_FALSE (p.description.containsAnyOf ("\r\n")) << p.name;

        // Already inside the ranges a record may hold.
        auto sanitised = p;
        sanitised.sanitise();
        EXPECT_EQ (sanitised.signatureText(), p.signatureText()) << p.name;
    }
    EXPECT_EQ (names.size(), 41u);
}

TEST (FactoryBank, SpotChecksEveryColumn)
{
    // index, name, mode, speed, range, resonance, mix, tempoSync, filterType, depth, sensitivity, attack, output,
    // lfoWaveform, cabinet, cabinet2mic, cabinetRate, otaModel
    struct Row { int index; const char* name; int mode; float speed, range, resonance, mix; int tempoSync, filterType;
                 float depth, sensitivity, attack, output; int lfo, cabinet; bool twoMic; float rate; int ota; };
    const Row rows[] = {
        { 0, "Classic Auto-Wah", 0, 2, 800, 3, 80, 0, 0, 2, 6, 1.5f, 50, 0, 0, false, 6.8f, 0 },
        { 8, "Sawtooth Wobble", 0, 2, 600, 3, 85, 0, 1, 2.5f, 6, 1.5f, 52, 3, 0, false, 6.8f, 0 },
        { 12, "Sub Sweep", 0, 0.6f, 150, 3, 70, 0, 0, 1.5f, 6, 1.5f, 60, 0, 0, false, 6.8f, 0 },
        { 17, "Droid Chatter", 1, 12, 1200, 6, 80, 0, 1, 3, 6, 1.5f, 48, 0, 0, false, 6.8f, 0 },
        { 19, "Envelope Classic", 2, 1, 600, 3, 85, 0, 0, 2.5f, 6, 1.5f, 50, 0, 0, false, 6.8f, 0 },
        { 20, "Funky Bass Env", 2, 1, 250, 3.5f, 85, 0, 0, 3, 8, 0.8f, 55, 0, 0, false, 6.8f, 0 },
        { 23, "Soft Touch", 2, 1, 700, 2, 70, 0, 0, 1.5f, 3, 15, 52, 0, 0, false, 6.8f, 0 },
        { 30, "16th Note Stutter", 1, 4, 1000, 5, 80, 7, 1, 2, 6, 1.5f, 48, 0, 0, false, 6.8f, 0 },
        { 31, "Slow Rotor Chorale", 0, 0.5f, 600, 2, 85, 0, 0, 2, 6, 1.5f, 48, 0, 1, false, 0.8f, 0 },
        { 32, "Fast Rotor Tremolo", 0, 1, 700, 2.5f, 85, 0, 0, 2, 6, 1.5f, 48, 0, 2, false, 6.8f, 0 },
        { 34, "Stereo Funk", 0, 3, 700, 4, 85, 0, 0, 2, 6, 1.5f, 48, 0, 2, true, 6.8f, 0 },
        { 35, "Cathedral Sweep", 0, 0.2f, 400, 3.5f, 85, 0, 0, 3, 6, 1.5f, 50, 1, 1, false, 0.8f, 0 },
        { 40, "Warm Synth Filter", 0, 1, 1000, 4, 70, 0, 4, 2, 6, 1.5f, 45, 0, 0, false, 6.8f, 1 },
    };

    const auto bank = createFactoryBank();
    for (const auto& row : rows)
    {
        const auto& p = bank[(size_t) row.index];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p.name, row.name);
        EXPECT_EQ (p.mode, row.mode);
        EXPECT_EQ (p.speed, row.speed);
        EXPECT_EQ (p.range, row.range);
        EXPECT_EQ (p.resonance, row.resonance);
        EXPECT_EQ (p.mix, row.mix);
        EXPECT_EQ (p.tempoSync, row.tempoSync);
        EXPECT_EQ (p.filterType, row.filterType);
        EXPECT_EQ (p.depth, row.depth);
        EXPECT_EQ (p.sensitivity, row.sensitivity);
        EXPECT_EQ (p.attack, row.attack);
        EXPECT_EQ (p.output, row.output);
        EXPECT_EQ (p.lfoWaveform, row.lfo);
        EXPECT_EQ (p.cabinet, row.cabinet);
        EXPECT_EQ (p.cabinet2mic, row.twoMic);
        EXPECT_EQ (p.cabinetRate, row.rate);
        EXPECT_EQ (p.otaModel, row.ota);
    }
}
