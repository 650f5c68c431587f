// The built plug-in's editor, opened by JUCE's VST3 host in a real window, with the real page in
// the real browser engine; page state is read back by running scripts on the page.

#include "host/EditorSession.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

using namespace velmor::host;

namespace
{
// Counts the begin and end gesture notifications a parameter sends; value changes are ignored.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

// Each test gets a freshly loaded plug-in at 48 kHz with 512-sample blocks, while the editor opens
// only in open(), so a test can set parameters before the page builds its model.
struct OpenEditor : ::testing::Test
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<EditorSession> session;

    void SetUp() override
    {
        // The load result carries either an instance or an error text, which is printed if loading
        // fails.
        auto loaded = loadPlugin (juce::File (VELMOR_TEST_PLUGIN_BUNDLE), 48000.0, 512);
        ASSERT_TRUE (loaded) << loaded.error;
        plugin = std::move (loaded.instance);
    }

    // The page counts as ready only when the session reports its model built; a null editor or a
    // timeout fails here.
    void open()
    {
        session = std::make_unique<EditorSession> (*plugin);
        ASSERT_NE (session->getEditor(), nullptr);
        ASSERT_TRUE (session->waitForPageOnShow()) << "the page never built its model";
    }

    // The session was built on a reference to the plug-in, so it is destroyed first.
    void TearDown() override
    {
        session.reset();
        plugin.reset();
    }

    juce::AudioProcessorParameter& parameter (const char* id) { return *findParameter (*plugin, id); }

    /** Sets a host parameter in its own units through its text conversion, as automation would. */
    void setPlain (const char* id, double value)
    {
        auto& p = parameter (id);
        // A stepped parameter maps index to value / (steps - 1): with 4 steps, 2 gives 2/3, and a
        // two-step boolean's 1 gives 1. jmax keeps the divisor at least 1; continuous values go
        // through the parameter's own text parsing at six decimals.
        if (p.isDiscrete() || p.isBoolean())
            p.setValueNotifyingHost ((float) value / (float) juce::jmax (1, p.getNumSteps() - 1));
        else
            p.setValueNotifyingHost (p.getValueForText (juce::String (value, 6)));
    }

    double plain (const char* id)
    {
        auto& p = parameter (id);
        // Reads back through the same text conversion, so the number is in the units setPlain
        // takes.
        return p.getText (p.getValue(), 64).getDoubleValue();
    }

    void emit (const juce::String& event, const juce::String& payloadJson)
    {
        // The payload is spliced in as a script object literal, not quoted; the trailing ", true"
        // gives the expression a value, so an empty answer means the script failed.
        ASSERT_TRUE (session->evaluate ("window.__JUCE__.backend.emitEvent('" + event + "', " + payloadJson + "), true").has_value());
    }

    // Polls the condition, pumping 20 ms of messages between checks so host and page callbacks are
    // delivered; false once the deadline passes.
    bool eventually (std::function<bool()> condition, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            pumpMessages (20);
        }
        return true;
    }
};
}

