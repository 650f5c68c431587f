// Feeds arbitrary file contents to the user preset reader, then checks every record is clamped
// and that writing the records and reading them back changes nothing.

#include "params/Parameters.h"
#include "presets/SafeXml.h"
#include "presets/UserPresetStore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

/** Every value is one a preset may hold, as the parameter table says. */
void checkClamped (const velmor::PresetRecord& r)
{
    using velmor::params::Kind;
    for (const auto& row : velmor::params::table)
    {
        const float v = r.getParameterValue (row.id);
        require (std::isfinite (v));
        switch (row.kind)
        {
            case Kind::real:
                require (v >= row.minimum && v <= row.maximum);
                // An angle wraps below a full turn.
                if (row.toEngine == velmor::params::ToEngine::wrappedDegrees)
                    require (v < row.maximum);
                break;
            case Kind::choice:
                require (v == std::floor (v) && v >= 0.0f && v <= (float) velmor::params::presetLastIndexOf (row));
                break;
            case Kind::toggle:
                require (v == 0.0f || v == 1.0f);
                break;
        }
    }
    require (! r.isFactory);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) velmor::UserPresetStore::maxFileBytes)
        return 0;

    // Decoded as the loader decodes a file's bytes.
    juce::String text;
    if (! velmor::decodeStoredText (data, size, text))
        return 0;

    std::vector<velmor::PresetRecord> records;
    if (! velmor::UserPresetStore::parse (text, records))
        return 0;

    for (const auto& r : records)
        checkClamped (r);

    const auto document = velmor::UserPresetStore::createDocument (records)->toString();
    std::vector<velmor::PresetRecord> again;
    require (velmor::UserPresetStore::parse (document, again));
    require (again.size() == records.size());

    for (size_t i = 0; i < records.size(); ++i)
    {
        require (again[i].name == records[i].name);
        require (again[i].category == records[i].category);
        require (again[i].description == records[i].description);
        require (again[i].author == records[i].author);
        require (again[i].signatureText() == records[i].signatureText());
    }
    return 0;
}
