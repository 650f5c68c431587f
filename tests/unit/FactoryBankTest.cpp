/*
 * Checks the bank that createFactoryBank returns: its size, the order of its categories, the
 * values every preset shares, the mode, sync, cabinet and OTA model each category needs, and that
 * every stored setting falls inside its parameter's plain range. Each test builds its own bank, so
 * no state passes between the tests.
 */
#include "presets/FactoryBank.h"
#include "params/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace velmor;

TEST (FactoryBank, FortyOnePresetsInSixCategoriesInOrder)
{
    const auto bank = createFactoryBank();
    ASSERT_EQ (bank.size(), 41u);

    // The counts add up to 41 (13+6+8+4+6+4), so the loop below walks every index once, in bank
    // order.
    const std::pair<const char*, int> categories[] = { { "Filter", 13 }, { "Sample/Hold", 6 }, { "Envelope", 8 }, { "Tempo Sync", 4 }, { "Cabinet", 6 }, { "Smooth Tone", 4 } };
    size_t index = 0;
    // index carries over from one category to the next, so a preset filed under the wrong
    // category, or shifted by one place, fails at its own index.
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
        // containsAnyOf fails on either a carriage return or a line feed, so each description
        // stays on one line.
        EXPECT_FALSE (p.description.containsAnyOf ("\r\n")) << p.name;

        // Already inside the ranges a record may hold.
        auto sanitised = p;
        // If sanitise clamped or rounded any value, the signature text would no longer match the
        // stored preset's.
        sanitised.sanitise();
        EXPECT_EQ (sanitised.signatureText(), p.signatureText()) << p.name;
    }
    // A repeated name collapses in the set, so fewer than 41 entries means two presets share a
    // name.
    EXPECT_EQ (names.size(), 41u);
}

TEST (FactoryBank, EveryPresetShowsWhatItsCategoryPromises)
{
    // What each category is for, as a property of every preset in it: its mode, sync, cabinet and OTA model.
    struct Promise
    {
        const char* category;
        std::set<int> modes;
        bool synced;
        bool rotating;
        bool smoothOta;
    };
    // Tempo Sync accepts mode 0 or 1, and every other category allows exactly one mode.
    const Promise promises[] = {
        { "Filter", { 0 }, false, false, false },
        { "Sample/Hold", { 1 }, false, false, false },
        { "Envelope", { 2 }, false, false, false },
        { "Tempo Sync", { 0, 1 }, true, false, false },
        { "Cabinet", { 0 }, false, true, false },
        { "Smooth Tone", { 0 }, false, false, true },
    };
    for (const auto& p : createFactoryBank())
    {
        SCOPED_TRACE (p.name);
        const auto* promise = std::find_if (std::begin (promises), std::end (promises), [&] (const auto& c)
                                            { return p.category == c.category; });
        // A preset whose category matches no promise stops the test here, before the end iterator
        // is dereferenced.
        ASSERT_NE (promise, std::end (promises));
        EXPECT_TRUE (promise->modes.count ((int) p.getParameterValue ("mode")));
        EXPECT_EQ (p.getParameterValue ("tempoSync") != 0.0f, promise->synced);
        EXPECT_EQ (p.getParameterValue ("cabinet") != 0.0f, promise->rotating);
        // Only otaModel equal to 1 counts as smooth, and any other value must come with smoothOta
        // false.
        EXPECT_EQ (p.getParameterValue ("otaModel") == 1.0f, promise->smoothOta);
    }
}

TEST (FactoryBank, EverySettingLiesInItsParametersRange)
{
    for (const auto& p : createFactoryBank())
    {
        for (const auto& row : params::table)
        {
            SCOPED_TRACE (juce::String (p.name) + " " + row.id);
            const float v = p.getParameterValue (row.id);
            EXPECT_GE (v, params::plainMinimum (row));
            EXPECT_LE (v, params::plainMaximum (row));
            // Kinds other than real must hold whole indices: 2.0 passes and 2.5 fails.
            if (row.kind != params::Kind::real)
                EXPECT_EQ (v, std::floor (v)); // a whole index
        }
    }
}
