// Saved state and preset identity through the built plug-in, as a host saves and reopens a project.

#include "HostFixture.h"

#include <cstdlib>

using namespace velmor;
using velmor::test::loadBuiltPlugin;
using velmor::test::plainValue;
using velmor::test::setPlain;

namespace
{
/** The plug-in's own state blob, as its VST3 component hands it to the host. */
juce::MemoryBlock componentBlob (juce::AudioPluginInstance& plugin)
{
    // The host's blob is the VST3 wrapper's XML; the component's own state sits base64-encoded in
    // its IComponent child, and an empty block comes back when either part is missing.
    juce::MemoryBlock hostBlob;
    plugin.getStateInformation (hostBlob);
    juce::MemoryBlock component;
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize()))
        if (auto* element = head->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

// Returns null when the component blob is not JUCE's binary XML format.
std::unique_ptr<juce::XmlElement> stateXml (juce::AudioPluginInstance& plugin)
{
    const auto blob = componentBlob (plugin);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// The inverse of the parse in stateXml: it turns an edited XML tree back into component bytes for
// restore.
juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

/** Hands the plug-in's component exactly these bytes as its state, as a host reopening a project does. */
void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    // Builds the same wrapper shape that componentBlob reads, so a blob taken by componentBlob and
    // handed back here reaches the component unchanged.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
    juce::MemoryBlock hostBlob;
    juce::AudioProcessor::copyXmlToBinary (head, hostBlob);
    plugin.setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
}

/** Points the user's home, and so the user preset folder, at a private temp folder for one test. */
struct PrivateHome
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-host-home-" + juce::Uuid().toString()); // unique: tests run in parallel
    // Member initialisers run before the constructor body, so this holds HOME as it was before the
    // switch; it is empty if HOME was unset.
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    PrivateHome()
    {
        folder.createDirectory();
        // Overwrites HOME for the whole process, so the plug-in loaded afterwards resolves its
        // user folder inside the temp folder.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    void writeUserPresets (const juce::String& xml) const
    {
        // The preset file the plug-in reads below HOME; writing it again replaces every preset in
        // it.
        const auto presets = folder.getChildFile (".config/VELMOR/Devuru VO/Presets");
        presets.createDirectory();
        presets.getChildFile ("UserPresets.xml").replaceWithText (xml);
    }
};

// The cabinet and model parameters, which a restored state must leave as they are when their
// children are absent.
const char* const cabinetIds[] = { "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing", "cabinetMicAngle", "otaModel" };
}

TEST (HostedState, FreshInstanceNamesTheFirstFactoryPreset)
{
    PrivateHome home;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto xml = stateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "Classic Auto-Wah");
    // containsOnly is true for an empty string too, which is why the next line also demands at
    // least one character.
    EXPECT_TRUE (xml->getStringAttribute ("currentPresetSignature").containsOnly ("0123456789abcdef"));
    EXPECT_GE (xml->getStringAttribute ("currentPresetSignature").length(), 1);
    EXPECT_EQ (xml->getStringAttribute ("stateSchemaVersion"), "1");

    // The parameters hold their defaults, not the preset's values.
    EXPECT_NEAR (plainValue (*plugin, "range"), 500.0, 1e-3);
    const auto* range = xml->getChildByAttribute ("id", "range");
    ASSERT_NE (range, nullptr);
    EXPECT_NEAR (range->getDoubleAttribute ("value"), 500.0, 1e-3);
}

TEST (HostedState, RoundTripKeepsThePresetNameAndValues)
{
    PrivateHome home;
    auto first = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);

    // Select a preset by name through a state, then edit a knob: the preset stays current.
    auto select = stateXml (*first);
    // Only the name attribute is changed, so the preset is chosen by name alone while the
    // parameter children keep the current values.
    select->setAttribute ("currentPresetName", "Droid Chatter");
    restore (*first, wrap (*select));
    setPlain (*first, "resonance", 8.5f);

    juce::MemoryBlock blob;
    // Taken in the host's wrapper format, as a host would store it in a project.
    first->getStateInformation (blob);

    // Into a fresh instance, through the host's own state format.
    auto second = loadBuiltPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_NEAR (plainValue (*second, "resonance"), 8.5, 1e-3);
    EXPECT_EQ (stateXml (*second)->getStringAttribute ("currentPresetName"), "Droid Chatter");
}

