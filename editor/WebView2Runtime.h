#pragma once

#include "editor/BrowserRuntime.h"

namespace velmor
{

/** The two ways Windows can tell us about the WebView2 runtime, behind an interface so the
    decision is testable anywhere. */
struct WebView2Probe
{
    enum class RegistryRoot
    {
        localMachine,
        currentUser
    };

    virtual ~WebView2Probe() = default;

    /** Loads "WebView2Loader.dll" by bare name and asks it for the installed runtime's version.
        Nothing when the library or its export is missing or the call fails. */
    virtual std::optional<juce::String> loaderVersion() = 0;

    /** Reads the "pv" value under the key; nothing when the key cannot be opened or read. */
    virtual std::optional<juce::String> registryVersion (RegistryRoot root, const juce::String& subkey) = 0;
};

/** The loader first, then the two client keys under each root. A version that is empty or
    "0.0.0.0" counts as not installed. */
bool isWebView2RuntimeInstalled (WebView2Probe& probe);

/** The notice shown when the runtime is missing. */
RuntimeNotice webView2Notice();

#if JUCE_WINDOWS
/** The real loader and registry. */
std::unique_ptr<WebView2Probe> makeSystemWebView2Probe();

/** The browser's profile folder: roaming application data, then Velmor/Velmor Devuru VO/WebView2Data. */
juce::File webView2UserDataFolder();
#endif

} // namespace velmor
