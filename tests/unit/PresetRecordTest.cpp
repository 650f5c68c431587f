#include "presets/PresetRecord.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;

TEST (PresetRecord, DefaultsAndValueTreeOrder)
{
    const PresetRecord r;
    EXPECT_EQ (r.mix, 100.0f);
    EXPECT_EQ (r.quality, 2);
    EXPECT_TRUE (r.isFactory);

    const auto tree = r.toValueTree();
    EXPECT_EQ (tree.getType().toString(), "Preset");
    const char* expected[] = { "name", "category", "description", "mode", "speed", "range", "resonance", "mix",
                               "tempoSync", "filterType", "bypass", "depth", "sensitivity", "attack", "output",
                               "quality", "lfoWaveform", "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing",
                               "cabinetMicAngle", "otaModel", "isFactory", "author" };
    ASSERT_EQ (tree.getNumProperties(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i]) << i;

    EXPECT_TRUE (tree.getProperty ("mode").isInt());
    EXPECT_TRUE (tree.getProperty ("speed").isDouble());
    EXPECT_TRUE (tree.getProperty ("bypass").isBool());
    EXPECT_TRUE (tree.getProperty ("name").isString());
}

TEST (PresetRecord, EmptyElementReadsAsUntitledUserRecordWithRecordDefaults)
{
    const auto r = PresetRecord::fromValueTree (juce::ValueTree ("Preset"));
    const PresetRecord defaults;
    EXPECT_EQ (r.name, "Untitled");
    EXPECT_EQ (r.category, "User");
    EXPECT_EQ (r.description, "");
    EXPECT_EQ (r.author, "");
    EXPECT_FALSE (r.isFactory);
    EXPECT_EQ (r.mix, 100.0f);
    EXPECT_EQ (r.signatureText(), defaults.signatureText());
}

TEST (PresetRecord, ReadingClampsAndWrapsTheSanitiseExample)
{
    juce::ValueTree tree ("Preset");
    tree.setProperty ("speed", 40, nullptr);
    tree.setProperty ("tempoSync", 9, nullptr);
    tree.setProperty ("quality", 7, nullptr);
    tree.setProperty ("cabinetMicAngle", -90, nullptr);
    const auto r = PresetRecord::fromValueTree (tree);
    EXPECT_EQ (r.speed, 15.0f);
    EXPECT_EQ (r.tempoSync, 7);
    EXPECT_EQ (r.quality, 5);
    EXPECT_EQ (r.cabinetMicAngle, 270.0f);
}

TEST (PresetRecord, TextFromAFileIsParsedAndJunkTakesDefaults)
{
    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "range", "1234.5", 1234.5f },
        { "mode", "2", 2.0f },
        { "mode", "1.9", 1.0f },           // ints truncate
        { "bypass", "1", 1.0f },
        { "cabinet2mic", "0", 0.0f },
        { "range", "nan", 500.0f },        // not a number: the default
        { "speed", "inf", 15.0f },         // clamps
        { "resonance", "-1e300", 0.5f },
        { "tempoSync", "99999999999999", 7.0f },
        { "filterType", "-99999999999999", 0.0f },
        { "mix", "", 100.0f },
        { "output", "abc", 0.0f },         // text without digits reads as zero, like the framework
        { "cabinetMicAngle", "720.5", 0.5f },
        { "cabinetMicAngle", "-0.00001", 0.0f }, // never 360 itself
        { "cabinetMicAngle", "nan", 0.0f },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Preset");
        tree.setProperty (c.id, c.text, nullptr);
        const auto r = PresetRecord::fromValueTree (tree);
        EXPECT_NEAR (r.getParameterValue (c.id), c.expected, 1e-3) << c.id << " = " << c.text;
        EXPECT_LT (r.cabinetMicAngle, 360.0f);
    }
}

TEST (PresetRecord, ValueTreeRoundTripKeepsEveryField)
{
    PresetRecord r;
    r.name = "Quote \" < & > ' \xc3\xa9";
    r.category = "User";
    r.description = "line";
    r.author = "User";
    r.isFactory = false;
    r.mode = 2; r.speed = 0.37f; r.range = 2345.6f; r.resonance = 9.1f; r.mix = 12.3f; r.tempoSync = 6;
    r.filterType = 3; r.bypass = true; r.depth = 3.3f; r.sensitivity = 11.0f; r.attack = 44.4f; r.output = 99.9f;
    r.quality = 5; r.lfoWaveform = 4; r.cabinet = 2; r.cabinet2mic = true; r.cabinetRate = 0.15f; r.otaModel = 1;
    r.cabinetMicSpacing = 12.5f; r.cabinetMicAngle = 359.9f;

    // Through XML text, as the file stores it.
    const auto xml = r.toValueTree().createXml();
    const auto back = PresetRecord::fromValueTree (juce::ValueTree::fromXml (xml->toString()));
    EXPECT_EQ (back.name, r.name);
    EXPECT_EQ (back.signatureText(), r.signatureText());
    EXPECT_EQ (back.signature(), r.signature());
    EXPECT_FALSE (back.isFactory);
}

TEST (PresetRecord, SignatureIsFnv1aOfTheValueText)
{
    const PresetRecord r;
    const auto text = r.signatureText();
    EXPECT_EQ (text, "0." + juce::String (1.0) + "." + juce::String (500.0) + "." + juce::String ((double) 0.707f) + "."
                         + juce::String (100.0) + ".0.0.0." + juce::String (2.0) + "." + juce::String (6.0) + "."
                         + juce::String (1.5) + "." + juce::String (50.0) + ".2.0.0.0." + juce::String ((double) 6.8f)
                         + "." + juce::String (180.0) + "." + juce::String (0.0) + ".0");

    juce::uint64 hash = 0xcbf29ce484222325ull;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (unsigned char) *p;
        hash *= 0x100000001b3ull;
    }
    EXPECT_EQ (r.signature(), juce::String::toHexString ((juce::int64) hash).toLowerCase());
    EXPECT_FALSE (r.signature().startsWith ("0"));
}

TEST (PresetRecord, SignatureIgnoresTextFieldsButFollowsEveryParameter)
{
    const PresetRecord base;
    auto renamed = base;
    renamed.name = "Other";
    renamed.category = "Elsewhere";
    renamed.description = "changed";
    renamed.author = "Someone";
    renamed.isFactory = false;
    EXPECT_EQ (renamed.signature(), base.signature());

    for (const auto* id : PresetRecord::parameterOrder())
    {
        auto changed = base;
        const float v = base.getParameterValue (id);
        ASSERT_TRUE (changed.setParameterValue (id, v > 0.5f ? 0.0f : 1.0f));
        EXPECT_NE (changed.signatureText(), base.signatureText()) << id;
        EXPECT_NE (changed.signature(), base.signature()) << id;
    }
}
