/*
 * Tests writePluginState and restorePluginState, which carry the parameter values and the preset
 * manager's current preset through a binary XML blob. Saving writes a Parameters root with the
 * preset name, its signature and a schema version, plus one child per parameter. Restoring sets
 * parameters from the children and reselects a preset by name first, then by signature. Blobs
 * hand-built with wrap, paramsXml and rawText show that an unusable blob changes neither the
 * values nor the index, while a faulty child affects only its own parameter.
 */
#include "TempFolder.h"

#include "presets/PresetManager.h"
#include "processor/PluginState.h"
#include "processor/VelmorZUV1Processor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace velmor;
using velmor::test::TempFolder;

namespace
{
/** A processor's parameters with a preset manager that stores into a temp folder. */
struct Instance
{
    // processor is declared before manager, so it is built first and its value tree state exists
    // when the manager is made over it.
    explicit Instance (const TempFolder& temp) : manager (processor.getValueTreeState(), temp.presets()) {}

    VelmorZUV1Processor processor;
    PresetManager manager;

    juce::AudioProcessorValueTreeState& state() { return processor.getValueTreeState(); }
    // The raw parameter value is in plain units, such as 999 for range, not normalised.
    float value (const char* id) { return state().getRawParameterValue (id)->load(); }

    void set (const char* id, float plain)
    {
        auto* p = state().getParameter (id);
        // setValueNotifyingHost takes a normalised value, so the plain one is converted first.
        // Going through the host call also reaches the processor's listeners.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        writePluginState (state(), manager, blob);
        return blob;
    }

    void restore (const juce::MemoryBlock& blob) { restorePluginState (state(), manager, blob.getData(), (int) blob.getSize()); }
};

// Text that fails to parse leaves the blob empty.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

juce::String paramsXml (const juce::String& rootTag, const juce::String& rootAttributes, const juce::String& children)
{
    // Attributes go in as given, so an empty string yields "<Parameters >", which still parses.
    return "<" + rootTag + " " + rootAttributes + ">" + children + "</" + rootTag + ">";
}
}

TEST (PluginState, FreshInstanceSavesTheFirstPresetNameAndItsSignature)
{
    TempFolder temp;
    Instance a (temp);
    const auto blob = a.save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "Classic Auto-Wah");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetSignature"), a.manager.getPresets()[0].signature());
    EXPECT_EQ (xml->getStringAttribute ("stateSchemaVersion"), "1");
    EXPECT_EQ (xml->getNumChildElements(), 20);

    // The live tree carries the same three properties.
    EXPECT_EQ (a.state().state.getProperty ("currentPresetName").toString(), "Classic Auto-Wah");

    // Index -1 selects nothing, and the state then names Default with an empty signature.
    a.manager.setCurrentIndex (-1);
    const auto none = juce::AudioProcessor::getXmlFromBinary (a.save().getData(), (int) a.save().getSize());
    EXPECT_EQ (none->getStringAttribute ("currentPresetName"), "Default");
    EXPECT_EQ (none->getStringAttribute ("currentPresetSignature"), "");
}

TEST (PluginState, RoundTripFindsThePresetByNameThenBySignature)
{
    TempFolder temp;
    Instance a (temp);
    a.manager.loadFactoryPreset ("Robot Voice");
    a.set ("resonance", 7.25f);
    const auto blob = a.save();

    Instance b (temp);
    b.restore (blob);
    EXPECT_NEAR (b.value ("resonance"), 7.25f, 1e-5);
    // Robot Voice sets mode to 1, Sample/Hold, which b picks up from the blob.
    EXPECT_EQ (b.value ("mode"), 1.0f);
    EXPECT_EQ (b.manager.getCurrentPresetName(), "Robot Voice");

    // A user preset renamed since the state was saved is found by its unchanged values.
    a.set ("range", 1777.0f);
    a.manager.saveUserPreset ("Before", "User", "");
    const auto userBlob = a.save();
    // The blob still names Before, which no longer exists after the rename. c can therefore find
    // the preset only through the signature of its values, which the rename leaves unchanged.
    a.manager.renameUserPreset ("Before", "After");

    Instance c (temp);
    ASSERT_EQ (c.manager.getUserPresetNames(), juce::StringArray ("After"));
    c.restore (userBlob);
    EXPECT_EQ (c.manager.getCurrentPresetName(), "After");
}

