/*
 * Keeps one atomic word per parameter-table row, starting from each row's converted default.
 * update converts a value into the row that indexOf finds. snapshot loads every word and passes it
 * to that row's feed to fill a BlockSettings.
 */
#include "processor/ParameterCache.h"
#include "processor/EngineFeeds.h"

namespace velmor
{

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "the audio thread reads these");
}

ParameterCache::ParameterCache() noexcept
{
    for (size_t i = 0; i < params::table.size(); ++i)
        words[i].store (params::toEngineWord (params::table[i], params::table[i].defaultValue), relaxed);
}

void ParameterCache::update (const char* id, float v) noexcept
{
    // A negative row means indexOf did not know the ID, and nothing is stored. With relaxed stores
    // and loads, one snapshot may mix values from different updates.
    const int row = params::indexOf (id);
    if (row >= 0)
        words[(size_t) row].store (params::toEngineWord (params::table[(size_t) row], v), relaxed);
}

BlockSettings ParameterCache::snapshot() const noexcept
{
    BlockSettings s;
    for (size_t i = 0; i < params::table.size(); ++i)
        params::feeds[i].store (s, words[i].load (relaxed));
    return s;
}

} // namespace velmor
