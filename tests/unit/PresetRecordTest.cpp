/*
 * Checks how a preset record stores its twenty parameters, writes them to a "Preset" value tree
 * and reads them back, and derives a signature from them. Reading maps missing or junk text to the
 * record defaults. It clamps values to the preset's ranges and wraps the mic angle into [0, 360).
 * The file format fixes the attribute order and value types, and saved sessions depend on the
 * signature, a 64-bit FNV-1a hash of the parameter values joined by dots, so each of these is
 * pinned down exactly.
 */
#include "presets/PresetRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace velmor;

TEST (PresetRecord, DefaultValuesAndAttributeOrderAreThoseOfTheFileFormat)
{
    const PresetRecord r;
    // A preset's mix defaults to fully wet, unlike the host's half; everything else as the host.
    const std::pair<const char*, float> defaults[] = {
        { "mode", 0 },
        { "speed", 1.0f },
        { "range", 500.0f },
        { "resonance", 0.707f },
        { "mix", 100.0f },
        { "tempoSync", 0 },
        { "filterType", 0 },
        { "bypass", 0 },
        { "depth", 2.0f },
        { "sensitivity", 6.0f },
        { "attack", 1.5f },
        { "output", 50.0f },
        { "quality", 2.0f },
        { "lfoWaveform", 0 },
        { "cabinet", 0 },
        { "cabinet2mic", 0 },
        { "cabinetRate", 6.8f },
        { "cabinetMicSpacing", 180.0f },
        { "cabinetMicAngle", 0 },
        { "otaModel", 0 },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_EQ (r.getParameterValue (id), value) << id;
    EXPECT_TRUE (r.isFactory);
    // An unknown id reads as 0 instead of failing.
    EXPECT_EQ (r.getParameterValue ("notAParameter"), 0.0f);

    // Three text fields come first, then the twenty parameters in the format's order, then
    // isFactory and author, for 25 attributes in all.
    const auto tree = r.toValueTree();
    EXPECT_EQ (tree.getType().toString(), "Preset");
    const char* expected[] = { "name", "category", "description", "mode", "speed", "range", "resonance", "mix",
                               "tempoSync", "filterType", "bypass", "depth", "sensitivity", "attack", "output",
                               "quality", "lfoWaveform", "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing",
                               "cabinetMicAngle", "otaModel", "isFactory", "author" };
    ASSERT_EQ (tree.getNumProperties(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i]) << i;

    // Discrete parameters are stored as ints, continuous ones as doubles, bypass as a bool and
    // text fields as strings.
    EXPECT_TRUE (tree.getProperty ("mode").isInt());
    EXPECT_TRUE (tree.getProperty ("speed").isDouble());
    EXPECT_TRUE (tree.getProperty ("bypass").isBool());
    EXPECT_TRUE (tree.getProperty ("name").isString());
}

TEST (PresetRecord, EmptyElementReadsAsUntitledUserRecordWithRecordDefaults)
{
    // A bare element reads as a user preset named "Untitled", unlike a default-constructed record,
    // which is a factory one. Its parameters still equal the defaults, so the two signature texts
    // agree.
    const auto r = PresetRecord::fromValueTree (juce::ValueTree ("Preset"));
    const PresetRecord defaults;
    EXPECT_EQ (r.name, "Untitled");
    EXPECT_EQ (r.category, "User");
    EXPECT_EQ (r.description, "");
    EXPECT_EQ (r.author, "");
    EXPECT_FALSE (r.isFactory);
    EXPECT_EQ (r.getParameterValue ("mix"), 100.0f);
    EXPECT_EQ (r.signatureText(), defaults.signatureText());
}

TEST (PresetRecord, ReadingClampsToPresetRangesWithQualityWiderThanTheHostAndWrapsTheAngle)
{
    juce::ValueTree tree ("Preset");
    tree.setProperty ("speed", 40, nullptr);
    tree.setProperty ("tempoSync", 9, nullptr);
    // Quality 7 clamps to 5, so a preset accepts quality values beyond what the host offers.
    tree.setProperty ("quality", 7, nullptr);
    // The angle wraps rather than clamps: -90 plus one turn is 270.
    tree.setProperty ("cabinetMicAngle", -90, nullptr);
    const auto r = PresetRecord::fromValueTree (tree);
    EXPECT_EQ (r.getParameterValue ("speed"), 15.0f);
    EXPECT_EQ (r.getParameterValue ("tempoSync"), 7.0f);
    EXPECT_EQ (r.getParameterValue ("quality"), 5.0f);
    EXPECT_EQ (r.getParameterValue ("cabinetMicAngle"), 270.0f);
}

TEST (PresetRecord, TextFromAFileIsParsedAndJunkTakesDefaults)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    // Junk text takes the parameter default, so nan on range gives 500. Infinities and huge
    // magnitudes clamp to the range ends. The angle wraps, so 720.5 minus two turns is 0.5.
    const Case cases[] = {
        { "range", "1234.5", 1234.5f },
        { "mode", "2", 2.0f },
        { "mode", "1.9", 1.0f }, // ints truncate
        { "bypass", "1", 1.0f },
        { "cabinet2mic", "0", 0.0f },
        { "range", "nan", 500.0f }, // not a number: the default
        { "speed", "inf", 15.0f }, // clamps
        { "resonance", "-1e300", 0.5f },
        { "tempoSync", "99999999999999", 7.0f },
        { "filterType", "-99999999999999", 0.0f },
        { "mix", "", 100.0f },
        { "output", "abc", 0.0f }, // text without digits reads as zero, like the framework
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
        // Every case also checks the angle, including cases that leave it at 0. Wrapping -0.00001
        // gives 359.99999, which rounds to 360.0f as a float, so that input must read as 0.
        EXPECT_LT (r.getParameterValue ("cabinetMicAngle"), 360.0f);
    }
}

