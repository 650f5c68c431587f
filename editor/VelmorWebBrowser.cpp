/*
 * Builds the options for the editor's web view and decides which load failures get the engine's
 * error page. On Windows the WebView2 backend gets a user-data folder that is created first. Every
 * platform gets the embedded-document resource provider and one listener per page event, each
 * passing its name and payload to the PageBridge.
 */
#include "editor/VelmorWebBrowser.h"

#include "editor/PageBridge.h"
#include "editor/ResourceProvider.h"

#if JUCE_WINDOWS
 #include "editor/WebView2Runtime.h"
#endif

namespace velmor
{

VelmorWebBrowser::VelmorWebBrowser (const Options& options)
    : juce::WebBrowserComponent (options)
{
}

juce::WebBrowserComponent::Options VelmorWebBrowser::makeOptions (PageBridge& bridge)
{
    auto options = Options {}
                       .withNativeIntegrationEnabled()
#if JUCE_WINDOWS
                       .withBackend (Options::Backend::webview2)
                       .withWinWebView2Options (Options::WinWebView2 {}.withUserDataFolder ([]
                                                                                            {
                                                    auto folder = webView2UserDataFolder();
                                                    folder.createDirectory(); // a failure leaves the engine to cope
                                                    return folder; }()))
#endif
                       .withResourceProvider ([] (const juce::String& path)
                                              { return findEmbeddedDocument (path); });

    // The bridge is captured by reference, so it must outlive any browser built from these
    // options; each listener keeps its own copy of the event name.
    for (const auto& name : PageBridge::eventNames())
        options = options.withEventListener (name, [&bridge, name] (const juce::var& payload)
                                             { bridge.handleEvent (name, payload); });

    return options;
}

bool VelmorWebBrowser::pageLoadHadNetworkError (const juce::String& errorInfo)
{
    return wantsErrorPage (errorInfo);
}

bool VelmorWebBrowser::wantsErrorPage (const juce::String& errorInfo)
{
    // "Error code: " and the engine's web-error status; 9 is a connection the engine aborted.
    return ! errorInfo.startsWith ("Error code: 9");
}

} // namespace velmor