// Values set before the editor opens must be on the page when it loads, and later host changes
// must follow.
TEST_F (OpenEditor, ThePageHoldsEveryCurrentValueAndFollowsTheHost)
{
    setPlain ("range", 1234.0);
    setPlain ("mode", 2.0);
    open();

    // Range went through text conversion, hence the 0.01 tolerance; mode is a step index and must
    // match exactly.
    EXPECT_TRUE (session->waitFor ("Math.abs(VelmorParams.values.range - 1234) < 0.01 && VelmorParams.values.mode === 2", 5000))
        << session->evaluate ("JSON.stringify(VelmorParams.values)").value_or ("no answer");
    EXPECT_TRUE (session->waitFor ("VelmorParams.currentPreset === 'Classic Auto-Wah' && VelmorParams.factoryPresets.length === 41", 5000));

    // Host automation reaches the page within a tick or two.
    setPlain ("range", 2500.0);
    // The tighter 2 s limit covers a change arriving on an open page.
    EXPECT_TRUE (session->waitFor ("Math.abs(VelmorParams.values.range - 2500) < 0.01", 2000));

    // The page's own documents are served: its title, its text decoded as written (the engine
    // is given no charset), and every font face from its route.
    EXPECT_EQ (session->evaluate ("document.title"), juce::String ("\"VELMOR Devuru V/O\""));
    // Answers from evaluate are JSON text, so a boolean comes back as the string true and a string
    // in quotes.
    EXPECT_EQ (session->evaluate ("document.getElementById('vexapediaBtn').textContent.includes('\\u25C7') && !/\\u00C2|\\u00E2\\u20AC/.test(document.body.innerText)"),
               juce::String ("true"));
    // Asks every face to load so the next check need not wait on first use; a rejected load is
    // caught and only shows as a status other than loaded.
    session->evaluate ("[...document.fonts].forEach(f => f.load().catch(() => {})), true");
    EXPECT_TRUE (session->waitFor ("document.fonts.size === 5 && [...document.fonts].every(f => f.status === 'loaded')", 5000))
        << session->evaluate ("JSON.stringify([...document.fonts].map(f => f.family + ' ' + f.weight + ' ' + f.status))").value_or ("no answer");
}

// Three value events inside one begin/end pair must reach the host as exactly one begin and one
// end.
TEST_F (OpenEditor, PageEventsReachTheProcessorAsOneHostGesturePerEdit)
{
    open();
    // The counter only sees gestures from here on.
    GestureCounter gestures;
    parameter ("range").addListener (&gestures);

    emit ("beginGesture", "{paramId: 'range'}");
    for (auto v : { 1500, 1800, 2100 })
        emit ("setParameter", "{paramId: 'range', value: " + juce::String (v) + "}");
    emit ("endGesture", "{paramId: 'range'}");

    // Tolerance is 0.5 in the parameter's own units.
    EXPECT_TRUE (eventually ([&]
                             { return std::abs (plain ("range") - 2100.0) < 0.5; }))
        << plain ("range");
    // The end is waited for before the begin count is checked, so both are settled.
    EXPECT_TRUE (eventually ([&]
                             { return gestures.ends == 1; }));
    EXPECT_EQ (gestures.begins, 1);

    // A preset step from the page comes back as the new current name.
    emit ("loadPreset", "{action: 'next'}");
    // The step must leave the starting preset and give a non-empty name.
    EXPECT_TRUE (session->waitFor ("VelmorParams.currentPreset !== 'Classic Auto-Wah' && VelmorParams.currentPreset !== ''", 3000))
        << session->evaluate ("VelmorParams.currentPreset").value_or ("no answer");

    // The counter is a local, so it is detached before it goes out of scope.
    parameter ("range").removeListener (&gestures);
}

TEST_F (OpenEditor, ARealDragOnAKnobMovesItsParameterInOneHostGesture)
{
    open();
    GestureCounter gestures;
    parameter ("range").addListener (&gestures);

    // Pointer input through the X server, into the browser's own window.
    const auto knob = session->screenCentreOf ("[data-param=range]");
    ASSERT_TRUE (knob.has_value());
    // Drags 100 screen pixels straight up from the knob's centre.
    ASSERT_TRUE (dragPointer (*knob, knob->translated (0, -100)));

    EXPECT_TRUE (eventually ([&]
                             { return gestures.ends == 1; }))
        << "begins " << gestures.begins << ", ends " << gestures.ends;
    EXPECT_EQ (gestures.begins, 1);
    // The drag must leave range above 700.
    EXPECT_GT (plain ("range"), 700.0) << "dragging up raises the cutoff";
    // The page is compared with the host's value, written with four decimals, so both sides show
    // the same edit.
    EXPECT_TRUE (session->waitFor ("Math.abs(VelmorParams.values.range - " + juce::String (plain ("range"), 4) + ") < 0.5", 2000))
        << "the page shows what the host holds";

    parameter ("range").removeListener (&gestures);
}

