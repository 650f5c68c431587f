/*
 * Checks the user preset store against real files in a throwaway temp folder: the written XML
 * layout, round trips of awkward names, which documents and values load, how an unreadable file is
 * kept aside before being replaced, failed writes, and merging with saves from another store on
 * the same file. It also checks the guarded XML parser and UTF-8 decoder the store reads through.
 * Each test makes its own TempFolder, so tests share no files. loadFrom opens a fresh store every
 * time, so results come from disk and not from a store's memory.
 */
#include "TempFolder.h"

#include "presets/SafeXml.h"
#include "presets/UserPresetStore.h"

#include <gtest/gtest.h>

using namespace velmor;
using velmor::test::TempFolder;

namespace
{
// A user record with only "range" set. Tests give it different range values (1000, 2000, 3000) so
// a merge shows whose copy ended on disk.
PresetRecord userRecord (const juce::String& name, float range = 500.0f)
{
    PresetRecord r;
    r.name = name;
    r.category = "User";
    r.author = "User";
    r.isFactory = false;
    r.setParameterValue ("range", range);
    return r;
}

// write takes the list by reference and may add to it, as the merge test shows, so each overload
// works on its own copy. The rvalue overload lets a temporary store be written in one expression.
bool writeAll (UserPresetStore& store, std::vector<PresetRecord> list) { return store.write (list); }
bool writeAll (UserPresetStore&& store, std::vector<PresetRecord> list) { return store.write (list); }

std::vector<PresetRecord> loadFrom (const TempFolder& temp)
{
    UserPresetStore store (temp.presets());
    return store.load();
}
}

TEST (UserPresetStore, DefaultFolderIsUnderTheUserApplicationData)
{
    const auto folder = UserPresetStore::defaultFolder();
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (folder, base.getChildFile ("VELMOR").getChildFile ("Devuru VO").getChildFile ("Presets"));
    EXPECT_EQ (UserPresetStore (folder).getFile().getFileName(), "UserPresets.xml");
}

TEST (UserPresetStore, WritesTheDocumentFormat)
{
    TempFolder temp;
    UserPresetStore store (temp.presets());
    auto factory = userRecord ("Factory");
    factory.isFactory = true;
    // The factory record is left out of the file: the document gets one child, and the name
    // "Factory" does not appear.
    ASSERT_TRUE (writeAll (store, { factory, userRecord ("One", 1234.5f) }));

    const auto text = temp.presetFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<UserPresets schemaVersion=\"3\">"));
    EXPECT_FALSE (text.contains ("name=\"Factory\""));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* preset = xml->getChildElement (0);
    EXPECT_EQ (preset->getTagName(), "Preset");
    // Attribute order is fixed, with name first and author last. Values not set in userRecord come
    // out as "0" for mode, bypass and isFactory and "2" for quality.
    ASSERT_EQ (preset->getNumAttributes(), 25);
    EXPECT_EQ (preset->getAttributeName (0), "name");
    EXPECT_EQ (preset->getAttributeName (3), "mode");
    EXPECT_EQ (preset->getAttributeName (20), "cabinetMicSpacing");
    EXPECT_EQ (preset->getAttributeName (24), "author");
    EXPECT_EQ (preset->getStringAttribute ("range"), "1234.5");
    EXPECT_EQ (preset->getStringAttribute ("mode"), "0");
    EXPECT_EQ (preset->getStringAttribute ("bypass"), "0");
    EXPECT_EQ (preset->getStringAttribute ("isFactory"), "0");
    EXPECT_EQ (preset->getStringAttribute ("quality"), "2");
}

