/*
 * Helpers that load the built VST3 and read or write parameters in their plain units. setPlain and
 * plainValue mirror each other: discrete and boolean parameters map an index to and from a
 * normalised value over their step count, and continuous ones go through the parameter's own text
 * conversion.
 */
#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace velmor::test
{

/** The built .vst3, loaded through JUCE's VST3 hosting. */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double rate = 48000.0, int block = 512)
{
    auto loaded = host::loadPlugin (host::defaultPluginBundle(), rate, block);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value;
    // a failed load still returns a null instance, which callers check with ASSERT_NE.
    EXPECT_TRUE (loaded) << loaded.error;
    return std::move (loaded.instance);
}

/** Sets a parameter in its own units through the host-facing text conversion. */
inline void setPlain (juce::AudioPluginInstance& plugin, const juce::String& id, float value)
{
    auto* p = host::findParameter (plugin, id);
    ASSERT_NE (p, nullptr) << id;
    // An index is divided by steps minus one, so a five-choice parameter's index 2 becomes 2/4 =
    // 0.5; jmax keeps a one-step parameter from dividing by zero.
    if (p->isDiscrete() || p->isBoolean())
        p->setValueNotifyingHost (value / (float) juce::jmax (1, p->getNumSteps() - 1));
    else
        p->setValueNotifyingHost (p->getValueForText (juce::String (value, 6)));
}

inline double plainValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* p = host::findParameter (plugin, id);
    // A missing id gives NaN, so any EXPECT_NEAR against it fails instead of crashing.
    if (p == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    if (p->isDiscrete() || p->isBoolean())
        return std::round (p->getValue() * (float) juce::jmax (1, p->getNumSteps() - 1));
    return p->getText (p->getValue(), 64).getDoubleValue();
}

} // namespace velmor::test