TEST (PluginState, FactoryNameWinsOverAUserNamesake)
{
    TempFolder temp;
    Instance a (temp);
    a.set ("range", 2500.0f);
    a.manager.saveUserPreset ("Funk Wah", "User", "");
    const auto blob = a.save();
    a.manager.setCurrentIndex (10);
    a.restore (blob);
    // The blob names Funk Wah and carries the user copy's signature, yet the factory Funk Wah at
    // index 3 is chosen, because a name match is tried before the signature.
    EXPECT_EQ (a.manager.getCurrentIndex(), 3);
}

TEST (PluginState, DefaultOrUnknownPresetLeavesTheIndex)
{
    TempFolder temp;
    Instance a (temp);
    a.manager.setCurrentIndex (12);
    // The three cases are Default with no signature, an unknown name whose signature matches
    // nothing, and no attributes at all. Each leaves the index at 12 while the PARAM child still
    // sets range.
    for (const auto* attributes : { "currentPresetName=\"Default\" currentPresetSignature=\"\"",
                                    "currentPresetName=\"Gone\" currentPresetSignature=\"123abc\"", "" })
    {
        a.restore (wrap (paramsXml ("Parameters", attributes, "<PARAM id=\"range\" value=\"999\"/>")));
        EXPECT_EQ (a.manager.getCurrentIndex(), 12) << attributes;
        EXPECT_NEAR (a.value ("range"), 999.0f, 1e-3);
    }
}

TEST (PluginState, LowerCaseRootRestoresAndMissingChildrenKeepTheirValues)
{
    TempFolder temp;
    Instance a (temp);
    a.set ("cabinet", 2.0f);
    a.set ("cabinet2mic", 1.0f);
    a.set ("cabinetRate", 1.5f);
    a.set ("cabinetMicSpacing", 90.0f);
    a.set ("cabinetMicAngle", 45.0f);
    a.set ("otaModel", 1.0f);
    a.set ("speed", 9.0f);

    const auto blob = wrap (paramsXml ("parameters", "currentPresetName=\"Underwater\" stateSchemaVersion=\"7\" other=\"x\"",
                                       "<PARAM id=\"range\" value=\"321\"/><PARAM id=\"speed\"/><PARAM id=\"unknown\" value=\"5\"/>"
                                       "<PARAM id=\"mix\" value=\"500\"/>"));
    // A lower-case root, a schema version other than 1 and a stray attribute do not stop the
    // restore. Parameters with no child here keep the values set above rather than returning to
    // their defaults.
    a.restore (blob);

    EXPECT_NEAR (a.value ("range"), 321.0f, 1e-3);
    EXPECT_NEAR (a.value ("speed"), 1.0f, 1e-5); // no value: the default
    EXPECT_NEAR (a.value ("mix"), 100.0f, 1e-5); // limited by the parameter
    EXPECT_EQ (a.value ("cabinet"), 2.0f);
    EXPECT_EQ (a.value ("cabinet2mic"), 1.0f);
    EXPECT_NEAR (a.value ("cabinetRate"), 1.5f, 1e-5);
    EXPECT_NEAR (a.value ("cabinetMicSpacing"), 90.0f, 1e-4);
    EXPECT_NEAR (a.value ("cabinetMicAngle"), 45.0f, 1e-4);
    EXPECT_EQ (a.value ("otaModel"), 1.0f);
    // Underwater is found by name alone, without a signature attribute.
    EXPECT_EQ (a.manager.getCurrentPresetName(), "Underwater");
    EXPECT_NEAR (a.processor.getParameterCache().snapshot().mix, 1.0f, 1e-6);

    // The next save writes the canonical root with all twenty children.
    const auto saved = a.save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("stateSchemaVersion"), "1");
    int params = 0;
    for (auto* child : xml->getChildIterator())
        params += child->getStringAttribute ("id") != "unknown" ? 1 : 0;
    EXPECT_EQ (params, 20);
}