TEST (UserPresetStore, AwkwardNamesRoundTripUnchanged)
{
    TempFolder temp;
    // XML specials, multibyte UTF-8, a 5000-character name, edge spaces, a tab and a newline must
    // all come back unchanged. XML attribute-value normalisation turns a raw tab or newline into a
    // space, so these cases show whether they were written as character references.
    const juce::String names[] = {
        "Quote \" and 'apostrophe'",
        "<tag> & ampersand &amp;",
        juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb8"),
        juce::String::repeatedString ("Long name ", 500),
        "  padded  ",
        "tab\there",
        "new\nline",
    };
    std::vector<PresetRecord> records;
    for (const auto& n : names)
        records.push_back (userRecord (n));
    records.back().description = "desc with \"quotes\" & <brackets>";

    ASSERT_TRUE (writeAll (UserPresetStore (temp.presets()), records));
    const auto loaded = loadFrom (temp);
    ASSERT_EQ (loaded.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ (loaded[i].name, records[i].name) << i;
    EXPECT_EQ (loaded.back().description, records.back().description);
}

TEST (UserPresetStore, LoadRulesForSchemaChildrenAndFlags)
{
    struct Case
    {
        const char* document;
        std::vector<const char*> names;
    };
    // Rules: a missing schemaVersion counts as version 1; only children tagged exactly "Preset"
    // load ("preset" and "Other" are skipped). isFactory="1" still loads, but as a user preset.
    // Version 4 yields nothing, and the root tag name is not checked. A nameless Preset loads as
    // "Untitled". Truncated, non-XML and empty files yield nothing.
    const Case cases[] = {
        { "<UserPresets><Preset name=\"v1\"/></UserPresets>", { "v1" } }, // no schema: version 1
        { "<UserPresets schemaVersion=\"3\"><Preset name=\"a\"/><Other name=\"x\"/><preset name=\"y\"/>"
          "<Preset name=\"b\" isFactory=\"1\"/></UserPresets>",
          { "a", "b" } },
        { "<UserPresets schemaVersion=\"4\"><Preset name=\"new\"/></UserPresets>", {} }, // newer: ignored
        { "<Anything schemaVersion=\"2\"><Preset/></Anything>", { "Untitled" } }, // root name not checked
        { "<UserPresets schemaVersion=\"3\"><Preset name=\"cut", {} }, // truncated
        { "not xml at all", {} },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        temp.writePresetFile (c.document);
        const auto loaded = loadFrom (temp);
        ASSERT_EQ (loaded.size(), c.names.size()) << c.document;
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            EXPECT_EQ (loaded[i].name, c.names[i]);
            EXPECT_FALSE (loaded[i].isFactory);
        }
    }
}

TEST (UserPresetStore, MalformedValuesTakeDefaultsAndAreClamped)
{
    TempFolder temp;
    // An unparsable range and a NaN mix take the values 80 and 100. An out-of-range speed and
    // quality are clamped to 15 and 0. An angle of -90 comes back as 270, wrapped rather than
    // clamped.
    temp.writePresetFile ("<UserPresets schemaVersion=\"3\"><Preset name=\"odd\" range=\"banana\" speed=\"1e9\" "
                          "mix=\"nan\" quality=\"-4\" cabinetMicAngle=\"-90\"/></UserPresets>");
    const auto loaded = loadFrom (temp);
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].getParameterValue ("range"), 80.0f);
    EXPECT_EQ (loaded[0].getParameterValue ("speed"), 15.0f);
    EXPECT_EQ (loaded[0].getParameterValue ("mix"), 100.0f);
    EXPECT_EQ (loaded[0].getParameterValue ("quality"), 0.0f);
    EXPECT_EQ (loaded[0].getParameterValue ("cabinetMicAngle"), 270.0f);
    EXPECT_EQ (loaded[0].category, "User");
}

