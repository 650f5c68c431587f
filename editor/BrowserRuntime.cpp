/*
 * Decides per platform whether the editor's browser engine is there and turns a missing one into a
 * notice for the user. Windows asks a WebView2 probe, Linux and BSD try loading the WebKit
 * libraries, and other platforms always report the engine present.
 */
#include "editor/BrowserRuntime.h"

#include "editor/WebKitRuntime.h"
#include "editor/WebView2Runtime.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmor
{

std::optional<RuntimeNotice> checkBrowserRuntime()
{
#if JUCE_WINDOWS
    if (isWebView2RuntimeInstalled (*makeSystemWebView2Probe()))
        return std::nullopt;
    return webView2Notice();
#elif JUCE_LINUX || JUCE_BSD
    const auto missing = findMissingWebKitLibraries (loadLibraryForGood);
    if (missing.empty())
        return std::nullopt;
    return webKitNotice (missing);
#else
    return std::nullopt;
#endif
}

RuntimeNotice missingRuntimeNotice()
{
#if JUCE_WINDOWS
    return webView2Notice();
#else
    // Outside Windows the notice lists the first entry of webKitGenerations with every toolkit
    // library appended, as one list for webKitNotice to format.
    auto all = webKitGenerations().front();
    all.insert (all.end(), webKitToolkit().begin(), webKitToolkit().end());
    return webKitNotice (all);
#endif
}

void showRuntimeNotice (const RuntimeNotice& notice)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (notice.title)
                                      .withMessage (notice.message)
                                      .withButton ("OK"),
                                  nullptr);
}

} // namespace velmor