TEST_F (OpenEditor, AnEditTheClosingPageLeftOpenIsEndedOnTheHost)
{
    open();
    GestureCounter gestures;
    parameter ("mix").addListener (&gestures);

    emit ("beginGesture", "{paramId: 'mix'}");
    // The close must happen while the page's gesture is still open.
    EXPECT_TRUE (eventually ([&]
                             { return gestures.begins == 1; }));

    // Closing the editor must end the open gesture on the host.
    session->close();
    EXPECT_TRUE (eventually ([&]
                             { return gestures.ends == 1; }))
        << "automation recording stays latched";

    parameter ("mix").removeListener (&gestures);
}

TEST_F (OpenEditor, AReloadedPageIsGivenEveryValueAgain)
{
    setPlain ("depth", 3.0);
    open();
    ASSERT_TRUE (session->waitFor ("Math.abs(VelmorParams.values.depth - 3) < 0.001", 5000));

    // The new page starts from its placeholders; nothing has changed natively since.
    session->evaluate ("location.reload(), true");
    // Gives the old page time to go, so the next check is answered by the reloaded one.
    pumpMessages (200);
    // The typeof guard covers the moment before the new page defines its model.
    EXPECT_TRUE (session->waitFor ("typeof VelmorParams !== 'undefined' && Math.abs(VelmorParams.values.depth - 3) < 0.001", 15000));
}

TEST_F (OpenEditor, ThePresetBrowserLoadsAFactoryPresetAndTheProcessorFollows)
{
    // A session-wide quality and a bypassed effect, which loading a preset leaves alone.
    setPlain ("quality", 1.0);
    // Bypass on; the preset load must leave it on.
    setPlain ("bypass", 1.0);
    setPlain ("range", 2222.0);
    open();
    ASSERT_TRUE (session->waitFor ("VelmorParams.factoryPresets.length === 41 && VelmorParams.values.quality === 1", 5000));

    // A click is a drag from a point to itself; a missing element gives false.
    const auto click = [] (std::optional<juce::Point<int>> at)
    { return at.has_value() && dragPointer (*at, *at); };
    // Turns a stepped value back into its index: with 4 steps, a value of 1.0 gives round(1.0 × 3)
    // = 3.
    const auto index = [this] (const char* id)
    { auto& p = parameter (id); return juce::roundToInt (p.getValue() * (float) (p.getNumSteps() - 1)); };

    // The chip opens the browser; the search narrows it to one row, which a real click loads.
    ASSERT_TRUE (click (session->screenCentreOf ("#presetSelector")));
    // Focus in the search field shows the browser has opened.
    ASSERT_TRUE (session->waitFor ("document.activeElement && document.activeElement.id === 'preset-search'", 3000))
        << session->evaluate ("document.activeElement && document.activeElement.id").value_or ("no answer");
    // Setting value from script fires no input event, so one is dispatched for the list to filter.
    ASSERT_TRUE (session->evaluate ("(() => { const s = document.getElementById('preset-search'); s.value = 'sawtooth';"
                                    " s.dispatchEvent(new Event('input')); return true; })()")
                     .has_value());
    // The row is found by its preset name and clicked with real pointer input.
    ASSERT_TRUE (click (session->screenCentreOf ("#preset-load-modal .preset-item[data-preset-name='Sawtooth Wobble']")));

    // Range reaching 600 shows the processor has taken the preset.
    EXPECT_TRUE (eventually ([&]
                             { return std::abs (plain ("range") - 600.0) < 0.5; }))
        << plain ("range");
    EXPECT_EQ (index ("lfoWaveform"), 3);
    EXPECT_EQ (index ("filterType"), 1);
    EXPECT_NEAR (plain ("mix"), 85.0, 0.05);
    // Quality and bypass were set before the load and must keep those values.
    EXPECT_EQ (index ("quality"), 1) << "quality stays the session's";
    EXPECT_EQ (index ("bypass"), 1) << "a load does not switch the effect back on";

    // The page closed the browser, names the preset, and shows the values the processor now holds.
    EXPECT_TRUE (session->waitFor ("!document.getElementById('preset-load-modal')"
                                   " && document.getElementById('presetName').textContent === 'Sawtooth Wobble'"
                                   " && VelmorParams.currentPreset === 'Sawtooth Wobble'"
                                   " && Math.abs(VelmorParams.values.range - 600) < 0.5 && VelmorParams.values.lfoWaveform === 3"
                                   " && VelmorParams.values.quality === 1 && VelmorParams.values.bypass === 1",
                                   3000))
        << session->evaluate ("JSON.stringify([VelmorParams.currentPreset, VelmorParams.values])").value_or ("no answer");

    // Next from the browser's own button steps to the following factory preset, and the processor follows.
    ASSERT_TRUE (click (session->screenCentreOf ("#presetSelector")));
    // The next button exists only once the browser is open again.
    ASSERT_TRUE (session->waitFor ("!!document.getElementById('preset-modal-next')", 3000));
    ASSERT_TRUE (click (session->screenCentreOf ("#preset-modal-next")));
    // The following preset must set filterType 4 and resonance 5.5 on the processor.
    EXPECT_TRUE (eventually ([&]
                             { return index ("filterType") == 4 && std::abs (plain ("resonance") - 5.5) < 0.01; }))
        << "Bell Resonance: filterType " << index ("filterType") << ", resonance " << plain ("resonance");
    // The browser must mark the new preset's row as selected.
    EXPECT_TRUE (session->waitFor ("document.querySelector('#preset-load-modal .preset-item.selected') !== null"
                                   " && document.querySelector('#preset-load-modal .preset-item.selected').dataset.presetName === 'Bell Resonance'",
                                   3000));
    EXPECT_EQ (index ("quality"), 1);
    EXPECT_EQ (index ("bypass"), 1);
}

