#include "processor/ParameterCache.h"
#include "processor/ParameterIDs.h"

#include <gtest/gtest.h>

using namespace velmor;

TEST (ParameterCache, ConstructionValuesAreTheDefaults)
{
    const ParameterCache cache;
    const auto s = cache.snapshot();
    EXPECT_FALSE (s.bypass);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.speed, 1.0f);
    EXPECT_EQ (s.range, 500.0f);
    EXPECT_EQ (s.resonance, 0.707f);
    EXPECT_EQ (s.depth, 2.0f);
    EXPECT_EQ (s.sensitivity, 6.0f);
    EXPECT_EQ (s.attack, 1.5f);
    EXPECT_EQ (s.mix, 0.5f);
    EXPECT_EQ (s.quality, 2);
    EXPECT_EQ (s.cabinetRate, 6.8f);
    EXPECT_EQ (s.cabinetMicSpacing, 180.0f);
    EXPECT_EQ (s.outputGain, 1.0f);
}

TEST (ParameterCache, ConversionsFollowTheTable)
{
    struct Case { const char* id; float in; float expected; };
    const Case cases[] = {
        { ids::speed, 0.0f, 0.05f },        { ids::speed, 99.0f, 15.0f },
        { ids::range, 10.0f, 80.0f },       { ids::range, 4000.0f, 3000.0f },
        { ids::resonance, 11.0f, 10.0f },   { ids::depth, 0.1f, 0.5f },
        { ids::sensitivity, 13.0f, 12.0f }, { ids::attack, 0.0f, 0.5f },
        { ids::mix, 100.0f, 1.0f },         { ids::mix, 50.0f, 0.5f },  { ids::mix, -3.0f, 0.0f },
        { ids::cabinetRate, 20.0f, 10.0f }, { ids::cabinetMicSpacing, 200.0f, 180.0f },
        { ids::cabinetMicAngle, 360.0f, 0.0f }, { ids::cabinetMicAngle, -90.0f, 270.0f },
        { ids::cabinetMicAngle, 725.0f, 5.0f },
        { ids::output, 0.0f, 0.0f },        { ids::output, 50.0f, 1.0f },  { ids::output, 100.0f, 4.0f },
        { ids::output, 150.0f, 4.0f },
    };

    for (const auto& c : cases)
    {
        ParameterCache cache;
        cache.update (c.id, c.in);
        const auto s = cache.snapshot();
        const float got = std::string (c.id) == ids::speed ? s.speed
                        : std::string (c.id) == ids::range ? s.range
                        : std::string (c.id) == ids::resonance ? s.resonance
                        : std::string (c.id) == ids::depth ? s.depth
                        : std::string (c.id) == ids::sensitivity ? s.sensitivity
                        : std::string (c.id) == ids::attack ? s.attack
                        : std::string (c.id) == ids::mix ? s.mix
                        : std::string (c.id) == ids::cabinetRate ? s.cabinetRate
                        : std::string (c.id) == ids::cabinetMicSpacing ? s.cabinetMicSpacing
                        : std::string (c.id) == ids::cabinetMicAngle ? s.cabinetMicAngle
                        : s.outputGain;
        EXPECT_FLOAT_EQ (got, c.expected) << c.id << " <- " << c.in;
    }
}

TEST (ParameterCache, IndicesTruncateAndClampWhereTheTableSays)
{
    ParameterCache cache;
    cache.update (ids::lfoWaveform, 7.9f);
    cache.update (ids::quality, -2.0f);
    cache.update (ids::cabinet, 2.7f);
    cache.update (ids::otaModel, 5.0f);
    cache.update (ids::mode, 1.9f);
    cache.update (ids::tempoSync, 6.2f);
    cache.update (ids::filterType, 4.99f);
    cache.update (ids::bypass, 0.6f);
    cache.update (ids::cabinet2mic, 0.5f);

    const auto s = cache.snapshot();
    EXPECT_EQ (s.lfoWaveform, 4);
    EXPECT_EQ (s.quality, 0);
    EXPECT_EQ (s.cabinet, 2);
    EXPECT_EQ (s.otaModel, 1);
    EXPECT_EQ (s.mode, 1);
    EXPECT_EQ (s.tempoSync, 6);
    EXPECT_EQ (s.filterType, 4);
    EXPECT_TRUE (s.bypass);
    EXPECT_FALSE (s.cabinet2mic);
}

TEST (ParameterCache, UnknownIdChangesNothing)
{
    ParameterCache cache;
    cache.update ("notAParameter", 3.0f);
    cache.update ("Range", 1000.0f);
    EXPECT_EQ (cache.snapshot().range, 500.0f);
    EXPECT_EQ (cache.snapshot().mode, 0);
}