TEST (PluginState, UnusableBlobsChangeNothing)
{
    TempFolder temp;
    Instance a (temp);
    a.set ("range", 2000.0f);
    a.manager.setCurrentIndex (7);
    const auto good = wrap (paramsXml ("Parameters", "currentPresetName=\"Underwater\"", "<PARAM id=\"range\" value=\"300\"/>"));

    // Writes length least significant byte first into bytes 4 to 7, the field that rawText fills
    // right after its four-byte tag.
    auto withLength = [&] (juce::int32 length)
    {
        auto blob = good;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (((juce::uint32) length >> (8 * i)) & 0xff);
        return blob;
    };
    auto withMagic = [&] (juce::uint8 first)
    {
        auto blob = good;
        static_cast<juce::uint8*> (blob.getData())[0] = first;
        return blob;
    };
    // A size of 8 keeps only the tag and the length field; a size of 4 keeps only the tag.
    auto truncated = [&] (size_t size)
    {
        juce::MemoryBlock blob (good.getData(), size);
        return blob;
    };
    auto rawText = [] (const char* text)
    {
        juce::MemoryBlock blob;
        blob.append ("VC2!", 4);
        const auto length = (juce::uint32) std::strlen (text);
        blob.append (&length, 4);
        blob.append (text, length);
        return blob;
    };
    // The three blobs hold invalid UTF-8 in an attribute, stray bytes after the root, and a
    // multi-byte sequence cut off at the end.
    juce::MemoryBlock badUtf8 = rawText ("<Parameters currentPresetName=\"x\xff\xfe\"><PARAM id=\"range\" value=\"300\"/></Parameters>");
    juce::MemoryBlock looseUtf8 = rawText ("<Parameters><PARAM id=\"range\" value=\"300\"/></Parameters>\xca\xca\xca");
    juce::MemoryBlock truncatedUtf8 = rawText ("<Parameters><PARAM id=\"range\" value=\"300\"/></Parameters>\xe2\x82");

    // Every case must leave range at 2000 and the index at 7. The cases are: no data; a header or
    // less; a zero or negative length; a wrong first byte; a wrong root tag; unclosed or non-XML
    // text; 100000 nested unclosed roots; and the three bad encodings.
    const juce::MemoryBlock cases[] = {
        {},
        truncated (8),
        truncated (4),
        withLength (0),
        withLength (-5),
        withMagic (0x20),
        wrap ("<Other><PARAM id=\"range\" value=\"300\"/></Other>"),
        rawText ("<Parameters><PARAM id=\"range\" value=\"300\""), // cut short
        rawText ("definitely not xml"),
        rawText (juce::String::repeatedString ("<Parameters>", 100000).toRawUTF8()),
        badUtf8,
        truncatedUtf8,
        looseUtf8,
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        a.restore (cases[i]);
        EXPECT_NEAR (a.value ("range"), 2000.0f, 0.01f) << "case " << i;
        EXPECT_EQ (a.manager.getCurrentIndex(), 7) << "case " << i;
    }
    // A null pointer with a nonzero size must also change nothing.
    restorePluginState (a.state(), a.manager, nullptr, 100);
    EXPECT_NEAR (a.value ("range"), 2000.0f, 0.01f);

    // A length beyond the data is cut to the data.
    a.restore (withLength (1 << 30));
    // The declared length of 1 << 30 far exceeds the blob, yet the XML inside is read and range
    // becomes 300.
    EXPECT_NEAR (a.value ("range"), 300.0f, 0.01f);
}

TEST (PluginState, NotANumberKeepsTheCurrentValue)
{
    TempFolder temp;
    Instance a (temp);
    a.set ("range", 2000.0f);
    a.set ("depth", 3.0f);
    a.restore (wrap (paramsXml ("Parameters", "", "<PARAM id=\"range\" value=\"nan\"/><PARAM id=\"speed\" value=\"4\"/>"
                                                  "<PARAM id=\"depth\" value=\"1\"/><PARAM id=\"depth\" value=\"NaN\"/>")));
    // A NaN value keeps range at 2000, while the valid speed child in the same blob still applies.
    EXPECT_NEAR (a.value ("range"), 2000.0f, 0.01f);
    EXPECT_NEAR (a.value ("speed"), 4.0f, 1e-5);
    // Depth stays at 3, not 1: when a later child for the same id holds NaN, the earlier valid
    // value does not take effect.
    EXPECT_NEAR (a.value ("depth"), 3.0f, 1e-5);
}

TEST (PluginState, RepeatedAttributeRestoresTheSameWayTwice)
{
    TempFolder temp;
    Instance a (temp);
    a.restore (wrap (paramsXml ("Parameters", "", "<PARAM id=\"quality\" value=\"1\" value=\"3\"/>")));
    const auto first = a.value ("quality");

    Instance b (temp);
    // Whichever duplicate attribute a took, saving and restoring into b must give the same
    // quality.
    b.restore (a.save());
    EXPECT_EQ (b.value ("quality"), first);
}
