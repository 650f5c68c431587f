/*
 * Tests the editor's shell. Embedded documents are looked up by exact route, and each lookup
 * returns a copy. The Windows runtime is found through a probe that asks the loader first and then
 * four registry keys. Missing Linux libraries are found through a callback that reports whether a
 * library is present. Browser errors are filtered before an error page is shown. The editor has a
 * fixed size and makes no web view until it is in a window.
 */
#include "editor/ResourceProvider.h"
#include "editor/VelmorWebBrowser.h"
#include "editor/VelmorZUV1Editor.h"
#include "editor/WebKitRuntime.h"
#include "editor/WebView2Runtime.h"
#include "processor/VelmorZUV1Processor.h"

#include <gtest/gtest.h>

using namespace velmor;

//==============================================================================
TEST (EmbeddedDocuments, EachRouteAnswersWithItsDocumentAndNothingElseDoes)
{
    // Routes are accepted both with and without this root prefix.
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();

    struct Case
    {
        juce::String path;
        const char* mimeType;
    };
    const Case pages[] {
        { "", "text/html" },
        { "/", "text/html" },
        { "/index.html", "text/html" },
        { root, "text/html" },
        { root + "/index.html", "text/html" },
        { "/fonts/Oswald-Variable.woff2", "font/woff2" },
        { "/fonts/BarlowCondensed-SemiBold.woff2", "font/woff2" },
        { "/js/vexapedia.js", "application/javascript" },
        { "/js/sweep-scope.js", "application/javascript" },
        { "/vexapedia/content.json", "application/json" },
    };
    for (const auto& c : pages)
    {
        const auto resource = findEmbeddedDocument (c.path);
        ASSERT_TRUE (resource.has_value()) << c.path;
        EXPECT_EQ (resource->mimeType, c.mimeType) << c.path;
        EXPECT_FALSE (resource->data.empty()) << c.path;
    }

    // Only exact routes match. Changed case, a query, a fragment, a trailing slash, a missing
    // leading slash, spaces, dot segments and a doubled slash all find nothing.
    for (const juce::String path : { "/INDEX.html", "/index.html?x=1", "/index.html#top", "/index.htm", "/index.html/",
                                     "index.html", "/fonts/", "/js/vexapedia.js ", "/../index.html", "//index.html" })
        EXPECT_FALSE (findEmbeddedDocument (path).has_value()) << path;

    // The table holds exactly nine documents, so adding one must change this count.
    EXPECT_EQ (embeddedDocuments().size(), 9u);
}

TEST (EmbeddedDocuments, EveryAnswerIsAFreshCopyOfTheWholeDocument)
{
    const auto first = findEmbeddedDocument ("/index.html");
    const auto second = findEmbeddedDocument ("/index.html");
    ASSERT_TRUE (first && second);
    EXPECT_EQ (first->data, second->data);
    // Equal bytes at different addresses show that each lookup makes its own copy.
    EXPECT_NE (first->data.data(), second->data.data());

    const juce::String page (reinterpret_cast<const char*> (first->data.data()), first->data.size());
    EXPECT_TRUE (page.contains ("<title>VELMOR Devuru V/O</title>"));
    EXPECT_LT (page.indexOf ("/js/vexapedia.js"), page.indexOf ("/js/sweep-scope.js")) << "the viewer loads before the scope";

    // The fonts are real WOFF2 files.
    for (const auto& document : embeddedDocuments())
    {
        if (juce::String (document.mimeType) == "font/woff2")
        {
            // The first four bytes of a WOFF2 file are its signature, "wOF2".
            EXPECT_EQ (juce::String (document.data, 4), "wOF2") << document.route;
        }
    }
}

//==============================================================================
namespace
{
// Records every query in `asked` and answers from the canned `loader` and `keys`.
struct FakeWindows : WebView2Probe
{
    std::optional<juce::String> loader;
    std::map<std::pair<RegistryRoot, juce::String>, juce::String> keys;
    juce::StringArray asked;

    std::optional<juce::String> loaderVersion() override
    {
        asked.add ("loader");
        return loader;
    }

    std::optional<juce::String> registryVersion (RegistryRoot root, const juce::String& subkey) override
    {
        // Records the root and the first path segment after SOFTWARE\. wowKey gives "WOW6432Node"
        // and nativeKey gives "Microsoft".
        asked.add ((root == RegistryRoot::localMachine ? "HKLM " : "HKCU ") + subkey.fromFirstOccurrenceOf ("SOFTWARE\\", false, false).upToFirstOccurrenceOf ("\\", false, false));
        const auto it = keys.find ({ root, subkey });
        return it != keys.end() ? std::optional<juce::String> (it->second) : std::nullopt;
    }
};

// The two key paths differ only by the WOW6432Node segment.
const juce::String wowKey = "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const juce::String nativeKey = "SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
}

