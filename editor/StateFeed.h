#pragma once

#include "editor/PageSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <set>

namespace velmor
{

class PresetManager;

/** The live values the engine publishes for the page, beside the parameters. */
struct EngineReadings
{
    float effectiveLfoHz = 0.0f;
    float envelopeLevel = 0.0f;
};

/** Keeps the page in step with the native side: parameter values moved by automation, presets
    or state restores, the engine's live readings, and the current preset's name. Sends only
    what moved past its threshold since it was last sent, in one script per pass at most.
    Message thread only. */
class StateFeed
{
public:
    StateFeed (juce::AudioProcessor& processor, PresetManager& presets, PageSink& page,
               const std::set<juce::String>& activeGestures, std::function<EngineReadings()> readEngine);

    /** One pass of the timer: changed values, then the preset lists when the current name changed.
        Nothing while the page is not shown. */
    void tick();

    /** Whether anyone can see the page. A hidden page is told so (it pauses its animations) and
        is sent nothing; shown again, it is told so and given every value and the preset lists. */
    void setPageShown (bool shown);
    bool isPageShown() const noexcept { return pageShown; }

    /** Sends every value whose difference from the last one sent passes its threshold. */
    bool sendChanges();

    /** Sends every value at once, whatever was sent before: a page that has just loaded holds
        only its placeholders, and anything sent before its model existed was dropped. */
    void sendEverything();

    /** The page has shown a value of its own for a parameter (the user's edit): from now on the
        feed compares the host's value with that, so a value the host puts back or keeps (an
        automation override, a touch release) reaches the page at the next pass. */
    void notePageValue (const juce::String& parameterId, float value);

    const std::map<juce::String, float>& getLastSentValues() const noexcept { return lastSentValues; }

    static constexpr float parameterThreshold = 0.0001f;
    static constexpr float lfoRateThreshold = 0.001f;
    static constexpr float envelopeThreshold = 0.01f;

private:
    bool send (bool everything);

    juce::AudioProcessor& processor;
    PresetManager& presets;
    PageSink& page;
    const std::set<juce::String>& activeGestures;
    std::function<EngineReadings()> readEngine;

    std::map<juce::String, float> lastSentValues; // what the page shows, as far as we know
    juce::String lastSentPresetName;
    bool pageShown = true;
};

/** The plain value of a parameter in its own units, snapped to its steps. */
float plainValueOf (const juce::RangedAudioParameter& parameter);

} // namespace velmor