namespace
{
/** A page element's box in screen pixels, grown by a margin. */
juce::Rectangle<int> screenBoxOf (EditorSession& session, const juce::String& selector, int margin = 0)
{
    // The selector goes through JSON so its quotes become a valid script string; the box is in
    // page coordinates, rounded to whole pixels.
    const auto answer = session.evaluate ("(() => { const r = document.querySelector(" + juce::JSON::toString (selector) + ").getBoundingClientRect();"
                                                                                                                           " return [r.left, r.top, r.width, r.height].map(Math.round); })()");
    // No answer becomes null, which is not an array, so an empty rectangle comes back.
    const auto box = juce::JSON::fromString (answer.value_or ("null"));
    if (! box.isArray() || box.size() != 4)
        return {};
    // The margin grows every side: left 10, top 20, 30×40 with margin 2 becomes 8, 18, 34×44, then
    // moves by the session's screen origin.
    return juce::Rectangle<int> ((int) box[0], (int) box[1], (int) box[2], (int) box[3]).expanded (margin)
           + session.getScreenBounds().getPosition();
}

// Counts of changed pixels, with the bounding box of those outside.
struct Changes
{
    int inside = 0, outside = 0;
    juce::Rectangle<int> outsideBounds;
};

/** Pixels that differ between two pictures of the same area, inside and outside a region. */
Changes changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> inside, juce::Rectangle<int> ignored)
{
    Changes c;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                // A pixel inside the region counts there even if it is also in the ignored area;
                // the ignored area only keeps pixels out of the outside count.
                if (inside.contains (x, y))
                    ++c.inside;
                else if (! ignored.contains (x, y))
                {
                    ++c.outside;
                    // The first outside pixel starts the box; each later one widens it.
                    c.outsideBounds = c.outside == 1 ? juce::Rectangle<int> (x, y, 1, 1) : c.outsideBounds.getUnion ({ x, y, 1, 1 });
                }
            }
    return c;
}
}

