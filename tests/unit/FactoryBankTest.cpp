#include "presets/FactoryBank.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmor;

TEST (FactoryBank, FortyOnePresetsInSixCategoriesInOrder)
{
    const auto bank = createFactoryBank();
    ASSERT_EQ (bank.size(), 41u);

    const std::pair<const char*, int> categories[] = { { "Filter", 13 }, { "Sample/Hold", 6 }, { "Envelope", 8 }, { "Tempo Sync", 4 }, { "Cabinet", 6 }, { "Smooth Tone", 4 } };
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
        EXPECT_EQ (p.getParameterValue ("bypass"), 0.0f);
        EXPECT_EQ (p.getParameterValue ("quality"), 2.0f);
        EXPECT_EQ (p.getParameterValue ("cabinetMicSpacing"), 180.0f);
        EXPECT_EQ (p.getParameterValue ("cabinetMicAngle"), 0.0f);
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
    // Indices and switches are held as numbers too, as a preset file reads them.
    struct Row
    {
        int index;
        const char* name;
        float mode, speed, range, resonance, mix, tempoSync, filterType,
            depth, sensitivity, attack, output, lfo, cabinet, twoMic, rate, ota;
    };
    const Row rows[] = {
        { 0, "Classic Auto-Wah", 0, 2, 800, 3, 80, 0, 0, 2, 6, 1.5f, 50, 0, 0, 0, 6.8f, 0 },
        { 8, "Sawtooth Wobble", 0, 2, 600, 3, 85, 0, 1, 2.5f, 6, 1.5f, 52, 3, 0, 0, 6.8f, 0 },
        { 12, "Sub Sweep", 0, 0.6f, 150, 3, 70, 0, 0, 1.5f, 6, 1.5f, 60, 0, 0, 0, 6.8f, 0 },
        { 17, "Droid Chatter", 1, 12, 1200, 6, 80, 0, 1, 3, 6, 1.5f, 48, 0, 0, 0, 6.8f, 0 },
        { 19, "Envelope Classic", 2, 1, 600, 3, 85, 0, 0, 2.5f, 6, 1.5f, 50, 0, 0, 0, 6.8f, 0 },
        { 20, "Funky Bass Env", 2, 1, 250, 3.5f, 85, 0, 0, 3, 8, 0.8f, 55, 0, 0, 0, 6.8f, 0 },
        { 23, "Soft Touch", 2, 1, 700, 2, 70, 0, 0, 1.5f, 3, 15, 52, 0, 0, 0, 6.8f, 0 },
        { 30, "16th Note Stutter", 1, 4, 1000, 5, 80, 7, 1, 2, 6, 1.5f, 48, 0, 0, 0, 6.8f, 0 },
        { 31, "Slow Rotor Chorale", 0, 0.5f, 600, 2, 85, 0, 0, 2, 6, 1.5f, 48, 0, 1, 0, 0.8f, 0 },
        { 32, "Fast Rotor Tremolo", 0, 1, 700, 2.5f, 85, 0, 0, 2, 6, 1.5f, 48, 0, 2, 0, 6.8f, 0 },
        { 34, "Stereo Funk", 0, 3, 700, 4, 85, 0, 0, 2, 6, 1.5f, 48, 0, 2, 1, 6.8f, 0 },
        { 35, "Cathedral Sweep", 0, 0.2f, 400, 3.5f, 85, 0, 0, 3, 6, 1.5f, 50, 1, 1, 0, 0.8f, 0 },
        { 40, "Warm Synth Filter", 0, 1, 1000, 4, 70, 0, 4, 2, 6, 1.5f, 45, 0, 0, 0, 6.8f, 1 },
    };

    const auto bank = createFactoryBank();
    for (const auto& row : rows)
    {
        const auto& p = bank[(size_t) row.index];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p.name, row.name);
        EXPECT_EQ (p.getParameterValue ("mode"), row.mode);
        EXPECT_EQ (p.getParameterValue ("speed"), row.speed);
        EXPECT_EQ (p.getParameterValue ("range"), row.range);
        EXPECT_EQ (p.getParameterValue ("resonance"), row.resonance);
        EXPECT_EQ (p.getParameterValue ("mix"), row.mix);
        EXPECT_EQ (p.getParameterValue ("tempoSync"), row.tempoSync);
        EXPECT_EQ (p.getParameterValue ("filterType"), row.filterType);
        EXPECT_EQ (p.getParameterValue ("depth"), row.depth);
        EXPECT_EQ (p.getParameterValue ("sensitivity"), row.sensitivity);
        EXPECT_EQ (p.getParameterValue ("attack"), row.attack);
        EXPECT_EQ (p.getParameterValue ("output"), row.output);
        EXPECT_EQ (p.getParameterValue ("lfoWaveform"), row.lfo);
        EXPECT_EQ (p.getParameterValue ("cabinet"), row.cabinet);
        EXPECT_EQ (p.getParameterValue ("cabinet2mic"), row.twoMic);
        EXPECT_EQ (p.getParameterValue ("cabinetRate"), row.rate);
        EXPECT_EQ (p.getParameterValue ("otaModel"), row.ota);
    }
}
