#pragma once

#include <juce_core/juce_core.h>

namespace velmor
{

/** Where scripts for the page go. The editor hands them to its web view; tests record them. */
struct PageSink
{
    virtual ~PageSink() = default;

    /** Runs the script on the page, ignoring its result; does nothing while there is no page. */
    virtual void evaluateOnPage (const juce::String& script) = 0;

    /** The page has (re)loaded, built its panel and been sent every value. */
    virtual void pageIsReady() {}
};

} // namespace velmor
