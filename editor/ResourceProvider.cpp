#include "editor/ResourceProvider.h"

#include "VelmorUiResources.h"

namespace velmor
{

const std::vector<EmbeddedDocument>& embeddedDocuments()
{
    // A function-local static: initialised once, thread-safely, on first use.
    static const std::vector<EmbeddedDocument> documents {
        { "/index.html", velmor_ui::pluginui_html, velmor_ui::pluginui_htmlSize, "text/html" },
        { "/fonts/Oswald-Variable.woff2", velmor_ui::OswaldVariable_woff2, velmor_ui::OswaldVariable_woff2Size, "font/woff2" },
        { "/fonts/BarlowCondensed-Light.woff2", velmor_ui::BarlowCondensedLight_woff2, velmor_ui::BarlowCondensedLight_woff2Size, "font/woff2" },
        { "/fonts/BarlowCondensed-Regular.woff2", velmor_ui::BarlowCondensedRegular_woff2, velmor_ui::BarlowCondensedRegular_woff2Size, "font/woff2" },
        { "/fonts/BarlowCondensed-Medium.woff2", velmor_ui::BarlowCondensedMedium_woff2, velmor_ui::BarlowCondensedMedium_woff2Size, "font/woff2" },
        { "/fonts/BarlowCondensed-SemiBold.woff2", velmor_ui::BarlowCondensedSemiBold_woff2, velmor_ui::BarlowCondensedSemiBold_woff2Size, "font/woff2" },
        { "/js/vexapedia.js", velmor_ui::vexapedia_js, velmor_ui::vexapedia_jsSize, "application/javascript" },
        { "/vexapedia/content.json", velmor_ui::content_json, velmor_ui::content_jsonSize, "application/json" },
        { "/js/sweep-scope.js", velmor_ui::sweepscope_js, velmor_ui::sweepscope_jsSize, "application/javascript" },
    };
    return documents;
}

std::optional<juce::WebBrowserComponent::Resource> findEmbeddedDocument (const juce::String& requested)
{
    auto path = requested;
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();
    if (path.startsWith (root))
        path = path.substring (root.length());

    if (path.isEmpty() || path == "/")
        path = "/index.html";

    for (const auto& document : embeddedDocuments())
    {
        if (path == document.route)
        {
            const auto* bytes = reinterpret_cast<const std::byte*> (document.data);
            return juce::WebBrowserComponent::Resource { std::vector<std::byte> (bytes, bytes + document.size),
                                                         document.mimeType };
        }
    }

    return std::nullopt;
}

} // namespace velmor
