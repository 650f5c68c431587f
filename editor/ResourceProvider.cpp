/*
 * Serves the page's files from resources compiled into the binary. Routes are matched to resources
 * by original file name once, and each request has the provider root removed and is then looked up
 * by exact route.
 */
#include "editor/ResourceProvider.h"

#include "VelmorUiResources.h"
#include "VelmorUiRoutes.h"

#include <cstring>

namespace velmor
{

const std::vector<EmbeddedDocument>& embeddedDocuments()
{
    // A function-local static: initialised once, thread-safely, on first use. Each route's
    // document is the embedded resource made from its file.
    static const std::vector<EmbeddedDocument> documents = []
    {
        std::vector<EmbeddedDocument> found;
        for (const auto& r : velmor_ui_routes::routes)
        {
            // Every resource is scanned for each route; a route whose file is not found adds
            // nothing, which the assertion below reports in debug builds.
            for (int i = 0; i < velmor_ui::namedResourceListSize; ++i)
            {
                if (std::strcmp (velmor_ui::originalFilenames[i], r.fileName) != 0)
                    continue;
                int size = 0;
                const char* data = velmor_ui::getNamedResource (velmor_ui::namedResourceList[i], size);
                found.push_back ({ r.route, data, size, r.mimeType });
            }
        }
        jassert (found.size() == std::size (velmor_ui_routes::routes)); // every route has its document
        return found;
    }();
    return documents;
}

std::optional<juce::WebBrowserComponent::Resource> findEmbeddedDocument (const juce::String& requested)
{
    auto path = requested;
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();
    if (path.startsWith (root))
        path = path.substring (root.length());

    // Example: both "<root>/" and "<root>" become "/index.html".
    if (path.isEmpty() || path == "/")
        path = "/index.html";

    for (const auto& document : embeddedDocuments())
    {
        if (path == document.route)
        {
            // Each request gets its own copy of the bytes, because the Resource owns its vector
            // while the embedded data stays where it is.
            const auto* bytes = reinterpret_cast<const std::byte*> (document.data);
            return juce::WebBrowserComponent::Resource { std::vector<std::byte> (bytes, bytes + document.size),
                                                         document.mimeType };
        }
    }

    return std::nullopt;
}

} // namespace velmor
