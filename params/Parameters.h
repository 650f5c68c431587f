#pragma once

// The parameters, each described once: what the host sees, how the engine converts it, and
// how a preset stores it. Everything else (the host layout, the engine cache and the field each
// parameter feeds, the preset record, the page's tables, the tools and fuzzers) is derived from
// this table, which depends on nothing else of ours. Adding a parameter is one row here plus the
// engine field it feeds (processor/EngineFeeds.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::params
{

enum class Kind
{
    real, // a continuous value in its own units
    choice, // an index into named choices
    toggle // off or on
};

/** How the engine receives a plain (host-unit) value. */
enum class ToEngine
{
    clamped, // into [minimum, maximum]
    percentToFraction, // clamped, then as a fraction of one
    squaredGain, // clamped, then a gain of c * c * 0.0004, at most 4
    wrappedDegrees, // an angle wrapped into [0, 360)
    truncatedIndex, // cut to an index but not held to the choices: the engine takes these as they come
    clampedIndex, // cut to an index, then held to the choices
    switchedOn // on above one half
};

/** What one converted value is to the engine: one word, so the cache can store it whole. */
enum class Word
{
    real,
    index,
    flag
};

constexpr Word wordOf (ToEngine conversion) noexcept
{
    switch (conversion)
    {
        case ToEngine::truncatedIndex:
        case ToEngine::clampedIndex: return Word::index;
        case ToEngine::switchedOn: return Word::flag;
        default: return Word::real;
    }
}

inline constexpr int maxChoices = 8;
inline constexpr int versionHint = 1;

struct Row
{
    const char* id;
    const char* name;
    Kind kind;

    // Host range of a real parameter; choices and toggles are ranged by their names.
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
    float skew = 1.0f;
    float defaultValue = 0.0f;
    std::array<const char*, maxChoices> choices {};

    ToEngine toEngine = ToEngine::clamped;

    // The processor listens and primes its cache in its own order; presets hash, apply and write
    // their attributes in another, which saved signatures and preset files depend on.
    int listenerSlot = -1;
    int presetSlot = -1;

    // Where a preset differs from the host: its own default, or a wider index range than the host's
    // choices (applying such a preset snaps to the host's range).
    std::optional<float> presetDefault {};
    std::optional<int> presetLastIndex {};
};

// clang-format off
inline constexpr std::array table {
    Row { .id = "bypass", .name = "Bypass", .kind = Kind::toggle,
          .toEngine = ToEngine::switchedOn, .listenerSlot = 0, .presetSlot = 7 },
    Row { .id = "mode", .name = "Mode", .kind = Kind::choice, .choices = { "Filter", "Sample/Hold", "Envelope" },
          .toEngine = ToEngine::truncatedIndex, .listenerSlot = 1, .presetSlot = 0 },
    Row { .id = "speed", .name = "Speed", .kind = Kind::real,
          .minimum = 0.05f, .maximum = 15.0f, .skew = 0.3f, .defaultValue = 1.0f,
          .listenerSlot = 2, .presetSlot = 1 },
    // The panel's Range knob turns logarithmically (equal turns, equal intervals); the host's slider uses this skew.
    Row { .id = "range", .name = "Range", .kind = Kind::real,
          .minimum = 80.0f, .maximum = 3000.0f, .skew = 0.3f, .defaultValue = 500.0f,
          .listenerSlot = 3, .presetSlot = 2 },
    Row { .id = "resonance", .name = "Resonance", .kind = Kind::real,
          .minimum = 0.5f, .maximum = 10.0f, .skew = 0.5f, .defaultValue = 0.707f,
          .listenerSlot = 4, .presetSlot = 3 },
    Row { .id = "sensitivity", .name = "Envelope Sensitivity", .kind = Kind::real,
          .minimum = 1.0f, .maximum = 12.0f, .skew = 0.5f, .defaultValue = 6.0f,
          .listenerSlot = 6, .presetSlot = 9 },
    Row { .id = "attack", .name = "Envelope Attack", .kind = Kind::real,
          .minimum = 0.5f, .maximum = 50.0f, .skew = 0.4f, .defaultValue = 1.5f,
          .listenerSlot = 7, .presetSlot = 10 },
    Row { .id = "depth", .name = "Depth", .kind = Kind::real,
          .minimum = 0.5f, .maximum = 4.0f, .skew = 0.5f, .defaultValue = 2.0f,
          .listenerSlot = 5, .presetSlot = 8 },
    Row { .id = "mix", .name = "Mix", .kind = Kind::real,
          .minimum = 0.0f, .maximum = 100.0f, .step = 0.1f, .defaultValue = 50.0f,
          .toEngine = ToEngine::percentToFraction, .listenerSlot = 8, .presetSlot = 4,
          .presetDefault = 100.0f },
    Row { .id = "tempoSync", .name = "Tempo Sync", .kind = Kind::choice,
          .choices = { "Off", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16" },
          .toEngine = ToEngine::truncatedIndex, .listenerSlot = 9, .presetSlot = 5 },
    Row { .id = "filterType", .name = "Filter Type", .kind = Kind::choice,
          .choices = { "Lowpass", "Bandpass", "Highpass", "Notch", "Peak" },
          .toEngine = ToEngine::truncatedIndex, .listenerSlot = 10, .presetSlot = 6 },
    Row { .id = "lfoWaveform", .name = "LFO Waveform", .kind = Kind::choice,
          .choices = { "Triangle", "Sine", "Square", "Sawtooth", "Random" },
          .toEngine = ToEngine::clampedIndex, .listenerSlot = 11, .presetSlot = 13 },
    Row { .id = "quality", .name = "Quality", .kind = Kind::choice, .defaultValue = 2.0f,
          .choices = { "Off", "Eco", "Standard", "High" },
          .toEngine = ToEngine::clampedIndex, .listenerSlot = 12, .presetSlot = 12,
          .presetLastIndex = 5 },
    Row { .id = "cabinet", .name = "Cabinet", .kind = Kind::choice,
          .choices = { "Direct", "Rotating (Subtle)", "Rotating (Full)" },
          .toEngine = ToEngine::clampedIndex, .listenerSlot = 13, .presetSlot = 14 },
    Row { .id = "cabinet2mic", .name = "Cabinet 2-Mic Stereo", .kind = Kind::toggle,
          .toEngine = ToEngine::switchedOn, .listenerSlot = 14, .presetSlot = 15 },
    Row { .id = "cabinetRate", .name = "Cabinet Rotor Rate", .kind = Kind::real,
          .minimum = 0.1f, .maximum = 10.0f, .skew = 0.4f, .defaultValue = 6.8f,
          .listenerSlot = 15, .presetSlot = 16 },
    Row { .id = "cabinetMicSpacing", .name = "Cabinet Mic Spacing", .kind = Kind::real,
          .minimum = 0.0f, .maximum = 180.0f, .step = 0.1f, .defaultValue = 180.0f,
          .listenerSlot = 16, .presetSlot = 17 },
    Row { .id = "cabinetMicAngle", .name = "Cabinet Mic Angle", .kind = Kind::real,
          .minimum = 0.0f, .maximum = 360.0f, .step = 0.1f, .defaultValue = 0.0f,
          .toEngine = ToEngine::wrappedDegrees, .listenerSlot = 17, .presetSlot = 18 },
    Row { .id = "otaModel", .name = "OTA Model", .kind = Kind::choice, .choices = { "Authentic", "Smooth" },
          .toEngine = ToEngine::clampedIndex, .listenerSlot = 18, .presetSlot = 19 },
    Row { .id = "output", .name = "Output", .kind = Kind::real,
          .minimum = 0.0f, .maximum = 100.0f, .step = 0.1f, .defaultValue = 50.0f,
          .toEngine = ToEngine::squaredGain, .listenerSlot = 19, .presetSlot = 11 },
};
// clang-format on

inline constexpr int count = (int) table.size();

//==============================================================================
constexpr int numChoices (const Row& row) noexcept
{
    if (row.kind == Kind::toggle)
        return 2;
    int n = 0;
    while (n < maxChoices && row.choices[(size_t) n] != nullptr)
        ++n;
    return n;
}

/** The plain range: a real's own, or the indices of a choice or toggle. */
constexpr float plainMinimum (const Row& row) noexcept { return row.kind == Kind::real ? row.minimum : 0.0f; }
constexpr float plainMaximum (const Row& row) noexcept
{
    return row.kind == Kind::real ? row.maximum : (float) (numChoices (row) - 1);
}

constexpr float presetDefaultOf (const Row& row) noexcept { return row.presetDefault.value_or (row.defaultValue); }
constexpr int presetLastIndexOf (const Row& row) noexcept { return row.presetLastIndex.value_or (numChoices (row) - 1); }

/** The row's position in the table (host order), or -1. */
constexpr int indexOf (std::string_view id) noexcept
{
    for (int i = 0; i < count; ++i)
        if (id == table[(size_t) i].id)
            return i;
    return -1;
}

/** A parameter's ID, checked against the table when compiled. */
consteval const char* idOf (std::string_view id)
{
    const int i = indexOf (id);
    if (i < 0)
        throw "no such parameter"; // not a constant expression: a typo fails to compile
    return table[(size_t) i].id;
}

namespace detail
{
    consteval bool isPermutation (int Row::*slot)
    {
        std::array<bool, table.size()> seen {};
        for (const auto& row : table)
        {
            const int s = row.*slot;
            if (s < 0 || s >= count || seen[(size_t) s])
                return false;
            seen[(size_t) s] = true;
        }
        return true;
    }

    consteval std::array<const char*, table.size()> idsBy (int Row::*slot)
    {
        std::array<const char*, table.size()> ids {};
        for (const auto& row : table)
            ids[(size_t) (row.*slot)] = row.id;
        return ids;
    }

    consteval bool rowsAreWellFormed()
    {
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& row = table[i];
            if (indexOf (row.id) != (int) i || row.name == nullptr)
                return false;

            switch (row.kind)
            {
                case Kind::real:
                    if (! (row.minimum < row.maximum && row.skew > 0.0f && row.step >= 0.0f
                           && row.defaultValue >= row.minimum && row.defaultValue <= row.maximum)
                        || row.choices[0] != nullptr || row.presetLastIndex.has_value()
                        || wordOf (row.toEngine) != Word::real)
                        return false;
                    break;
                case Kind::choice:
                    if (numChoices (row) < 2 || row.defaultValue < 0.0f || row.defaultValue > plainMaximum (row)
                        || row.presetDefault.has_value() || wordOf (row.toEngine) != Word::index
                        || presetLastIndexOf (row) < numChoices (row) - 1)
                        return false;
                    break;
                case Kind::toggle:
                    if (row.choices[0] != nullptr || row.toEngine != ToEngine::switchedOn)
                        return false;
                    break;
            }
        }
        return true;
    }
}

static_assert (detail::isPermutation (&Row::listenerSlot), "every parameter needs its own listener slot");
static_assert (detail::isPermutation (&Row::presetSlot), "every parameter needs its own preset slot");
static_assert (detail::rowsAreWellFormed(), "a parameter row contradicts itself");

/** The order the processor listens in and primes its cache in. */
inline constexpr auto listenerOrder = detail::idsBy (&Row::listenerSlot);

/** The order presets are hashed and applied in, and their attributes written in. */
inline constexpr auto presetOrder = detail::idsBy (&Row::presetSlot);

} // namespace velmor::params
