#include "presets/SafeXml.h"

#include <cstring>
#include <limits>
#include <vector>

namespace velmor
{

namespace
{
    bool startsWith (const std::vector<juce::juce_wchar>& s, size_t at, const char* prefix)
    {
        for (size_t k = 0; prefix[k] != 0; ++k)
            if (at + k >= s.size() || s[at + k] != (juce::juce_wchar) prefix[k])
                return false;
        return true;
    }

    /** Index just past the first occurrence of the terminator at or after `from`, or the end. */
    size_t skipPast (const std::vector<juce::juce_wchar>& s, size_t from, const char* terminator)
    {
        for (size_t i = from; i < s.size(); ++i)
            if (startsWith (s, i, terminator))
                return i + std::strlen (terminator);
        return s.size();
    }
}

int estimateXmlDepth (const juce::String& text, int limit)
{
    // Mirrors how the parser treats markup: comments, processing instructions and CDATA are
    // skipped whole, quoted attribute values are opaque, "</" closes and "/>" self-closes.
    std::vector<juce::juce_wchar> s;
    s.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        s.push_back (p.getAndAdvance());

    const int refused = limit + 1;
    int depth = 0;
    int deepest = 0;
    size_t i = 0;

    while (i < s.size())
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (s, i, "<!--"))
        {
            i = skipPast (s, i + 4, "-->");
            continue;
        }
        if (startsWith (s, i, "<![CDATA["))
        {
            i = skipPast (s, i + 9, "]]>");
            continue;
        }
        if (startsWith (s, i, "<?"))
        {
            i = skipPast (s, i + 2, "?>");
            continue;
        }
        if (startsWith (s, i, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (s, i + 2, ">");
            continue;
        }
        if (startsWith (s, i, "<!"))
        {
            i += 2;
            continue;
        }

        // An opening tag: find its end, treating quoted values as opaque.
        juce::juce_wchar lastSignificant = 0;
        size_t j = i + 1;
        bool closed = false;

        while (j < s.size())
        {
            const auto c = s[j];

            if (c == '"' || c == '\'')
            {
                size_t k = j + 1;
                while (k < s.size() && s[k] != c)
                {
                    if (s[k] == '<')
                        return refused;
                    ++k;
                }
                if (k >= s.size())
                    return refused;
                j = k + 1;
                lastSignificant = c;
                continue;
            }

            if (c == '<')
                return refused;

            if (c == '>')
            {
                closed = true;
                break;
            }

            if (! juce::CharacterFunctions::isWhitespace (c))
                lastSignificant = c;
            ++j;
        }

        if (! closed)
            break; // the parser runs out of text inside this tag

        if (lastSignificant != '/')
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }

        i = j + 1;
    }

    return deepest;
}

bool isWellFormedUtf8 (const void* data, size_t size)
{
    const auto* b = static_cast<const juce::uint8*> (data);
    size_t i = 0;

    auto continuation = [&] (size_t at, juce::uint8 lo = 0x80, juce::uint8 hi = 0xbf)
    {
        return at < size && b[at] >= lo && b[at] <= hi;
    };

    while (i < size)
    {
        const auto c = b[i];
        size_t length = 0;

        if (c < 0x80)
            length = 1;
        else if (c >= 0xc2 && c <= 0xdf)
            length = continuation (i + 1) ? 2 : 0;
        else if (c == 0xe0)
            length = continuation (i + 1, 0xa0) && continuation (i + 2) ? 3 : 0;
        else if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef)
            length = continuation (i + 1) && continuation (i + 2) ? 3 : 0;
        else if (c == 0xed)
            length = continuation (i + 1, 0x80, 0x9f) && continuation (i + 2) ? 3 : 0; // no surrogates
        else if (c == 0xf0)
            length = continuation (i + 1, 0x90) && continuation (i + 2) && continuation (i + 3) ? 4 : 0;
        else if (c >= 0xf1 && c <= 0xf3)
            length = continuation (i + 1) && continuation (i + 2) && continuation (i + 3) ? 4 : 0;
        else if (c == 0xf4)
            length = continuation (i + 1, 0x80, 0x8f) && continuation (i + 2) && continuation (i + 3) ? 4 : 0;

        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool decodeStoredText (const void* data, size_t size, juce::String& text)
{
    text = {};
    const auto* b = static_cast<const juce::uint8*> (data);

    if (size == 0 || data == nullptr)
        return true;

    if (size >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff)))
    {
        if (size > (size_t) std::numeric_limits<int>::max())
            return false;
        text = juce::String::createStringFromData (data, (int) size);
        return true;
    }

    size_t start = 0;
    if (size >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
        start = 3;

    size_t end = start;
    while (end < size && b[end] != 0)
        ++end;

    if (end - start > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (b + start, end - start))
        return false;

    text = juce::String::fromUTF8 (reinterpret_cast<const char*> (b + start), (int) (end - start));
    return true;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    if (text.isEmpty() || estimateXmlDepth (text) > maxStoredXmlDepth)
        return nullptr;

    // The parser loops forever on an entity in element text that no ';' follows; every entity
    // our writers produce is terminated, so such text is refused.
    if (text.lastIndexOfChar ('&') > text.lastIndexOfChar (';'))
        return nullptr;

    // A processing instruction inside an element makes the parser loop forever; only the XML
    // declaration at the very start is accepted.
    const auto body = text.trimStart();
    const int afterDeclaration = body.startsWith ("<?") ? body.indexOf ("?>") : 0;
    if (afterDeclaration < 0 || body.indexOf (afterDeclaration, "<?") >= 0)
        return nullptr;

    // A document type may declare entities that expand into more markup (or into each other);
    // none of our documents has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    return juce::parseXML (text);
}

} // namespace velmor