TEST (HostedState, RenamedUserPresetIsFoundBySignature)
{
    PrivateHome home;
    // A single user preset with range 1717 and mode 2; its values, not its name, identify it
    // below.
    home.writeUserPresets ("<UserPresets schemaVersion=\"3\"><Preset name=\"Before\" range=\"1717\" mode=\"2\"/></UserPresets>");

    auto first = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);
    auto select = stateXml (*first);
    select->setAttribute ("currentPresetName", "Before");
    restore (*first, wrap (*select));
    // Holds the preset name together with the signature the plug-in recorded for "Before".
    const auto saved = stateXml (*first);
    ASSERT_EQ (saved->getStringAttribute ("currentPresetName"), "Before");

    // Renamed by another instance since; its values are unchanged.
    home.writeUserPresets ("<UserPresets schemaVersion=\"3\"><Preset name=\"After\" range=\"1717\" mode=\"2\"/></UserPresets>");

    auto second = loadBuiltPlugin();
    ASSERT_NE (second, nullptr);
    // "Before" no longer exists in the file, so the reported "After" can only come from matching
    // the saved signature against the unchanged values.
    restore (*second, wrap (*saved));
    EXPECT_EQ (stateXml (*second)->getStringAttribute ("currentPresetName"), "After");
}

TEST (HostedState, LowerCaseRootIsAcceptedAndMissingChildrenKeepTheirValues)
{
    PrivateHome home;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    // Values away from their defaults, so a restore that reset the cabinet would show up.
    const std::pair<const char*, float> cabinet[] = { { "cabinet", 2 }, { "cabinet2mic", 1 }, { "cabinetRate", 2.5f }, { "cabinetMicSpacing", 90 }, { "cabinetMicAngle", 33.3f }, { "otaModel", 1 } };
    for (const auto& [id, v] : cabinet)
        setPlain (*plugin, id, v);

    auto xml = stateXml (*plugin);
    // A lower-case root tag, to check it is accepted like "Parameters".
    xml->setTagName ("parameters");
    for (const auto* id : cabinetIds)
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);
    // A changed range proves the state was applied, while the cabinet checks below prove it was
    // only partly applied.
    xml->getChildByAttribute ("id", "range")->setAttribute ("value", 1234.0);

    // Change the cabinet after saving: the state must not touch it.
    setPlain (*plugin, "cabinetRate", 7.5f);
    restore (*plugin, wrap (*xml));

    // range takes the state's 1234, while cabinetRate keeps the 7.5 set after saving rather than
    // the 2.5 it had at save time.
    EXPECT_NEAR (plainValue (*plugin, "range"), 1234.0, 0.01);
    EXPECT_NEAR (plainValue (*plugin, "cabinetRate"), 7.5, 1e-3);
    EXPECT_NEAR (plainValue (*plugin, "cabinet"), 2.0, 1e-6);
    EXPECT_NEAR (plainValue (*plugin, "cabinetMicAngle"), 33.3, 1e-3);
    EXPECT_NEAR (plainValue (*plugin, "otaModel"), 1.0, 1e-6);
}

TEST (HostedState, ShortForeignAndEmptyBlobsAreIgnored)
{
    PrivateHome home;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    // 2222 is the value every bad case must leave untouched.
    setPlain (*plugin, "range", 2222.0f);

    auto good = stateXml (*plugin);
    good->getChildByAttribute ("id", "range")->setAttribute ("value", 300.0);
    const auto blob = wrap (*good);

    // Overwrites four bytes at offset with word, lowest byte first: 0x12345678 at offset 0 becomes
    // 78 56 34 12. JUCE's binary XML keeps a magic number at offset 0 and a length at offset 4.
    auto patched = [&] (int offset, juce::uint32 word)
    {
        auto copy = blob;
        auto* bytes = static_cast<juce::uint8*> (copy.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) ((word >> (8 * i)) & 0xff);
        return copy;
    };
    juce::XmlElement foreign ("SomethingElse");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "range");

    // The cases are empty, header only (8 bytes), truncated (3 bytes), wrong magic, zero length,
    // an oversized length, and a well-formed tree under a foreign root.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (blob.getData(), 8),
        juce::MemoryBlock (blob.getData(), 3),
        patched (0, 0x12345678),
        patched (4, 0),
        patched (4, 0x80000000u),
        wrap (foreign),
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        restore (*plugin, cases[i]);
        EXPECT_NEAR (plainValue (*plugin, "range"), 2222.0, 0.01) << "case " << i;
    }

    // The unpatched blob still applies 300, so the cases above failed for their own damage rather
    // than because the blob itself was bad.
    restore (*plugin, blob);
    EXPECT_NEAR (plainValue (*plugin, "range"), 300.0, 0.01);
}
