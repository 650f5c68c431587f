/*
 * Converts a preset between its stored forms: the XML value tree it is saved as, per-parameter
 * access by ID, and a text and hash of its values. Values are held by table row, but tree
 * attributes, signature text and hashing walk presetRows, which lists the rows in preset-slot
 * order. Reading goes through readNumber and readFlag, saturates out-of-range numbers and finishes
 * with sanitise, so every field of a record read from a tree lies within its preset range.
 */
#include "presets/PresetRecord.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velmor
{

namespace
{
    using params::Kind;

    /** Rows in the preset's own order: hashing, applying, and the file's attribute order. */
    constexpr std::array<const params::Row*, params::table.size()> presetRows = []
    {
        // Each row's presetSlot is expected to be a distinct index below the table size; a slot
        // that no row claims would stay null here.
        std::array<const params::Row*, params::table.size()> rows {};
        for (const auto& row : params::table)
            rows[(size_t) row.presetSlot] = &row;
        return rows;
    }();

    // Pointer difference back to the row's position in params::table, which is how values is
    // indexed while iteration follows preset order.
    size_t rowIndexOf (const params::Row& row) { return (size_t) (&row - params::table.data()); }

    /** Text from a file is parsed; anything that is not a number gives nothing (infinities clamp later). */
    bool readNumber (const juce::var& v, double& result)
    {
        double d = 0.0;
        if (v.isString())
        {
            // Surrounding whitespace is trimmed, and an empty string counts as no value rather
            // than as zero.
            const auto text = v.toString().trim();
            if (text.isEmpty())
                return false;
            d = text.getDoubleValue();
        }
        else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        {
            // Bools read as 0 or 1, so a true attribute gives 1.0.
            d = (double) v;
        }
        else
        {
            return false;
        }

        // NaN is refused so the caller keeps its default; infinities pass on to be saturated.
        if (std::isnan (d))
            return false;

        result = d;
        return true;
    }

    int toIntSaturated (double d)
    {
        // Out-of-range values land far outside every field's range; sanitise clamps them.
        return (int) juce::jlimit (-1.0e9, 1.0e9, d);
    }

    // Saturates to the largest finite float, so the cast to float never yields infinity; e.g.
    // 1e300 becomes about 3.4e38, which sanitise then clamps to the row's maximum.
    float toFloatSaturated (double d)
    {
        const double limit = (double) std::numeric_limits<float>::max();
        return (float) juce::jlimit (-limit, limit, d);
    }

    // Accepts a bool, the words true or false in any case, or a number where non-zero means on;
    // anything else, such as "yes", returns the fallback.
    bool readFlag (const juce::var& v, bool fallback)
    {
        if (v.isBool())
            return (bool) v;
        if (v.isString())
        {
            const auto text = v.toString().trim();
            if (text.equalsIgnoreCase ("true"))
                return true;
            if (text.equalsIgnoreCase ("false"))
                return false;
        }
        double d = 0.0;
        if (readNumber (v, d))
            return d != 0.0;
        return fallback;
    }

    float clampFloat (float v, float lo, float hi, float fallback)
    {
        if (! std::isfinite (v))
            return fallback;
        return juce::jlimit (lo, hi, v);
    }

    // Maps any finite angle into [0, 360): 725 gives 5 and -30 gives 330; non-finite input gives
    // 0.
    float wrapAngle (float v)
    {
        if (! std::isfinite (v))
            return 0.0f;
        auto wrapped = std::fmod (v, 360.0f);
        if (wrapped < 0.0f)
            wrapped += 360.0f;
        // A tiny negative angle plus 360 can round up to 360 itself.
        return wrapped >= 360.0f ? 0.0f : wrapped;
    }

    // 64-bit FNV-1a over the UTF-8 bytes: each byte is XORed into the hash, which is then
    // multiplied by the FNV prime.
    void appendFnv1a (juce::uint64& hash, const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        const auto length = std::strlen (bytes);
        for (size_t i = 0; i < length; ++i)
        {
            hash ^= (juce::uint64) (unsigned char) bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
}

PresetRecord::PresetRecord()
{
    // Defaults are looked up by the same table index that values uses.
    for (size_t i = 0; i < params::table.size(); ++i)
        values[i] = (double) params::presetDefaultOf (params::table[i]);
}

const std::array<const char*, params::table.size()>& PresetRecord::parameterOrder()
{
    return params::presetOrder;
}

float PresetRecord::getParameterValue (const juce::String& parameterId) const
{
    const int row = params::indexOf (parameterId.toRawUTF8());
    return row >= 0 ? (float) values[(size_t) row] : 0.0f;
}

bool PresetRecord::setParameterValue (const juce::String& parameterId, float value)
{
    // indexOf returns a negative row for an ID that is not in the table.
    const int row = params::indexOf (parameterId.toRawUTF8());
    if (row < 0)
        return false;

    auto& stored = values[(size_t) row];
    switch (params::table[(size_t) row].kind)
    {
        // Choices truncate toward zero and NaN becomes 0; e.g. 2.9 stores 2. sanitise is not
        // applied here.
        case Kind::choice: stored = std::isnan (value) ? 0 : toIntSaturated ((double) value); break;
        case Kind::real: stored = (double) value; break;
        case Kind::toggle: stored = value > 0.5f ? 1.0 : 0.0; break;
    }
    return true;
}

juce::ValueTree PresetRecord::toValueTree() const
{
    // Properties are added in preset-slot order, which fixes the attribute order of the written
    // XML.
    juce::ValueTree tree ("Preset");
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("category", category, nullptr);
    tree.setProperty ("description", description, nullptr);

    for (const auto* row : presetRows)
    {
        const double v = values[rowIndexOf (*row)];
        switch (row->kind)
        {
            // Typed properties: choices as int, reals as double, toggles as bool.
            case Kind::choice: tree.setProperty (row->id, (int) v, nullptr); break;
            case Kind::real: tree.setProperty (row->id, v, nullptr); break;
            case Kind::toggle: tree.setProperty (row->id, v != 0.0, nullptr); break;
        }
    }

    tree.setProperty ("isFactory", isFactory, nullptr);
    tree.setProperty ("author", author, nullptr);
    return tree;
}

PresetRecord PresetRecord::fromValueTree (const juce::ValueTree& tree)
{
    PresetRecord r;
    r.name = tree.hasProperty ("name") ? tree.getProperty ("name").toString() : juce::String ("Untitled");
    r.category = tree.hasProperty ("category") ? tree.getProperty ("category").toString() : juce::String ("User");
    r.description = tree.getProperty ("description").toString();
    r.author = tree.getProperty ("author").toString();
    // A missing or unreadable isFactory flag counts as false.
    r.isFactory = tree.hasProperty ("isFactory") && readFlag (tree.getProperty ("isFactory"), false);

    for (const auto* row : presetRows)
    {
        // An absent attribute leaves the constructor's preset default in place.
        if (! tree.hasProperty (row->id))
            continue;

        const auto& v = tree.getProperty (row->id);
        auto& stored = r.values[rowIndexOf (*row)];
        double d = 0.0;

        switch (row->kind)
        {
            case Kind::choice:
                if (readNumber (v, d))
                    stored = toIntSaturated (d);
                break;
            case Kind::real:
                if (readNumber (v, d))
                    stored = (double) toFloatSaturated (d);
                break;
            case Kind::toggle:
                // The current default is the fallback, so unreadable text leaves the toggle at its
                // default.
                stored = readFlag (v, stored != 0.0) ? 1.0 : 0.0;
                break;
        }
    }

    // Runs last so every value read from the tree is brought into range; e.g. a choice read as 1e9
    // is clamped to its last index.
    r.sanitise();
    return r;
}

void PresetRecord::sanitise()
{
    for (size_t i = 0; i < params::table.size(); ++i)
    {
        const auto& row = params::table[i];
        auto& stored = values[i];
        switch (row.kind)
        {
            case Kind::choice:
                // Clamped to [0, last preset index]; e.g. -4 becomes 0.
                stored = juce::jlimit (0, params::presetLastIndexOf (row), (int) stored);
                break;
            case Kind::real:
                // Non-finite values (only possible from outside) fall back to the preset default.
                stored = row.toEngine == params::ToEngine::wrappedDegrees
                             ? wrapAngle ((float) stored)
                             : clampFloat ((float) stored, row.minimum, row.maximum, params::presetDefaultOf (row));
                break;
            case Kind::toggle:
                // Toggles only ever store 0 or 1, so nothing needs clamping.
                break;
        }
    }
}

juce::String PresetRecord::signatureText() const
{
    // Fields are joined with "." in preset order and no separator follows the last; e.g. a choice
    // of 2, a toggle on and a choice of 0 give "2.1.0".
    juce::String text;
    for (const auto* row : presetRows)
    {
        const double v = values[rowIndexOf (*row)];
        switch (row->kind)
        {
            case Kind::choice: text << juce::String ((int) v); break;
            case Kind::real: text << juce::String (v); break;
            case Kind::toggle: text << (v != 0.0 ? "1" : "0"); break;
        }
        if (row != presetRows.back())
            text << ".";
    }
    return text;
}

juce::String PresetRecord::signature() const
{
    // The 64-bit FNV-1a offset basis.
    juce::uint64 hash = 0xcbf29ce484222325ull;
    appendFnv1a (hash, signatureText());

    // The digit loop would write nothing for zero, so zero is handled on its own.
    if (hash == 0)
        return "0";

    static const char digits[] = "0123456789abcdef";
    // Sixteen hex digits fit any 64-bit value and the seventeenth byte stays the terminator;
    // digits fill from the end, so there are no leading zeros: 0x1f gives "1f".
    char buffer[17] {};
    int pos = 16;
    while (hash != 0)
    {
        buffer[--pos] = digits[hash & 0xf];
        hash >>= 4;
    }
    return juce::String (buffer + pos);
}

} // namespace velmor