TEST (PresetRecord, ValueTreeRoundTripKeepsEveryField)
{
    PresetRecord r;
    // The name mixes XML-special characters with a two-byte UTF-8 character, so both escaping and
    // encoding must survive the XML text.
    r.name = "Quote \" < & > ' \xc3\xa9";
    r.category = "User";
    r.description = "line";
    r.author = "User";
    r.isFactory = false;
    // Every value differs from its default, and quality 5 is above the host's range.
    // setParameterValue must return true for each id.
    const std::pair<const char*, float> values[] = {
        { "mode", 2.0f },
        { "speed", 0.37f },
        { "range", 2345.6f },
        { "resonance", 9.1f },
        { "mix", 12.3f },
        { "tempoSync", 6.0f },
        { "filterType", 3.0f },
        { "bypass", 1.0f },
        { "depth", 3.3f },
        { "sensitivity", 11.0f },
        { "attack", 44.4f },
        { "output", 99.9f },
        { "quality", 5.0f },
        { "lfoWaveform", 4.0f },
        { "cabinet", 2.0f },
        { "cabinet2mic", 1.0f },
        { "cabinetRate", 0.15f },
        { "otaModel", 1.0f },
        { "cabinetMicSpacing", 12.5f },
        { "cabinetMicAngle", 359.9f },
    };
    for (const auto& [id, value] : values)
        ASSERT_TRUE (r.setParameterValue (id, value)) << id;

    // Through XML text, as the file stores it.
    const auto xml = r.toValueTree().createXml();
    // Each float must come back bit-exact, so the text written for a value has to keep enough
    // digits to restore it.
    const auto back = PresetRecord::fromValueTree (juce::ValueTree::fromXml (xml->toString()));
    EXPECT_EQ (back.name, r.name);
    EXPECT_EQ (back.signatureText(), r.signatureText());
    EXPECT_EQ (back.signature(), r.signature());
    EXPECT_FALSE (back.isFactory);
    for (const auto& [id, value] : values)
        EXPECT_EQ (back.getParameterValue (id), value) << id;
}

TEST (PresetRecord, SignatureIsFnv1aOfTheValueText)
{
    const PresetRecord r;
    const auto text = r.signatureText();
    // The values are joined by dots in file order. Discrete ones print as integers, and continuous
    // ones print as juce::String of the float widened to double, so 0.707f appears with its full
    // double expansion rather than as 0.707.
    EXPECT_EQ (text, "0." + juce::String (1.0) + "." + juce::String (500.0) + "." + juce::String ((double) 0.707f) + "."
                         + juce::String (100.0) + ".0.0.0." + juce::String (2.0) + "." + juce::String (6.0) + "."
                         + juce::String (1.5) + "." + juce::String (50.0) + ".2.0.0.0." + juce::String ((double) 6.8f)
                         + "." + juce::String (180.0) + "." + juce::String (0.0) + ".0");

    // FNV-1a, 64-bit: start from the offset basis, then for each UTF-8 byte XOR it in and multiply
    // by the prime. The product wraps modulo 2^64.
    juce::uint64 hash = 0xcbf29ce484222325ull;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (unsigned char) *p;
        hash *= 0x100000001b3ull;
    }
    // The unsigned hash passes through int64 into toHexString and is then lowercased.
    EXPECT_EQ (r.signature(), juce::String::toHexString ((juce::int64) hash).toLowerCase());
    // Saved sessions find their preset by this value, so it must never change.
    EXPECT_EQ (r.signature(), "d2da9c1f1aa087d6");
    // The fixed value has no leading zero, so the expectation holds whether or not the hex text is
    // padded to 16 digits.
    EXPECT_FALSE (r.signature().startsWith ("0"));
}

TEST (PresetRecord, SignatureIgnoresTextFieldsButFollowsEveryParameter)
{
    const PresetRecord base;
    // Text fields and isFactory stay out of the signature text, so renaming or recategorising a
    // preset keeps its signature.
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
        // A value above 0.5 drops to 0 and any other rises to 1, so speed 1.0 becomes 0 and mode 0
        // becomes 1. The value always changes, so every id in parameterOrder must appear in the
        // text.
        ASSERT_TRUE (changed.setParameterValue (id, v > 0.5f ? 0.0f : 1.0f));
        EXPECT_NE (changed.signatureText(), base.signatureText()) << id;
        EXPECT_NE (changed.signature(), base.signature()) << id;
    }
}
