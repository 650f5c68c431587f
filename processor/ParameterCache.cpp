#include "processor/ParameterCache.h"

#include "dsp/NumericHelpers.h"
#include "processor/ParameterIDs.h"

#include <cmath>
#include <cstring>

namespace velmor
{

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    template <typename T>
    void put (std::atomic<T>& field, T value) noexcept { field.store (value, relaxed); }

    bool same (const char* a, const char* b) noexcept { return std::strcmp (a, b) == 0; }
}

float ParameterCache::convertMicAngle (float degrees) noexcept
{
    float wrapped = std::fmod (degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped;
}

float ParameterCache::convertOutputGain (float value) noexcept
{
    const float c = clampValue (value, 0.0f, 100.0f);
    return clampValue (c * c * 0.0004f, 0.0f, 4.0f);
}

int ParameterCache::clampedIndex (float value, int maxIndex) noexcept
{
    const int i = static_cast<int> (value);
    return i < 0 ? 0 : (i > maxIndex ? maxIndex : i);
}

void ParameterCache::update (const char* id, float v) noexcept
{
    if (same (id, ids::bypass))                 put (bypass, v > 0.5f);
    else if (same (id, ids::mode))              put (mode, static_cast<int> (v));
    else if (same (id, ids::speed))             put (speed, clampValue (v, 0.05f, 15.0f));
    else if (same (id, ids::range))             put (range, clampValue (v, 80.0f, 3000.0f));
    else if (same (id, ids::resonance))         put (resonance, clampValue (v, 0.5f, 10.0f));
    else if (same (id, ids::depth))             put (depth, clampValue (v, 0.5f, 4.0f));
    else if (same (id, ids::sensitivity))       put (sensitivity, clampValue (v, 1.0f, 12.0f));
    else if (same (id, ids::attack))            put (attack, clampValue (v, 0.5f, 50.0f));
    else if (same (id, ids::mix))               put (mix, clampValue (v, 0.0f, 100.0f) * 0.01f);
    else if (same (id, ids::tempoSync))         put (tempoSync, static_cast<int> (v));
    else if (same (id, ids::filterType))        put (filterType, static_cast<int> (v));
    else if (same (id, ids::lfoWaveform))       put (lfoWaveform, clampedIndex (v, 4));
    else if (same (id, ids::quality))           put (quality, clampedIndex (v, 3));
    else if (same (id, ids::cabinet))           put (cabinet, clampedIndex (v, 2));
    else if (same (id, ids::cabinet2mic))       put (cabinet2mic, v > 0.5f);
    else if (same (id, ids::cabinetRate))       put (cabinetRate, clampValue (v, 0.1f, 10.0f));
    else if (same (id, ids::cabinetMicSpacing)) put (cabinetMicSpacing, clampValue (v, 0.0f, 180.0f));
    else if (same (id, ids::cabinetMicAngle))   put (cabinetMicAngle, convertMicAngle (v));
    else if (same (id, ids::otaModel))          put (otaModel, clampedIndex (v, 1));
    else if (same (id, ids::output))            put (output, convertOutputGain (v));
}

BlockSettings ParameterCache::snapshot() const noexcept
{
    BlockSettings s;
    s.bypass = bypass.load (relaxed);
    s.mode = mode.load (relaxed);
    s.speed = speed.load (relaxed);
    s.range = range.load (relaxed);
    s.resonance = resonance.load (relaxed);
    s.depth = depth.load (relaxed);
    s.sensitivity = sensitivity.load (relaxed);
    s.attack = attack.load (relaxed);
    s.mix = mix.load (relaxed);
    s.tempoSync = tempoSync.load (relaxed);
    s.filterType = filterType.load (relaxed);
    s.lfoWaveform = lfoWaveform.load (relaxed);
    s.quality = quality.load (relaxed);
    s.cabinet = cabinet.load (relaxed);
    s.cabinet2mic = cabinet2mic.load (relaxed);
    s.cabinetRate = cabinetRate.load (relaxed);
    s.cabinetMicSpacing = cabinetMicSpacing.load (relaxed);
    s.cabinetMicAngle = cabinetMicAngle.load (relaxed);
    s.otaModel = otaModel.load (relaxed);
    s.outputGain = output.load (relaxed);
    return s;
}

} // namespace velmor
