/*
 * Turns named events from the page into parameter changes, host gestures and preset commands, and
 * answers with scripts through the PageSink. The gesture set is shared by reference with
 * StateFeed, so while an ID is in it the feed stops sending that parameter back. beginGesture and
 * endGesture keep the host's begin and end calls paired with entries in that set.
 */
#include "editor/PageBridge.h"

#include "editor/BridgeScripts.h"
#include "presets/PresetManager.h"

namespace velmor
{

PageBridge::PageBridge (juce::AudioProcessorValueTreeState& stateToEdit, PresetManager& presetsToUse,
                        PageSink& pageToAnswer, StateFeed& feedToUse, std::set<juce::String>& gestures)
    : state (stateToEdit), presets (presetsToUse), page (pageToAnswer), feed (feedToUse), activeGestures (gestures)
{
}

const juce::StringArray& PageBridge::eventNames()
{
    static const juce::StringArray names { "setParameter", "beginGesture", "endGesture",
                                           "loadPreset", "renameUserPreset", "uiReady" };
    return names;
}

void PageBridge::handleEvent (const juce::String& name, const juce::var& payload)
{
    // uiReady is tested before the payload check because it needs no object payload.
    if (name == "uiReady")
    {
        uiReady();
        return;
    }

    // Every other event carries an object; anything else is dropped.
    if (payload.getDynamicObject() == nullptr)
        return;

    if (name == "setParameter")
        setParameter (payload);
    else if (name == "beginGesture")
        beginGesture (payload);
    else if (name == "endGesture")
        endGesture (payload);
    else if (name == "loadPreset")
        loadPreset (payload);
    else if (name == "renameUserPreset")
        renameUserPreset (payload);
}

void PageBridge::setParameter (const juce::var& payload)
{
    auto* parameter = state.getParameter (payload["paramId"].toString());
    if (parameter == nullptr)
        return;

    const auto value = (float) (double) payload["value"];
    if (! std::isfinite (value))
        return;

    // The value arrives in the parameter's own units, not 0..1. Example: with range 0..10 and step
    // 1, 3.4 snaps to 3, the host gets 0.3, and the feed records 3 as shown.
    const auto& range = parameter->getNormalisableRange();
    const auto snapped = range.snapToLegalValue (value);
    parameter->setValueNotifyingHost (range.convertTo0to1 (snapped));
    feed.notePageValue (parameter->getParameterID(), snapped);
}

void PageBridge::beginGesture (const juce::var& payload)
{
    const auto id = payload["paramId"].toString();
    if (id.isEmpty())
        return;

    // A second begin for an edit already open would leave the host one end short.
    if (! activeGestures.insert (id).second)
        return;

    if (auto* parameter = state.getParameter (id))
        parameter->beginChangeGesture();
}

void PageBridge::endGesture (const juce::var& payload)
{
    const auto id = payload["paramId"].toString();
    if (id.isEmpty())
        return;

    // Only an edit that was begun is ended, so the host never sees an end without its begin.
    if (activeGestures.erase (id) == 0)
        return;

    if (auto* parameter = state.getParameter (id))
        parameter->endChangeGesture();
}

void PageBridge::endOpenGestures()
{
    // The shared set is emptied before the ends are sent, so the feed sends these parameters again
    // and a second call ends nothing.
    for (const auto& id : std::exchange (activeGestures, {}))
        if (auto* parameter = state.getParameter (id))
            parameter->endChangeGesture();
}

void PageBridge::loadPreset (const juce::var& payload)
{
    const auto action = payload["action"].toString();
    const auto name = payload["name"].toString();
    const auto listIsEmpty = presets.getPresets().empty();

    if (action == "prev" || action == "next")
    {
        // Stepping needs at least one preset; with none, nothing is loaded or resent.
        if (listIsEmpty)
            return;

        if (action == "prev")
            presets.loadPreviousPreset();
        else
            presets.loadNextPreset();

        sendPresetsToUI();
    }
    else if (action == "loadFactory")
        presets.loadFactoryPreset (name);
    else if (action == "loadUser")
        presets.loadUserPreset (name);
    else if (action == "saveUser")
    {
        // Saved in the "User" category; the lists are resent so the new name appears.
        presets.saveUserPreset (name, "User", {});
        sendPresetsToUI();
    }
    else if (action == "deleteUser")
    {
        presets.deleteUserPreset (name);
        sendPresetsToUI();
    }
    else if (action == "resetUser")
    {
        presets.resetUserPresets();
        sendPresetsToUI();
    }
}

void PageBridge::renameUserPreset (const juce::var& payload)
{
    const auto oldName = payload["oldName"].toString();
    const auto newName = payload["newName"].toString();
    if (oldName.isEmpty() || newName.isEmpty())
        return;

    // The lists are resent whatever renameUserPreset did, so the page shows the manager's state.
    presets.renameUserPreset (oldName, newName);
    sendPresetsToUI();
}

void PageBridge::uiReady()
{
    // A page that says it is ready has just (re)loaded: the old page's edits are over, and the
    // new one holds placeholders until it is given every value.
    endOpenGestures();
    // Gestures close first so that sendEverything covers every parameter; pageIsReady comes last
    // because it relies on all values having just been sent.
    feed.sendEverything();
    sendPresetsToUI();
    page.pageIsReady();
}

void PageBridge::sendPresetsToUI()
{
    page.evaluateOnPage (scripts::presetLists (presets));
}

} // namespace velmor
