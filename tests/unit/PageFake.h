#pragma once

#include "editor/PageSink.h"

#include <juce_core/juce_core.h>

#include <map>

namespace velmor::test
{

/** Stands in for the page: records every script, and plays the part of the page's model by
    reading the two script kinds back. Until it has "loaded", scripts find no model and do
    nothing, as on a real page whose script has not run yet. */
struct PageFake : PageSink
{
    juce::StringArray scripts;
    bool loaded = true;

    std::map<juce::String, double> values;
    juce::var factoryPresets, userPresets;
    juce::String currentPreset;

    void evaluateOnPage (const juce::String& script) override
    {
        scripts.add (script);
        if (! loaded)
            return;

        if (const auto update = argumentOf (script, "VelmorParams.updateFromNative("); update.isObject())
            for (const auto& property : update.getDynamicObject()->getProperties())
                values[property.name.toString()] = (double) property.value;

        if (const auto factory = argumentOf (script, "VelmorParams.setFactoryPresets("); ! factory.isVoid())
        {
            factoryPresets = factory;
            userPresets = argumentOf (script, "VelmorParams.setUserPresets(");
            currentPreset = argumentOf (script, "VelmorParams.setCurrentPreset(").toString();
        }
    }

    /** The JSON argument of the call that starts at `call`, or void. */
    static juce::var argumentOf (const juce::String& script, const juce::String& call)
    {
        const auto start = script.indexOf (call);
        if (start < 0)
            return {};
        const auto rest = script.substring (start + call.length());
        return juce::JSON::fromString (rest.upToFirstOccurrenceOf (");", false, false));
    }

    /** The keys of the last state-feed script, in the order they were sent. */
    juce::StringArray lastUpdateKeys() const
    {
        for (int i = scripts.size(); --i >= 0;)
            if (const auto update = argumentOf (scripts[i], "VelmorParams.updateFromNative("); update.isObject())
            {
                juce::StringArray keys;
                for (const auto& property : update.getDynamicObject()->getProperties())
                    keys.add (property.name.toString());
                return keys;
            }
        return {};
    }

    int countOf (const juce::String& call) const
    {
        int n = 0;
        for (const auto& s : scripts)
            n += s.contains (call) ? 1 : 0;
        return n;
    }
};

} // namespace velmor::test