TEST (WebView2Check, FindsTheRuntimeThroughTheLoaderOrAnyOfTheFourKeys)
{
    using Root = WebView2Probe::RegistryRoot;
    struct Case
    {
        const char* name;
        std::optional<juce::String> loader;
        std::vector<std::tuple<Root, juce::String, juce::String>> keys;
        bool installed;
    };

    const Case cases[] {
        { "loader reports a version", juce::String ("120.0.1"), {}, true },
        { "loader reports none, nothing registered", juce::String(), {}, false },
        { "no loader, nothing registered", std::nullopt, {}, false },
        { "only per-user, native key", std::nullopt, { { Root::currentUser, nativeKey, "120.0" } }, true },
        { "only machine-wide, 32-bit view", std::nullopt, { { Root::localMachine, wowKey, "120.0" } }, true },
        { "placeholder version", std::nullopt, { { Root::localMachine, wowKey, "0.0.0.0" } }, false },
        { "empty version, another key valid", std::nullopt, { { Root::localMachine, nativeKey, "" }, { Root::currentUser, wowKey, "1.0" } }, true },
    };

    for (const auto& c : cases)
    {
        FakeWindows windows;
        windows.loader = c.loader;
        for (const auto& [root, key, version] : c.keys)
            windows.keys[{ root, key }] = version;
        EXPECT_EQ (isWebView2RuntimeInstalled (windows), c.installed) << c.name;
    }

    FakeWindows nothing;
    isWebView2RuntimeInstalled (nothing);
    // When nothing is found, all five sources are asked in this order: the loader, then the
    // machine-wide keys before the per-user keys, 32-bit view first.
    EXPECT_EQ (nothing.asked, juce::StringArray ({ "loader", "HKLM WOW6432Node", "HKLM Microsoft", "HKCU WOW6432Node", "HKCU Microsoft" }));

    const auto notice = webView2Notice();
    EXPECT_EQ (notice.title, "WebView2 Runtime Required");
    EXPECT_TRUE (notice.message.startsWith ("This plugin requires Microsoft WebView2 Runtime.\n\nPlease download it from:\nhttps://"));
    EXPECT_TRUE (notice.message.endsWith ("\n\nAfter installation, restart your DAW."));
}

TEST (WebKitCheck, LooksForExactlyTheLibrariesTheBrowserLoads)
{
    struct Case
    {
        const char* name;
        juce::StringArray absent;
        juce::StringArray expectedMissing;
    };
    // If libwebkit2gtk-4.1 is absent but libsoup-2.4 is there, nothing is reported missing. When a
    // library and its alternative are both absent, the first name is reported, as libsoup-3.0 is
    // when both libsoup versions are gone.
    const Case cases[] {
        { "everything there", {}, {} },
        { "older generation only", { "libwebkit2gtk-4.1.so" }, {} },
        { "no engine at all", { "libwebkit2gtk-4.1.so", "libsoup-2.4.so" }, { "libwebkit2gtk-4.1.so" } },
        { "no network library, no toolkit", { "libsoup-3.0.so", "libsoup-2.4.so", "libgtk-3.so" }, { "libsoup-3.0.so", "libgtk-3.so" } },
    };

    for (const auto& c : cases)
    {
        const auto missing = findMissingWebKitLibraries ([&] (const char* name)
                                                         { return ! c.absent.contains (name); });
        juce::StringArray names;
        for (const auto& library : missing)
            names.add (library.fileName);
        EXPECT_EQ (names, c.expectedMissing) << c.name;
    }

    // The message names the package it is given.
    const auto notice = webKitNotice ({ { "libwebkit2gtk-4.1.so", "libwebkit2gtk-4.1-dev" } });
    EXPECT_TRUE (notice.message.contains ("libwebkit2gtk-4.1-dev"));
    EXPECT_TRUE (notice.message.endsWith ("\n\nAfter installation, restart your DAW."));

    // This machine builds the plug-in, so it has the engine.
    EXPECT_FALSE (checkBrowserRuntime().has_value());
}

TEST (WebBrowser, ShowsNoErrorPageForAConnectionTheEngineAborted)
{
    struct Case
    {
        const char* error;
        bool errorPage;
    };
    // Only text starting with "Error code: 9", with that exact case, suppresses the page. Other
    // codes, lowercase and unknown text still get one.
    for (const auto& c : { Case { "Error code: 9", false }, Case { "Error code: 9 aborted", false },
                           Case { "Error code: 2", true }, Case { "error code: 9", true }, Case { "Unknown error", true } })
        EXPECT_EQ (VelmorWebBrowser::wantsErrorPage (c.error), c.errorPage) << c.error;
}

//==============================================================================
TEST (EditorShell, IsAFixedPanelThatMakesNoWebViewUntilItIsOnScreen)
{
    VelmorZUV1Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<VelmorZUV1Editor*> (created.get());
    ASSERT_NE (editor, nullptr);

    // The editor is fixed at 1100 by 510 and cannot be resized.
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 510);
    EXPECT_FALSE (editor->isResizable());

    // Shown in no window: visibility and hierarchy changes make nothing, timer ticks feed nothing.
    editor->setVisible (false);
    editor->setVisible (true);
    juce::Component parent;
    parent.addAndMakeVisible (editor);
    // With no window, no browser is made and no navigation starts.
    EXPECT_EQ (editor->getBrowser(), nullptr);
    EXPECT_FALSE (editor->hasStartedNavigation());

    juce::Image image (juce::Image::ARGB, 1100, 510, true);
    juce::Graphics g (image);
    editor->paint (g);
    // The centre pixel shows the chassis colour that paint fills in.
    EXPECT_EQ (image.getPixelAt (550, 255), juce::Colour (0xFF0A0A0A)) << "the panel's chassis colour, until the page covers it";
    // `parent` is declared after `created`, so it is destroyed first. Detaching the editor here
    // leaves it no child at that point.
    parent.removeChildComponent (editor);
}