TEST (UserPresetStore, NewerFileIsIgnoredThenReplacedButKeptAside)
{
    TempFolder temp;
    const juce::String newer = "<UserPresets schemaVersion=\"4\"><Preset name=\"From the future\"/></UserPresets>";
    temp.writePresetFile (newer);

    UserPresetStore store (temp.presets());
    // A newer schema loads as empty, yet the next write still replaces the file with schema 3 and
    // its own list.
    EXPECT_TRUE (store.load().empty());
    ASSERT_TRUE (writeAll (store, { userRecord ("Now") }));

    const auto xml = juce::parseXML (temp.presetFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("schemaVersion"), "3");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "Now");

    // The presets of the file that could not be read are not lost.
    const auto aside = temp.presets().getChildFile ("UserPresets-unread.xml");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), newer);

    // Only once: later writes just replace the file.
    ASSERT_TRUE (writeAll (store, {}));
    // After a second write the folder holds exactly two files, the presets file and the kept-aside
    // copy. No second aside copy and no temporary file are left behind.
    EXPECT_EQ (temp.presets().findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST (UserPresetStore, FailedWriteKeepsThePreviousFile)
{
    TempFolder temp;
    UserPresetStore store (temp.presets());
    ASSERT_TRUE (writeAll (store, { userRecord ("Kept") }));
    const auto before = temp.presetFile().loadFileAsString();

    // A read-only folder: the temporary file cannot be created.
    ASSERT_TRUE (temp.presets().setReadOnly (true));
    const bool wrote = writeAll (store, { userRecord ("Lost") });
    temp.presets().setReadOnly (false);

    if (! wrote) // (a privileged user may write anyway)
    {
        EXPECT_EQ (temp.presetFile().loadFileAsString(), before);
    }

    // No folder can be made where a file stands.
    TempFolder blocked;
    // A file named VELMOR stands where the store must create a folder.
    blocked.folder.getChildFile ("VELMOR").replaceWithText ("in the way");
    EXPECT_FALSE (writeAll (UserPresetStore (blocked.presets()), { userRecord ("x") }));

    // Nowhere to store at all.
    EXPECT_FALSE (writeAll (UserPresetStore (juce::File()), { userRecord ("x") }));
    EXPECT_TRUE (UserPresetStore (juce::File()).load().empty());
}

TEST (UserPresetStore, AnotherInstancesSavesAreNotOverwritten)
{
    TempFolder temp;
    UserPresetStore first (temp.presets());
    UserPresetStore second (temp.presets());
    std::vector<PresetRecord> firstList = first.load();
    std::vector<PresetRecord> secondList = second.load();

    firstList.push_back (userRecord ("From first", 1000.0f));
    ASSERT_TRUE (first.write (firstList));

    // The second instance never saw "From first"; its save keeps it and shows it.
    secondList.push_back (userRecord ("From second", 2000.0f));
    // The second store finds "From first" on disk, which it has never seen, and appends it to the
    // caller's list after its own entries. The disk order is the same.
    ASSERT_TRUE (second.write (secondList));
    ASSERT_EQ (secondList.size(), 2u);
    EXPECT_EQ (secondList[1].name, "From first");

    const auto onDisk = loadFrom (temp);
    ASSERT_EQ (onDisk.size(), 2u);
    EXPECT_EQ (onDisk[0].name, "From second");
    EXPECT_EQ (onDisk[1].name, "From first");

    // What this instance removes itself stays removed; a name it uses keeps its own values.
    secondList.erase (secondList.begin() + 1);
    ASSERT_TRUE (second.write (secondList));
    EXPECT_EQ (loadFrom (temp).size(), 1u);

    // "From second" is already on disk with range 2000. The caller's record of the same name wins,
    // with 3000, and no duplicate is added.
    firstList = { userRecord ("From second", 3000.0f) };
    ASSERT_TRUE (first.write (firstList));
    ASSERT_EQ (firstList.size(), 1u);
    EXPECT_EQ (loadFrom (temp)[0].getParameterValue ("range"), 3000.0f);
}

TEST (SafeXml, RefusesDeepOrHiddenNesting)
{
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    // 100000 unclosed elements would nest that deep, so the parser refuses them instead.
    EXPECT_EQ (parseStoredXml (deep), nullptr);

    // Markup that would hide nesting from a naive count.
    EXPECT_EQ (parseStoredXml (juce::String::repeatedString ("<a x=\"/>\">", 1000)), nullptr);
    EXPECT_EQ (parseStoredXml ("<a x=\"<b>\"/>"), nullptr);
    // Each repeat opens an <a> and then holds closing-tag text inside CDATA or a comment. A count
    // that took that text as closing tags would see almost no depth, so these results exceed the
    // limit only if those sections are skipped.
    EXPECT_GT (estimateXmlDepth (juce::String::repeatedString ("<a><![CDATA[</</]]>", 100)), maxStoredXmlDepth);
    EXPECT_GT (estimateXmlDepth (juce::String::repeatedString ("<a><!-- </a></a> -->", 100)), maxStoredXmlDepth);

    // An entity without its ';' would never finish parsing.
    EXPECT_EQ (parseStoredXml ("<UserPresets>text &amp; more &unfinished</UserPresets>"), nullptr);

    // A DOCTYPE that declares an entity is refused outright, even though this one expands only
    // twice.
    EXPECT_EQ (parseStoredXml ("<!DOCTYPE r [<!ENTITY a \"<x><x><x>\">]><r>&a;&a;</r>"), nullptr);

    EXPECT_EQ (parseStoredXml ("<?xml version=\"1.0\"?><r> <?pi x?>text</r>"), nullptr);

    // Our own documents pass.
    std::vector<PresetRecord> many (200, userRecord ("n"));
    const auto document = UserPresetStore::createDocument (many)->toString();
    // Depth 1 for 200 presets: the <c/> and <c></c> case below shows that only a child with a
    // separate closing tag adds a level, so the Preset elements are written self-closing.
    EXPECT_EQ (estimateXmlDepth (document), 1);
    EXPECT_NE (parseStoredXml (document), nullptr);
    EXPECT_EQ (estimateXmlDepth ("<?xml version=\"1.0\"?><r a=\"1\"><c/><c></c><!-- <x> --></r>"), 2);
}

TEST (SafeXml, OnlyWellFormedTextIsDecoded)
{
    struct Case
    {
        const char* bytes;
        size_t size;
        bool ok;
        const char* text;
    };
    // A leading byte-order mark is dropped (12 bytes give "with mark"), and decoding stops at the
    // first NUL (9 bytes give "stop"). Each invalid sequence returns false with empty text.
    const Case cases[] = {
        { "plain", 5, true, "plain" },
        { "\xef\xbb\xbfwith mark", 12, true, "with mark" },
        { "stop\0here", 9, true, "stop" },
        { "\xc3\xa9t\xc3\xa9", 6, true, "\xc3\xa9t\xc3\xa9" },
        { "\xca\xca", 2, false, "" }, // a lead byte where a continuation belongs
        { "cut \xe2\x82", 6, false, "" }, // truncated sequence
        { "\xed\xa0\x80", 3, false, "" }, // surrogate
        { "\xc0\xaf", 2, false, "" }, // overlong
        { "\xf5\x80\x80\x80", 4, false, "" }, // beyond the code space
    };
    for (const auto& c : cases)
    {
        juce::String text;
        EXPECT_EQ (decodeStoredText (c.bytes, c.size, text), c.ok) << c.bytes;
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text)) << c.bytes;
    }

    // A file that is not well-formed text is ignored, then kept aside before it is replaced.
    TempFolder temp;
    temp.presets().createDirectory();
    const char broken[] = "<UserPresets><Preset name=\"\xca\xca\"/></UserPresets>";
    // sizeof - 1 leaves out the literal's terminating NUL, so the file holds only the broken
    // document.
    temp.presetFile().replaceWithData (broken, sizeof (broken) - 1);
    UserPresetStore store (temp.presets());
    EXPECT_TRUE (store.load().empty());
    ASSERT_TRUE (writeAll (store, { userRecord ("New") }));
    EXPECT_TRUE (temp.presets().getChildFile ("UserPresets-unread.xml").existsAsFile());
}

TEST (SafeXml, DeeplyNestedPresetFileIsIgnored)
{
    TempFolder temp;
    // 200000 unclosed Preset elements: loading returns nothing rather than parsing that deep.
    temp.writePresetFile ("<UserPresets>" + juce::String::repeatedString ("<Preset>", 200000));
    EXPECT_TRUE (loadFrom (temp).empty());
}
