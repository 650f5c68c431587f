#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace velmor
{

/** One page document compiled into the plug-in and the route it is served under. */
struct EmbeddedDocument
{
    const char* route;
    const char* data;
    int size;
    const char* mimeType;
};

/** The page's documents (one for each route of ui/routes.json), in lookup order. Built once, never changed. */
const std::vector<EmbeddedDocument>& embeddedDocuments();

/** The browser's resource provider: a request path (with or without the provider's root in
    front; empty and "/" mean the page) to a fresh copy of the document and its MIME type.
    Routes match exactly; anything else gets nothing. */
std::optional<juce::WebBrowserComponent::Resource> findEmbeddedDocument (const juce::String& path);

} // namespace velmor
