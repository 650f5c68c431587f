#include "presets/PresetRecord.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velmor
{

namespace
{
    enum class Kind { integer, real, flag };

    struct Field
    {
        const char* id;
        Kind kind;
        int PresetRecord::* asInt;
        float PresetRecord::* asFloat;
        bool PresetRecord::* asBool;
    };

    constexpr Field intField (const char* id, int PresetRecord::* m) { return { id, Kind::integer, m, nullptr, nullptr }; }
    constexpr Field floatField (const char* id, float PresetRecord::* m) { return { id, Kind::real, nullptr, m, nullptr }; }
    constexpr Field boolField (const char* id, bool PresetRecord::* m) { return { id, Kind::flag, nullptr, nullptr, m }; }

    // Hash and apply order.
    const std::array<Field, 20> fields { {
        intField ("mode", &PresetRecord::mode),
        floatField ("speed", &PresetRecord::speed),
        floatField ("range", &PresetRecord::range),
        floatField ("resonance", &PresetRecord::resonance),
        floatField ("mix", &PresetRecord::mix),
        intField ("tempoSync", &PresetRecord::tempoSync),
        intField ("filterType", &PresetRecord::filterType),
        boolField ("bypass", &PresetRecord::bypass),
        floatField ("depth", &PresetRecord::depth),
        floatField ("sensitivity", &PresetRecord::sensitivity),
        floatField ("attack", &PresetRecord::attack),
        floatField ("output", &PresetRecord::output),
        intField ("quality", &PresetRecord::quality),
        intField ("lfoWaveform", &PresetRecord::lfoWaveform),
        intField ("cabinet", &PresetRecord::cabinet),
        boolField ("cabinet2mic", &PresetRecord::cabinet2mic),
        floatField ("cabinetRate", &PresetRecord::cabinetRate),
        floatField ("cabinetMicSpacing", &PresetRecord::cabinetMicSpacing),
        floatField ("cabinetMicAngle", &PresetRecord::cabinetMicAngle),
        intField ("otaModel", &PresetRecord::otaModel),
    } };

    // Property order of the "Preset" element (the file's attribute order).
    const char* const treeOrder[] = {
        "mode", "speed", "range", "resonance", "mix", "tempoSync", "filterType", "bypass", "depth", "sensitivity",
        "attack", "output", "quality", "lfoWaveform", "cabinet", "cabinet2mic", "cabinetRate", "cabinetMicSpacing",
        "cabinetMicAngle", "otaModel"
    };

    const Field* findField (const juce::String& id)
    {
        for (const auto& f : fields)
            if (id == f.id)
                return &f;
        return nullptr;
    }

    /** Text from a file is parsed; anything that is not a number gives nothing (infinities clamp later). */
    bool readNumber (const juce::var& v, double& result)
    {
        double d = 0.0;
        if (v.isString())
        {
            const auto text = v.toString().trim();
            if (text.isEmpty())
                return false;
            d = text.getDoubleValue();
        }
        else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        {
            d = (double) v;
        }
        else
        {
            return false;
        }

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

    float toFloatSaturated (double d)
    {
        const double limit = (double) std::numeric_limits<float>::max();
        return (float) juce::jlimit (-limit, limit, d);
    }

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

    float wrapDegrees (float v)
    {
        if (! std::isfinite (v))
            return 0.0f;
        auto wrapped = std::fmod (v, 360.0f);
        if (wrapped < 0.0f)
            wrapped += 360.0f;
        // A tiny negative angle plus 360 can round up to 360 itself.
        return wrapped >= 360.0f ? 0.0f : wrapped;
    }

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

const std::array<const char*, 20>& PresetRecord::parameterOrder()
{
    static const std::array<const char*, 20> order = [] {
        std::array<const char*, 20> ids {};
        for (size_t i = 0; i < fields.size(); ++i)
            ids[i] = fields[i].id;
        return ids;
    }();
    return order;
}

float PresetRecord::getParameterValue (const juce::String& parameterId) const
{
    if (const auto* f = findField (parameterId))
    {
        switch (f->kind)
        {
            case Kind::integer: return (float) (this->*(f->asInt));
            case Kind::real: return this->*(f->asFloat);
            case Kind::flag: return (this->*(f->asBool)) ? 1.0f : 0.0f;
        }
    }
    return 0.0f;
}

bool PresetRecord::setParameterValue (const juce::String& parameterId, float value)
{
    const auto* f = findField (parameterId);
    if (f == nullptr)
        return false;

    switch (f->kind)
    {
        case Kind::integer: this->*(f->asInt) = std::isnan (value) ? 0 : toIntSaturated ((double) value); break;
        case Kind::real: this->*(f->asFloat) = value; break;
        case Kind::flag: this->*(f->asBool) = value > 0.5f; break;
    }
    return true;
}

juce::ValueTree PresetRecord::toValueTree() const
{
    juce::ValueTree tree ("Preset");
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("category", category, nullptr);
    tree.setProperty ("description", description, nullptr);

    for (const auto* id : treeOrder)
    {
        const auto& f = *findField (id);
        switch (f.kind)
        {
            case Kind::integer: tree.setProperty (f.id, this->*(f.asInt), nullptr); break;
            case Kind::real: tree.setProperty (f.id, (double) (this->*(f.asFloat)), nullptr); break;
            case Kind::flag: tree.setProperty (f.id, this->*(f.asBool), nullptr); break;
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
    r.isFactory = tree.hasProperty ("isFactory") && readFlag (tree.getProperty ("isFactory"), false);

    for (const auto& f : fields)
    {
        if (! tree.hasProperty (f.id))
            continue;

        const auto& v = tree.getProperty (f.id);
        double d = 0.0;

        switch (f.kind)
        {
            case Kind::integer:
                if (readNumber (v, d))
                    r.*(f.asInt) = toIntSaturated (d);
                break;
            case Kind::real:
                if (readNumber (v, d))
                    r.*(f.asFloat) = toFloatSaturated (d);
                break;
            case Kind::flag:
                r.*(f.asBool) = readFlag (v, r.*(f.asBool));
                break;
        }
    }

    r.sanitise();
    return r;
}

void PresetRecord::sanitise()
{
    // Non-finite values (only possible from outside) fall back to the record defaults.
    const PresetRecord defaults;
    mode = juce::jlimit (0, 2, mode);
    speed = clampFloat (speed, 0.05f, 15.0f, defaults.speed);
    range = clampFloat (range, 80.0f, 3000.0f, defaults.range);
    resonance = clampFloat (resonance, 0.5f, 10.0f, defaults.resonance);
    mix = clampFloat (mix, 0.0f, 100.0f, defaults.mix);
    tempoSync = juce::jlimit (0, 7, tempoSync);
    filterType = juce::jlimit (0, 4, filterType);
    depth = clampFloat (depth, 0.5f, 4.0f, defaults.depth);
    sensitivity = clampFloat (sensitivity, 1.0f, 12.0f, defaults.sensitivity);
    attack = clampFloat (attack, 0.5f, 50.0f, defaults.attack);
    output = clampFloat (output, 0.0f, 100.0f, defaults.output);
    quality = juce::jlimit (0, 5, quality);
    lfoWaveform = juce::jlimit (0, 4, lfoWaveform);
    cabinet = juce::jlimit (0, 2, cabinet);
    cabinetRate = clampFloat (cabinetRate, 0.1f, 10.0f, defaults.cabinetRate);
    cabinetMicSpacing = clampFloat (cabinetMicSpacing, 0.0f, 180.0f, defaults.cabinetMicSpacing);
    cabinetMicAngle = wrapDegrees (cabinetMicAngle);
    otaModel = juce::jlimit (0, 1, otaModel);
}

juce::String PresetRecord::signatureText() const
{
    juce::String text;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& f = fields[i];
        switch (f.kind)
        {
            case Kind::integer: text << juce::String (this->*(f.asInt)); break;
            case Kind::real: text << juce::String ((double) (this->*(f.asFloat))); break;
            case Kind::flag: text << ((this->*(f.asBool)) ? "1" : "0"); break;
        }
        if (i + 1 < fields.size())
            text << ".";
    }
    return text;
}

juce::String PresetRecord::signature() const
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    appendFnv1a (hash, signatureText());

    if (hash == 0)
        return "0";

    static const char digits[] = "0123456789abcdef";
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
