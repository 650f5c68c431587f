#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace velmor
{

/** Deepest element nesting accepted from stored data (ours is never deeper than two levels). */
inline constexpr int maxStoredXmlDepth = 32;

/** An upper bound of the element nesting the framework's parser would build from this text, or
    a value above the limit for text that none of our writers produces (raw '<' inside a tag or
    an attribute value, an unterminated quote). Stops counting once the limit is exceeded. */
int estimateXmlDepth (const juce::String& text, int limit = maxStoredXmlDepth);

/** True when the bytes are well-formed UTF-8 (the framework's own check lets malformed sequences
    through, and decoding those can read past the end of the text). */
bool isWellFormedUtf8 (const void* data, size_t size);

/** The text of stored bytes: UTF-8 up to the first zero byte (a byte-order mark is skipped), or
    UTF-16 when it starts with a byte-order mark. False for bytes that are not well-formed. */
bool decodeStoredText (const void* data, size_t size, juce::String& text);

/** Parses stored XML, refusing text nested deeper than any of our documents could be (the
    framework's parser recurses once per level), text it would never finish reading (an
    unterminated entity, a processing instruction after the XML declaration) and document type
    declarations (whose entities can expand without bound). */
std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text);

} // namespace velmor
