/*
 * Tests for the editor's link between the processor, the preset list and the web page. A StateFeed
 * pushes changed parameter and engine values to a fake page as scripts, and a PageBridge turns
 * page events into parameter edits, host gestures and preset actions. The Bridge fixture builds
 * all of these in one object. The feed and the bridge share the same page and the same set of open
 * gestures, so an edit that comes in through the bridge changes what the feed holds back or sends
 * on its next pass.
 */
#include "PageFake.h"
#include "TempFolder.h"

#include "editor/BridgeScripts.h"
#include "editor/PageBridge.h"
#include "editor/StateFeed.h"
#include "presets/PresetManager.h"
#include "processor/VelmorZUV1Processor.h"

#include <gtest/gtest.h>

using namespace velmor;
using velmor::test::PageFake;
using velmor::test::TempFolder;

namespace
{
/** Counts the host gestures each parameter sees. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Gesture begins and ends, counted per parameter index.
    std::map<int, int> begins, ends;
    void parameterValueChanged (int, float) override {}
    // Adds one to the begins or the ends map, chosen by `starting`.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }
};

/** A processor, a preset list in a temporary folder, and the editor's feed and bridge over a fake page. */
struct Bridge
{
    // Members are built in declaration order. The folder comes before the presets, and the page
    // and presets come before the feed and bridge that take references to them.
    TempFolder temp;
    VelmorZUV1Processor processor;
    PresetManager presets { processor.getValueTreeState(), temp.presets() };
    PageFake page;
    // IDs of parameters the page has an open gesture on. The feed and the bridge both read and
    // change this set.
    std::set<juce::String> gestures;
    EngineReadings engine { 1.0f, 0.0f };
    // The lambda returns the current `engine`, so a test fakes engine readings by changing that
    // field between passes.
    StateFeed feed { processor, presets, page, gestures, [this]
                     { return engine; } };
    PageBridge bridge { processor.getValueTreeState(), presets, page, feed, gestures };
    GestureCounter counter;

    // Listens to every parameter so the tests can count gestures.
    Bridge()
    {
        for (auto* p : processor.getParameters())
            p->addListener (&counter);
    }

    // Runs before the members are destroyed, so the listeners are removed while the parameters
    // still exist.
    ~Bridge()
    {
        for (auto* p : processor.getParameters())
            p->removeListener (&counter);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getValueTreeState().getParameter (id); }
    float plain (const char* id) { return plainValueOf (parameter (id)); }
    // Converts the value into the 0 to 1 range and notifies the host, so the change arrives as a
    // host-side change.
    void set (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }

    // Takes JSON text, so tests can also send arrays or bare strings.
    void emit (const juce::String& name, const juce::String& json) { bridge.handleEvent (name, juce::JSON::parse (json)); }
    void loadPreset (const juce::String& action, const juce::String& name = {})
    {
        // loadPreset("next") sends {"action": "next"}. The "name" field is added only when a name
        // is given.
        emit ("loadPreset", "{\"action\": \"" + action + "\"" + (name.isNotEmpty() ? ", \"name\": \"" + name + "\"" : juce::String()) + "}");
    }

    int factoryCount() const { return (int) presets.getFactoryPresets().size(); }
};
}

//==============================================================================
TEST (PageScripts, AreTheExactTextsThePageRuns)
{
    auto values = std::make_unique<juce::DynamicObject>();
    values->setProperty ("range", 500.0);
    values->setProperty ("_envelopeLevel", 0.25);
    // The values go out as JSON with two-space indents and \r\n line breaks. The typeof guard
    // makes the script do nothing on a page that has no VelmorParams.
    EXPECT_EQ (scripts::updateFromNative (juce::var (values.release())),
               "if(typeof VelmorParams !== 'undefined') VelmorParams.updateFromNative({\r\n  \"range\": 500.0,\r\n  \"_envelopeLevel\": 0.25\r\n});");

    TempFolder temp;
    VelmorZUV1Processor processor;
    PresetManager presets (processor.getValueTreeState(), temp.presets());
    // The quotes in the name check the escaping in the user list and the current preset.
    presets.saveUserPreset ("My \"Wah\"", "User", {});

    const auto script = scripts::presetLists (presets);
    EXPECT_TRUE (script.startsWith ("if(typeof VelmorParams !== 'undefined') { VelmorParams.setFactoryPresets([\r\n  {\r\n    \"name\": \"Classic Auto-Wah\",\r\n    \"category\": "));
    EXPECT_TRUE (script.endsWith ("]); VelmorParams.setUserPresets([\r\n  \"My \\\"Wah\\\"\"\r\n]); VelmorParams.setCurrentPreset(\"My \\\"Wah\\\"\"); }"))
        << script.getLastCharacters (200);

    PageFake page;
    // Running the script on the fake page fills its preset lists and its current name.
    page.evaluateOnPage (script);
    EXPECT_EQ (page.factoryPresets.size(), (int) presets.getFactoryPresets().size());
    EXPECT_EQ (page.currentPreset, "My \"Wah\"");
}

