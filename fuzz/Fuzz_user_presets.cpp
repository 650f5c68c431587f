// Feeds arbitrary file contents to the user preset reader, then checks every record is clamped
// and that writing the records and reading them back changes nothing.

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

    bool inside (float v, float lo, float hi) { return std::isfinite (v) && v >= lo && v <= hi; }

    void checkClamped (const velmor::PresetRecord& r)
    {
        require (r.mode >= 0 && r.mode <= 2);
        require (inside (r.speed, 0.05f, 15.0f) && inside (r.range, 80.0f, 3000.0f) && inside (r.resonance, 0.5f, 10.0f));
        require (inside (r.mix, 0.0f, 100.0f) && inside (r.depth, 0.5f, 4.0f) && inside (r.sensitivity, 1.0f, 12.0f));
        require (inside (r.attack, 0.5f, 50.0f) && inside (r.output, 0.0f, 100.0f) && inside (r.cabinetRate, 0.1f, 10.0f));
        require (inside (r.cabinetMicSpacing, 0.0f, 180.0f) && inside (r.cabinetMicAngle, 0.0f, 359.99999f));
        require (r.tempoSync >= 0 && r.tempoSync <= 7 && r.filterType >= 0 && r.filterType <= 4);
        require (r.quality >= 0 && r.quality <= 5 && r.lfoWaveform >= 0 && r.lfoWaveform <= 4);
        require (r.cabinet >= 0 && r.cabinet <= 2 && r.otaModel >= 0 && r.otaModel <= 1);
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
