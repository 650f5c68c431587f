#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace velmor
{

class PageBridge;

/** The editor's web view: the framework's browser with our options. */
class VelmorWebBrowser : public juce::WebBrowserComponent
{
public:
    explicit VelmorWebBrowser (const Options& options);

    /** The options the editor's page needs: native integration, the embedded documents and one
        listener per page event, all routed to the bridge. */
    static Options makeOptions (PageBridge& bridge);

    /** A connection aborted by the engine itself (a navigation superseded by another) is not worth
        an error page; every other failure shows the engine's own. */
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    static bool wantsErrorPage (const juce::String& errorInfo);
};

} // namespace velmor