//==============================================================================
TEST (StateFeed, FirstPassSendsEveryKeyInHostOrderThenOnlyChanges)
{
    Bridge b;
    EXPECT_TRUE (b.feed.sendChanges());

    juce::StringArray expected;
    for (auto* p : b.processor.getParameters())
        expected.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    // The two engine readings come after all host parameters, in this order.
    expected.add ("_effectiveLfoHz");
    expected.add ("_envelopeLevel");
    EXPECT_EQ (b.page.lastUpdateKeys(), expected);

    EXPECT_FALSE (b.feed.sendChanges()) << "nothing moved, nothing sent";
    // The second pass found nothing changed, so only the first script was ever sent.
    EXPECT_EQ (b.page.scripts.size(), 1);
}

TEST (StateFeed, SendsAKeyOnceItsTotalChangePassesItsThreshold)
{
    struct Case
    {
        const char* key;
        float step;
        int ticksPerSend;
    };
    // Thresholds compare with the last value sent, so steps below them add up.
    const Case cases[] { { "_envelopeLevel", 0.004f, 3 }, { "_effectiveLfoHz", 0.0004f, 3 }, { "resonance", 0.00004f, 3 } };

    for (const auto& c : cases)
    {
        Bridge b;
        // Gives resonance a known starting value that the first pass sends, so the later steps are
        // measured from it.
        b.set ("resonance", 1.0f);
        b.feed.sendChanges();

        juce::StringArray sentAt;
        for (int tick = 1; tick <= 9; ++tick)
        {
            // Each case moves only one key, so each update must hold only that key.
            if (juce::String (c.key) == "_envelopeLevel")
                b.engine.envelopeLevel += c.step;
            else if (juce::String (c.key) == "_effectiveLfoHz")
                b.engine.effectiveLfoHz += c.step;
            else
                b.set ("resonance", 1.0f + c.step * (float) tick);

            if (b.feed.sendChanges())
            {
                EXPECT_EQ (b.page.lastUpdateKeys(), juce::StringArray (c.key)) << c.key;
                sentAt.add (juce::String (tick));
            }
        }
        EXPECT_EQ (sentAt.joinIntoString (","), "3,6,9") << c.key;
    }
}

TEST (StateFeed, HoldsBackAParameterTheUserIsEditing)
{
    Bridge b;
    b.feed.sendChanges();

    // While range has an open gesture, the feed leaves it out but still sends depth.
    b.emit ("beginGesture", R"({"paramId": "range"})");
    b.set ("range", 2000.0f);
    b.set ("depth", 3.0f);
    b.feed.sendChanges();
    EXPECT_EQ (b.page.lastUpdateKeys(), juce::StringArray ("depth"));

    b.emit ("endGesture", R"({"paramId": "range"})");
    // Ending the gesture lets the next pass send the range value it held back.
    EXPECT_TRUE (b.feed.sendChanges());
    EXPECT_EQ (b.page.lastUpdateKeys(), juce::StringArray ("range"));
    EXPECT_NEAR (b.page.values["range"], 2000.0, 0.01);
}

