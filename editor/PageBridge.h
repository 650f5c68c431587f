#pragma once

#include "editor/PageSink.h"
#include "editor/StateFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace velmor
{

class PresetManager;

/** The native side of the page's events: parameter edits with their host gestures, preset
    commands, renames and the page's "ready" handshake. Message thread only. */
class PageBridge
{
public:
    PageBridge (juce::AudioProcessorValueTreeState& state, PresetManager& presets, PageSink& page, StateFeed& feed,
                std::set<juce::String>& activeGestures);

    /** The page's event names, in the order their listeners are registered. */
    static const juce::StringArray& eventNames();

    /** Routes one event by name; unknown names do nothing. */
    void handleEvent (const juce::String& name, const juce::var& payload);

    void setParameter (const juce::var& payload);
    void beginGesture (const juce::var& payload);
    void endGesture (const juce::var& payload);
    void loadPreset (const juce::var& payload);
    void renameUserPreset (const juce::var& payload);
    void uiReady();

    void sendPresetsToUI();

    /** Ends on the host every gesture the page began and did not end (page gone or reloaded),
        so automation recording never stays latched. */
    void endOpenGestures();

private:
    juce::AudioProcessorValueTreeState& state;
    PresetManager& presets;
    PageSink& page;
    StateFeed& feed;
    std::set<juce::String>& activeGestures; // the IDs the page is editing
};

} // namespace velmor
