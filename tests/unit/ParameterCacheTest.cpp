/*
 * Tests the parameter cache that turns host parameter values into the engine's BlockSettings. A
 * fresh cache's snapshot already holds the host defaults in engine units. update takes a parameter
 * ID and a plain value and clamps, wraps or converts it. Choice IDs are truncated or held to their
 * range, and IDs that match no parameter are ignored.
 */
#include "processor/ParameterCache.h"

#include <gtest/gtest.h>

using namespace velmor;

TEST (ParameterCache, StartsAtTheHostDefaultsInEngineUnits)
{
    const ParameterCache cache;
    const auto s = cache.snapshot();
    EXPECT_FALSE (s.bypass);
    EXPECT_EQ (s.mode, Mode::filter);
    EXPECT_EQ (s.speed, 1.0f);
    EXPECT_EQ (s.range, 500.0f);
    EXPECT_EQ (s.resonance, 0.707f);
    EXPECT_EQ (s.depth, 2.0f);
    EXPECT_EQ (s.sensitivity, 6.0f);
    EXPECT_EQ (s.attack, 1.5f);
    // Mix and output are percentages on the host side, each defaulting to 50, and they arrive here
    // as 0.5 and 1.0.
    EXPECT_EQ (s.mix, 0.5f);
    EXPECT_EQ (s.tempoSync, 0);
    EXPECT_EQ (s.filterType, Response::lowpass);
    EXPECT_EQ (s.lfoWaveform, Waveform::triangle);
    EXPECT_EQ (s.quality, Quality::standard);
    EXPECT_EQ (s.cabinet, Cabinet::direct);
    EXPECT_FALSE (s.cabinet2mic);
    EXPECT_EQ (s.cabinetRate, 6.8f);
    EXPECT_EQ (s.cabinetMicSpacing, 180.0f);
    EXPECT_EQ (s.cabinetMicAngle, 0.0f);
    EXPECT_EQ (s.otaModel, OtaModel::authentic);
    EXPECT_EQ (s.outputGain, 1.0f);
}

TEST (ParameterCache, ClampsAndConvertsPlainValuesIntoEngineUnits)
{
    struct Case
    {
        const char* id;
        float in;
        // A member pointer lets one table check any float field of the snapshot.
        float BlockSettings::*field;
        float expected;
    };
    // The output rows fit a gain of (percent / 50) squared after the input is clamped to 100: 25
    // gives 0.5 squared, which is 0.25, and both 100 and 150 give 2 squared, which is 4. The angle
    // rows wrap into 0 up to 360, so -90 becomes 270 and 725 becomes 725 - 720 = 5. Every other
    // row is clamped to its range.
    const Case cases[] = {
        { "speed", 0.0f, &BlockSettings::speed, 0.05f },
        { "speed", 99.0f, &BlockSettings::speed, 15.0f },
        { "range", 10.0f, &BlockSettings::range, 80.0f },
        { "range", 4000.0f, &BlockSettings::range, 3000.0f },
        { "resonance", 11.0f, &BlockSettings::resonance, 10.0f },
        { "depth", 0.1f, &BlockSettings::depth, 0.5f },
        { "sensitivity", 13.0f, &BlockSettings::sensitivity, 12.0f },
        { "attack", 0.0f, &BlockSettings::attack, 0.5f },
        { "mix", 100.0f, &BlockSettings::mix, 1.0f },
        { "mix", 50.0f, &BlockSettings::mix, 0.5f },
        { "mix", -3.0f, &BlockSettings::mix, 0.0f },
        { "cabinetRate", 20.0f, &BlockSettings::cabinetRate, 10.0f },
        { "cabinetMicSpacing", 200.0f, &BlockSettings::cabinetMicSpacing, 180.0f },
        { "cabinetMicAngle", 360.0f, &BlockSettings::cabinetMicAngle, 0.0f },
        { "cabinetMicAngle", -90.0f, &BlockSettings::cabinetMicAngle, 270.0f },
        { "cabinetMicAngle", 725.0f, &BlockSettings::cabinetMicAngle, 5.0f },
        { "output", 0.0f, &BlockSettings::outputGain, 0.0f },
        { "output", 25.0f, &BlockSettings::outputGain, 0.25f },
        { "output", 50.0f, &BlockSettings::outputGain, 1.0f },
        { "output", 100.0f, &BlockSettings::outputGain, 4.0f },
        { "output", 150.0f, &BlockSettings::outputGain, 4.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh cache per case keeps one row's update from showing up in the next row's
        // snapshot.
        ParameterCache cache;
        cache.update (c.id, c.in);
        EXPECT_FLOAT_EQ (cache.snapshot().*(c.field), c.expected) << c.id << " <- " << c.in;
    }
}

TEST (ParameterCache, ModeSyncAndFilterTypeAreOnlyTruncatedTheOtherChoicesAreHeldToTheirRange)
{
    ParameterCache cache;
    cache.update ("lfoWaveform", 7.9f);
    cache.update ("quality", -2.0f);
    cache.update ("cabinet", 2.7f);
    cache.update ("otaModel", 5.0f);
    // 1.9 lands on Sample/Hold (index 1), so mode is truncated, not rounded. 0.6 turns bypass on
    // while 0.5 leaves cabinet2mic off, so a switch needs more than one half.
    cache.update ("mode", 1.9f);
    cache.update ("tempoSync", 6.2f);
    cache.update ("filterType", 4.99f);
    cache.update ("bypass", 0.6f);
    cache.update ("cabinet2mic", 0.5f);

    auto s = cache.snapshot();
    EXPECT_EQ (s.lfoWaveform, Waveform::random);
    EXPECT_EQ (s.quality, Quality::off);
    EXPECT_EQ (s.cabinet, Cabinet::full);
    EXPECT_EQ (s.otaModel, OtaModel::smooth);
    EXPECT_EQ (s.mode, Mode::sampleHold);
    EXPECT_EQ (s.tempoSync, 6);
    EXPECT_EQ (s.filterType, Response::peak);
    EXPECT_TRUE (s.bypass);
    EXPECT_FALSE (s.cabinet2mic);

    // Past their last choice these three reach the engine as they are.
    cache.update ("mode", 5.0f);
    cache.update ("tempoSync", -1.5f);
    cache.update ("filterType", 9.0f);
    s = cache.snapshot();
    // The cast is needed because 5 names no Mode choice.
    EXPECT_EQ (static_cast<int> (s.mode), 5);
    EXPECT_EQ (s.tempoSync, -1);
    EXPECT_EQ (static_cast<int> (s.filterType), 9);
}

TEST (ParameterCache, UnknownIdChangesNothing)
{
    ParameterCache cache;
    cache.update ("notAParameter", 3.0f);
    // IDs match case-sensitively, so "Range" does not reach range.
    cache.update ("Range", 1000.0f);
    EXPECT_EQ (cache.snapshot().range, 500.0f);
    EXPECT_EQ (cache.snapshot().mode, Mode::filter);
}