TEST (StateFeed, BringsThePageToTheHostsValueAfterTheUsersEdit)
{
    // The page shows what the user set; the host may keep or put back another value (automation
    // in Play mode overriding a drag, a Touch release). Within one pass after the edit the page
    // shows the host's value, and no script is sent when the host kept the user's.
    struct Case
    {
        const char* name;
        bool gesture;
        float hostDuring;
        float hostAfter;
        int scriptsAfterEdit;
    };
    const Case cases[] {
        { "play mode overrides the drag", true, 370.0f, 370.0f, 1 },
        { "touch release returns to curve", true, 1100.0f, 2130.0f, 1 },
        { "the host keeps the user's value", true, 1100.0f, 1100.0f, 0 },
        { "typed value, no gesture", false, 370.0f, 370.0f, 1 },
    };

    for (const auto& c : cases)
    {
        Bridge b;
        b.set ("range", 370.0f);
        b.feed.sendChanges();
        const auto scriptsBefore = b.page.scripts.size();

        if (c.gesture)
            b.emit ("beginGesture", R"({"paramId": "range"})");
        b.emit ("setParameter", R"({"paramId": "range", "value": 1100})");
        // The fake page does not apply its own setParameter, so the test writes the value the real
        // page would show.
        b.page.values["range"] = 1100.0; // the page shows its own edit
        b.set ("range", c.hostDuring);
        // During a gesture this pass must not overwrite the user's 1100 on the page.
        b.feed.sendChanges();
        if (c.gesture)
        {
            EXPECT_NEAR (b.page.values["range"], 1100.0, 0.01) << c.name << ": a drag is never fought";
            b.emit ("endGesture", R"({"paramId": "range"})");
        }
        // In the typed case the host's 370 equals the value sent before the edit, yet one script
        // is expected. The feed must therefore count the page's edit of 1100 as what the page now
        // shows.
        b.set ("range", c.hostAfter);
        b.feed.sendChanges();

        EXPECT_NEAR (b.page.values["range"], b.plain ("range"), 0.01) << c.name << ": the page shows what the plug-in uses";
        EXPECT_EQ (b.page.scripts.size() - scriptsBefore, c.scriptsAfterEdit) << c.name;
    }
}

TEST (StateFeed, SendsNothingToAHiddenPageAndEverythingWhenItIsShownAgain)
{
    Bridge b;
    b.feed.tick();
    const auto sentWhileShown = b.page.scripts.size();

    b.feed.setPageShown (false);
    // A second hide sends no second script.
    b.feed.setPageShown (false);
    EXPECT_EQ (b.page.scripts.size(), sentWhileShown + 1) << "told once that it is hidden";
    EXPECT_TRUE (b.page.scripts.strings.getLast().contains ("VelmorParams.setEditorShown(false)"));

    b.set ("range", 2000.0f);
    b.engine.envelopeLevel = 0.7f;
    // Thirty ticks with changed values send nothing while the page is hidden.
    for (int tick = 0; tick < 30; ++tick)
        b.feed.tick();
    EXPECT_EQ (b.page.scripts.size(), sentWhileShown + 1) << "the feed rests while nobody sees the page";

    b.feed.setPageShown (true);
    EXPECT_EQ (b.page.countOf ("VelmorParams.setEditorShown(true)"), 1);
    // Every parameter plus the two engine keys.
    EXPECT_EQ (b.page.lastUpdateKeys().size(), b.processor.getParameters().size() + 2) << "a full update";
    EXPECT_NEAR (b.page.values["range"], 2000.0, 0.01);
    EXPECT_NEAR (b.page.values["_envelopeLevel"], 0.7, 1e-6);
    // Two lists in all: one from the first tick and one from showing the page again.
    EXPECT_EQ (b.page.countOf ("setFactoryPresets"), 2) << "and the preset lists";

    const auto afterShow = b.page.scripts.size();
    b.feed.tick();
    EXPECT_EQ (b.page.scripts.size(), afterShow) << "nothing twice";
}

TEST (StateFeed, SendsThePresetListsWhenTheCurrentNameChanges)
{
    Bridge b;
    b.feed.tick();
    EXPECT_EQ (b.page.countOf ("setFactoryPresets"), 1) << "the first tick sends the lists";
    EXPECT_EQ (b.page.currentPreset, "Classic Auto-Wah");

    b.feed.tick();
    EXPECT_EQ (b.page.countOf ("setFactoryPresets"), 1);

    // With no current index the current name becomes "Default". That name change resends the lists
    // within two ticks.
    b.presets.setCurrentIndex (-1);
    b.feed.tick();
    b.feed.tick();
    EXPECT_EQ (b.page.countOf ("setFactoryPresets"), 2);
    EXPECT_EQ (b.page.currentPreset, "Default");
}