TEST_F (OpenEditor, TheScopeAnimatesAndNothingElseOnThePanelMoves)
{
    open();
    // Waits for more than 30 scope frames and loaded fonts, so text is not redrawn between the two
    // pictures.
    ASSERT_TRUE (session->waitFor ("window.SweepScope && SweepScope.running && SweepScope.frames > 30 && document.fonts.status === 'loaded'", 10000))
        << session->evaluate ("JSON.stringify(window.SweepScope && { frames: SweepScope.frames, running: SweepScope.running })").value_or ("no answer");
    pumpMessages (500); // start-up transitions over

    const auto area = session->getScreenBounds();
    // Grabs start at the session's origin, so the boxes are moved into image coordinates.
    const auto scope = screenBoxOf (*session, ".scope-display") - area.getPosition();
    // The 26-pixel margin takes in the LED's glow.
    const auto led = screenBoxOf (*session, "#rateLed", 26) - area.getPosition(); // blinks with the rate, glow included
    ASSERT_FALSE (scope.isEmpty());

    const auto first = grabScreenArea (area);
    // The two pictures are 300 ms apart.
    pumpMessages (300);
    const auto second = grabScreenArea (area);
    ASSERT_TRUE (first.isValid() && second.isValid());

    const auto changes = changedPixels (first, second, scope, led);
    // More than 500 changed pixels in the scope shows it is animating.
    EXPECT_GT (changes.inside, 500) << "the sweep moved on screen";
    EXPECT_EQ (changes.outside, 0) << "only the scope (and the rate LED) may change while nobody touches the panel; changed "
                                   << changes.outsideBounds.toString() << ", scope " << scope.toString() << ", LED " << led.toString();
}

TEST_F (OpenEditor, WhatIsThisOnAKnobOpensTheEncyclopediaAtItsArticle)
{
    open();
    // The content document arrives through the editor's resource route in this engine too.
    ASSERT_TRUE (session->waitFor ("window.Vexapedia && Vexapedia.content && 'control-range' in Vexapedia.content.entries", 10000))
        << session->evaluate ("JSON.stringify(window.Vexapedia && Vexapedia.content && Object.keys(Vexapedia.content.entries))").value_or ("no answer");

    const auto knob = session->screenCentreOf ("[data-param=range]");
    ASSERT_TRUE (knob.has_value());
    // This click must open the page's context menu, which the next line waits for.
    ASSERT_TRUE (clickPointer (*knob, 3));
    ASSERT_TRUE (session->waitFor ("VelmorParams.isContextMenuOpen()", 3000));
    // Pause for the menu's opening animation.
    pumpMessages (200); // the menu's opening animation

    const auto item = session->screenCentreOf ("#contextMenu .velmor-context-menu-item:last-child");
    ASSERT_TRUE (item.has_value());
    // The last item must be the one that opens the encyclopedia.
    EXPECT_EQ (session->evaluate ("document.querySelector('#contextMenu .velmor-context-menu-item:last-child').textContent"), juce::String ("\"What is this?\""));
    ASSERT_TRUE (clickPointer (*item, 1));

    // The article must be open on range's entry, the modal must have width and the title must have
    // text.
    EXPECT_TRUE (session->waitFor ("Vexapedia.isOpen && Vexapedia.currentEntry === 'control-range'"
                                   " && document.getElementById('vexapedia-modal').getBoundingClientRect().width > 0"
                                   " && document.querySelector('#vexapedia-content .vexapedia-article-title').textContent.length > 0",
                                   3000))
        << session->evaluate ("JSON.stringify({ open: Vexapedia.isOpen, entry: Vexapedia.currentEntry })").value_or ("no answer");

    // Escape closes it and nothing beneath.
    session->evaluate ("document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })), true");
    // Escape is sent to the focused element and bubbles; both the open flag and the modal's active
    // class must clear.
    EXPECT_TRUE (session->waitFor ("!Vexapedia.isOpen && !document.getElementById('vexapedia-modal').classList.contains('active')", 2000));
}
