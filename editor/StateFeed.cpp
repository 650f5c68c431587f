/*
 * Pushes native values to the page as at most one updateFromNative script per pass, sending only
 * the keys that moved past their threshold since they were last sent. lastSentValues holds what
 * the page is believed to show; notePageValue sets it from the page's own edits. Parameters in the
 * shared gesture set are skipped while they are being dragged.
 */
#include "editor/StateFeed.h"

#include "editor/BridgeScripts.h"
#include "presets/PresetManager.h"

namespace velmor
{

float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // The normalised value is clamped to 0..1 first. Example: range 0..100 with step 1 and a value
    // of 0.456 gives 45.6, which snaps to 46.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

StateFeed::StateFeed (juce::AudioProcessor& processorToFeed, PresetManager& presetsToFeed, PageSink& pageToFeed,
                      const std::set<juce::String>& gestures, std::function<EngineReadings()> engineReader)
    : processor (processorToFeed),
      presets (presetsToFeed),
      page (pageToFeed),
      activeGestures (gestures),
      readEngine (std::move (engineReader))
{
}

void StateFeed::tick()
{
    if (! pageShown)
        return;

    sendChanges();

    const auto currentName = presets.getCurrentPresetName();
    if (currentName != lastSentPresetName)
    {
        lastSentPresetName = currentName;
        page.evaluateOnPage (scripts::presetLists (presets));
    }
}

void StateFeed::setPageShown (bool shown)
{
    // std::exchange stores the new state and returns the old one, so calling again with the same
    // state sends nothing.
    if (shown == std::exchange (pageShown, shown))
        return;

    page.evaluateOnPage (scripts::editorShown (shown));
    if (shown)
    {
        sendEverything();
        lastSentPresetName = presets.getCurrentPresetName();
        page.evaluateOnPage (scripts::presetLists (presets));
    }
}

void StateFeed::notePageValue (const juce::String& parameterId, float value)
{
    lastSentValues[parameterId] = value;
}

bool StateFeed::sendChanges() { return send (false); }
void StateFeed::sendEverything() { send (true); }

bool StateFeed::send (bool everything)
{
    auto values = std::make_unique<juce::DynamicObject>();
    bool changed = false;

    const auto offer = [&] (const juce::String& key, float value, float threshold)
    {
        const auto last = lastSentValues.find (key);
        // A key never sent before always goes; otherwise the change must exceed the threshold, so
        // a move of exactly 0.0001 is held back.
        if (everything || last == lastSentValues.end() || std::abs (value - last->second) > threshold)
        {
            values->setProperty (key, (double) value);
            lastSentValues[key] = value;
            changed = true;
        }
    };

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto key = ranged->getParameterID();
        // The page owns a value while the user edits it; sending ours would fight the drag.
        if (activeGestures.count (key) > 0)
            continue;

        offer (key, plainValueOf (*ranged), parameterThreshold);
    }

    // Without an engine reader both readings are 0; their underscore-prefixed keys sit beside the
    // parameter IDs in the same object.
    const auto engine = readEngine != nullptr ? readEngine() : EngineReadings {};
    offer ("_effectiveLfoHz", engine.effectiveLfoHz, lfoRateThreshold);
    offer ("_envelopeLevel", engine.envelopeLevel, envelopeThreshold);

    if (changed)
        page.evaluateOnPage (scripts::updateFromNative (juce::var (values.release())));

    return changed;
}

} // namespace velmor
