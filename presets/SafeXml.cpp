#include "presets/SafeXml.h"

#include <cstring>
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

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    if (text.isEmpty() || estimateXmlDepth (text) > maxStoredXmlDepth)
        return nullptr;

    return juce::parseXML (text);
}

} // namespace velmor