TEST (StateFeed, APageThatLoadsLateEndsUpHoldingEveryValue)
{
    Bridge b;
    // With loaded false, the fake page drops the scripts it is given.
    b.page.loaded = false;
    b.set ("range", 1234.0f);
    b.engine.envelopeLevel = 0.5f;

    // The first pass and several ticks arrive before the page's model exists, and are lost.
    b.feed.sendChanges();
    for (int i = 0; i < 5; ++i)
        b.feed.tick();

    b.page.loaded = true;
    // uiReady makes the bridge send every value and the preset lists again.
    b.emit ("uiReady", "{}");

    ASSERT_EQ (b.page.values.size(), (size_t) b.processor.getParameters().size() + 2);
    for (auto* p : b.processor.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_FLOAT_EQ ((float) b.page.values[ranged.getParameterID()], plainValueOf (ranged)) << ranged.getParameterID();
    }
    EXPECT_FLOAT_EQ ((float) b.page.values["_envelopeLevel"], 0.5f);
    EXPECT_EQ (b.page.currentPreset, "Classic Auto-Wah");

    // A reload says ready again and is given everything again.
    b.page.values.clear();
    b.emit ("uiReady", "{}");
    EXPECT_EQ (b.page.values.size(), (size_t) b.processor.getParameters().size() + 2);
}

//==============================================================================
TEST (PageEvents, SetParameterSnapsClampsAndIgnoresWhatItCannotRead)
{
    struct Case
    {
        const char* payload;
        const char* id;
        float expected;
    };
    // mode 1.6 snaps to 2 and bypass 0.7 to 1. range 50 and 99999 are clamped to 80 and 3000. A
    // wrong-case ID, an unknown ID, a missing paramId or a payload that is not an object leaves
    // range at its default of 500.
    const Case cases[] {
        { R"({"paramId": "mode", "value": 1.6})", "mode", 2.0f },
        { R"({"paramId": "range", "value": 50})", "range", 80.0f },
        { R"({"paramId": "range", "value": 99999})", "range", 3000.0f },
        { R"({"paramId": "range", "value": 1234.5})", "range", 1234.5f },
        { R"({"paramId": "bypass", "value": 0.7})", "bypass", 1.0f },
        { R"({"paramId": "Range", "value": 2000})", "range", 500.0f }, // IDs match exactly
        { R"({"paramId": "nope", "value": 2000})", "range", 500.0f },
        { R"({"value": 2000})", "range", 500.0f },
        { R"([1, 2])", "range", 500.0f },
        { R"("range")", "range", 500.0f },
    };

    for (const auto& c : cases)
    {
        Bridge b;
        b.emit ("setParameter", c.payload);
        EXPECT_NEAR (b.plain (c.id), c.expected, 0.01f) << c.payload;
    }

    Bridge b;
    // A null payload and an unknown event name change nothing.
    b.bridge.handleEvent ("setParameter", juce::var());
    b.bridge.handleEvent ("noSuchEvent", juce::JSON::parse (R"({"paramId": "range", "value": 2000})"));
    EXPECT_NEAR (b.plain ("range"), 500.0f, 0.01f);
}

TEST (PageEvents, EveryEditIsExactlyOneHostGestureAndNoneStaysOpen)
{
    Bridge b;
    const auto rangeIndex = b.parameter ("range").getParameterIndex();

    // setParameter calls inside a gesture do not open more host gestures.
    b.emit ("beginGesture", R"({"paramId": "range"})");
    for (auto v : { 600, 700, 800 })
        b.emit ("setParameter", R"({"paramId": "range", "value": )" + juce::String (v) + "}");
    b.emit ("endGesture", R"({"paramId": "range"})");
    EXPECT_EQ (b.counter.begins[rangeIndex], 1);
    EXPECT_EQ (b.counter.ends[rangeIndex], 1);
    EXPECT_NEAR (b.plain ("range"), 800.0f, 0.01f);

    // A repeated begin is not a second gesture; an end without a begin is not one either.
    b.emit ("beginGesture", R"({"paramId": "range"})");
    b.emit ("beginGesture", R"({"paramId": "range"})");
    b.emit ("endGesture", R"({"paramId": "range"})");
    b.emit ("endGesture", R"({"paramId": "range"})");
    b.emit ("endGesture", R"({"paramId": "depth"})");
    EXPECT_EQ (b.counter.begins[rangeIndex], 2);
    EXPECT_EQ (b.counter.ends[rangeIndex], 2);
    EXPECT_EQ (b.counter.ends[b.parameter ("depth").getParameterIndex()], 0);
    EXPECT_TRUE (b.gestures.empty());

    // Edits the page leaves open are ended for it (the page reloads, or the editor closes).
    b.emit ("beginGesture", R"({"paramId": "mix"})");
    // A begin for an unknown ID opens nothing. uiReady ends the gesture still open on mix and
    // empties the set.
    b.emit ("beginGesture", R"({"paramId": "unknown"})");
    b.emit ("uiReady", "{}");
    EXPECT_EQ (b.counter.ends[b.parameter ("mix").getParameterIndex()], 1);
    EXPECT_TRUE (b.gestures.empty());

    b.emit ("beginGesture", R"({"paramId": "depth"})");
    // Closes gestures the page left open, here the one on depth.
    b.bridge.endOpenGestures();
    EXPECT_EQ (b.counter.ends[b.parameter ("depth").getParameterIndex()], 1);
}

