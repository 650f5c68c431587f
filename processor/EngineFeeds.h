#pragma once

// Where each parameter goes in the engine: the field of its per-block view it feeds, and how its
// plain value becomes that field's one word. The parameter table itself knows nothing of the
// engine; this is the one place that joins the two, checked against the table when compiled.

#include "dsp/NumericHelpers.h"
#include "engine/BlockSettings.h"
#include "params/Parameters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace velmor::params
{

/** Writes a converted word into the engine's per-block view. */
struct Feed
{
    void (*store) (BlockSettings&, std::uint32_t) noexcept = nullptr;
    Word word = Word::real;
};

template <auto member>
inline constexpr Feed feed = []
{
    using Field = std::remove_cvref_t<decltype (std::declval<BlockSettings&>().*member)>;
    Feed f;
    f.store = [] (BlockSettings& s, std::uint32_t w) noexcept
    {
        if constexpr (std::is_same_v<Field, float>)
            s.*member = std::bit_cast<float> (w);
        else if constexpr (std::is_same_v<Field, bool>)
            s.*member = w != 0;
        else
            s.*member = static_cast<Field> (std::bit_cast<std::int32_t> (w)); // ints and enums alike
    };
    f.word = std::is_same_v<Field, float> ? Word::real : (std::is_same_v<Field, bool> ? Word::flag : Word::index);
    return f;
}();

struct FieldOf
{
    const char* id;
    Feed feed;
};

// clang-format off
inline constexpr std::array fields {
    FieldOf { "bypass",            feed<&BlockSettings::bypass> },
    FieldOf { "mode",              feed<&BlockSettings::mode> },
    FieldOf { "speed",             feed<&BlockSettings::speed> },
    FieldOf { "range",             feed<&BlockSettings::range> },
    FieldOf { "resonance",         feed<&BlockSettings::resonance> },
    FieldOf { "sensitivity",       feed<&BlockSettings::sensitivity> },
    FieldOf { "attack",            feed<&BlockSettings::attack> },
    FieldOf { "depth",             feed<&BlockSettings::depth> },
    FieldOf { "mix",               feed<&BlockSettings::mix> },
    FieldOf { "tempoSync",         feed<&BlockSettings::tempoSync> },
    FieldOf { "filterType",        feed<&BlockSettings::filterType> },
    FieldOf { "lfoWaveform",       feed<&BlockSettings::lfoWaveform> },
    FieldOf { "quality",           feed<&BlockSettings::quality> },
    FieldOf { "cabinet",           feed<&BlockSettings::cabinet> },
    FieldOf { "cabinet2mic",       feed<&BlockSettings::cabinet2mic> },
    FieldOf { "cabinetRate",       feed<&BlockSettings::cabinetRate> },
    FieldOf { "cabinetMicSpacing", feed<&BlockSettings::cabinetMicSpacing> },
    FieldOf { "cabinetMicAngle",   feed<&BlockSettings::cabinetMicAngle> },
    FieldOf { "otaModel",          feed<&BlockSettings::otaModel> },
    FieldOf { "output",            feed<&BlockSettings::outputGain> },
};
// clang-format on

namespace detail
{
    consteval std::array<Feed, table.size()> feedsInTableOrder()
    {
        std::array<Feed, table.size()> byRow {};
        for (const auto& f : fields)
        {
            const int row = indexOf (f.id);
            if (row < 0 || byRow[(size_t) row].store != nullptr)
                throw "a feed names no parameter, or one parameter twice";
            byRow[(size_t) row] = f.feed;
        }
        return byRow;
    }

    consteval bool feedsFitTheirRows()
    {
        const auto byRow = feedsInTableOrder();
        for (size_t i = 0; i < table.size(); ++i)
        {
            // Every parameter feeds one field, of the word its conversion yields, and no field is fed twice.
            if (byRow[i].store == nullptr || byRow[i].word != wordOf (table[i].toEngine))
                return false;
            for (size_t j = 0; j < i; ++j)
                if (byRow[j].store == byRow[i].store)
                    return false;
        }
        return true;
    }
} // namespace detail

static_assert (detail::feedsFitTheirRows(), "each parameter feeds one engine field of its conversion's word");

/** By table row: the field each parameter feeds. */
inline constexpr auto feeds = detail::feedsInTableOrder();

//==============================================================================
// The engine's conversions of plain values.

using velmor::wrapDegrees;

inline float squaredGain (float value, float lo, float hi) noexcept
{
    const float c = std::clamp (value, lo, hi);
    return std::clamp (c * c * 0.0004f, 0.0f, 4.0f);
}

inline int clampedIndex (float value, int lastIndex) noexcept
{
    const int i = static_cast<int> (value);
    return i < 0 ? 0 : (i > lastIndex ? lastIndex : i);
}

/** A plain value as the one word the engine's field receives (see Feed). */
inline std::uint32_t toEngineWord (const Row& row, float v) noexcept
{
    switch (row.toEngine)
    {
        case ToEngine::clamped: return std::bit_cast<std::uint32_t> (std::clamp (v, row.minimum, row.maximum));
        case ToEngine::percentToFraction:
            return std::bit_cast<std::uint32_t> (std::clamp (v, row.minimum, row.maximum) * 0.01f);
        case ToEngine::squaredGain: return std::bit_cast<std::uint32_t> (squaredGain (v, row.minimum, row.maximum));
        case ToEngine::wrappedDegrees: return std::bit_cast<std::uint32_t> (wrapDegrees (v));
        case ToEngine::truncatedIndex: return std::bit_cast<std::uint32_t> (static_cast<std::int32_t> (v));
        case ToEngine::clampedIndex:
            return std::bit_cast<std::uint32_t> (static_cast<std::int32_t> (clampedIndex (v, numChoices (row) - 1)));
        case ToEngine::switchedOn: return v > 0.5f ? 1u : 0u;
    }
    return 0;
}

} // namespace velmor::params
