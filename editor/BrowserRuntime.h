#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velmor
{

/** What the editor tells the user when the browser engine it needs is not installed. */
struct RuntimeNotice
{
    juce::String title;
    juce::String message;
};

/** Checks this platform's browser engine (WebView2 on Windows, WebKitGTK on Linux).
    Returns nothing when it is installed, otherwise the notice to show. */
std::optional<RuntimeNotice> checkBrowserRuntime();

/** This platform's notice for a browser engine that could not be started. */
RuntimeNotice missingRuntimeNotice();

/** The notice as an asynchronous warning box with one "OK" button; nothing waits for it. */
void showRuntimeNotice (const RuntimeNotice& notice);

} // namespace velmor