TEST (PageEvents, PresetActionsMoveTheCurrentPresetAndAnswerWithTheLists)
{
    Bridge b;
    const auto n = b.factoryCount();

    // The fixture starts at index 0, and with no user presets yet back() is the last factory
    // preset.
    b.loadPreset ("prev");
    EXPECT_EQ (b.presets.getCurrentIndex(), n - 1) << "prev from the first wraps to the last";
    EXPECT_EQ (b.page.currentPreset, b.presets.getPresets().back().name);

    b.loadPreset ("next");
    EXPECT_EQ (b.presets.getCurrentIndex(), 0) << "next from the last wraps to the first";

    // With no current preset, "next" goes to index 0.
    b.presets.setCurrentIndex (-1);
    b.loadPreset ("next");
    EXPECT_EQ (b.presets.getCurrentIndex(), 0);

    const auto listsBefore = b.page.countOf ("setFactoryPresets");
    const auto secondFactory = b.presets.getPresets()[1].name;
    b.loadPreset ("loadFactory", secondFactory);
    EXPECT_EQ (b.presets.getCurrentIndex(), 1);
    EXPECT_EQ (b.page.countOf ("setFactoryPresets"), listsBefore) << "loads leave the lists to the timer";

    // Saving appends and makes the new preset current; a same-named save overwrites it.
    b.loadPreset ("saveUser", "Mine");
    b.loadPreset ("saveUser", "Other");
    EXPECT_EQ (b.presets.getCurrentIndex(), n + 1);
    b.loadPreset ("saveUser", "Mine");
    EXPECT_EQ (b.presets.getCurrentIndex(), n);
    EXPECT_EQ (b.page.currentPreset, "Mine");
    EXPECT_EQ (b.page.userPresets.size(), 2);

    // A factory preset is never chosen by "loadUser", nor a user preset by "loadFactory".
    b.loadPreset ("loadUser", secondFactory);
    b.loadPreset ("loadFactory", "Other");
    EXPECT_EQ (b.presets.getCurrentIndex(), n);

    // Deleting a preset before the current one keeps the same preset current.
    b.loadPreset ("loadUser", "Other");
    // Other is current at n + 1. Deleting Mine at n moves Other down, but it stays current.
    b.loadPreset ("deleteUser", "Mine");
    EXPECT_EQ (b.page.currentPreset, "Other");

    // Removes all user presets and makes index 0 current.
    b.loadPreset ("resetUser");
    EXPECT_EQ (b.presets.getCurrentIndex(), 0);
    EXPECT_EQ (b.page.userPresets.size(), 0);

    const auto scriptsBefore = b.page.scripts.size();
    // An unknown action sends no script.
    b.loadPreset ("shuffle");
    EXPECT_EQ (b.page.scripts.size(), scriptsBefore);
}

TEST (PageEvents, RenameAnswersWithTheListsWhetherOrNotTheNameChanged)
{
    Bridge b;
    b.loadPreset ("saveUser", "Mine");

    struct Case
    {
        const char* payload;
        const char* expectedName;
        bool answered;
    };
    // A taken factory name, or the same name inside spaces, leaves Mine but still answers with the
    // lists. An empty new name or a missing old name gets no answer. Spaces are trimmed from an
    // accepted name.
    const Case cases[] {
        { R"({"oldName": "Mine", "newName": "Classic Auto-Wah"})", "Mine", true }, // a factory name is taken
        { R"({"oldName": "Mine", "newName": "  Mine  "})", "Mine", true },
        { R"({"oldName": "Mine", "newName": ""})", "Mine", false },
        { R"({"newName": "X"})", "Mine", false },
        { R"({"oldName": "Mine", "newName": "  Yours "})", "Yours", true },
    };

    for (const auto& c : cases)
    {
        const auto before = b.page.countOf ("setUserPresets");
        b.emit ("renameUserPreset", c.payload);
        EXPECT_EQ (b.page.countOf ("setUserPresets"), before + (c.answered ? 1 : 0)) << c.payload;
        EXPECT_EQ (b.presets.getUserPresetNames(), juce::StringArray (c.expectedName)) << c.payload;
    }
    EXPECT_EQ (b.page.currentPreset, "Yours") << "a renamed current preset stays current";
}
