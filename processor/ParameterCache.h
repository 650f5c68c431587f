#pragma once

#include "engine/BlockSettings.h"
#include "params/Parameters.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace velmor
{

/** The engine's converted copy of the parameters; each one word, written whole. */
class ParameterCache
{
public:
    /** Starts with every parameter's default, converted. */
    ParameterCache() noexcept;

    /** Converts and stores a parameter's value (in its own units); unknown IDs change nothing. */
    void update (const char* parameterId, float value) noexcept;

    /** One consistent-enough read of every field, taken once per block. */
    BlockSettings snapshot() const noexcept;

private:
    // By table row; what a word holds (float bits, index or flag) is the row's conversion.
    std::array<std::atomic<std::uint32_t>, params::table.size()> words;
};

} // namespace velmor
