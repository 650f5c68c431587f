#pragma once

#include "engine/AudioEngine.h"

#include <cstdint>

namespace velmor::test
{

/** The oscillators and noise sources are seeded from addresses and the clock; this pins every
    chain's to fixed values, so two engines (or two runs) draw the same sequences. */
inline void pinSeeds (AudioEngine& engine)
{
    for (int q = 0; q < 4; ++q)
    {
        auto& chain = engine.getChain (q);
        int core = 0;
        for (auto* filterCore : { &chain.mainCore, &chain.shadowCore })
        {
            const auto base = (std::uint32_t) (0x51ed270bu + 977u * (std::uint32_t) (8 * q + core++));
            filterCore->oscillator.seedRandom (base);
            for (size_t j = 0; j < filterCore->voices.size(); ++j)
                filterCore->voices[j].seedNoise (base * 2654435761u + (std::uint32_t) j);
        }
    }
}

} // namespace velmor::test
