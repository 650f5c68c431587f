#pragma once

#include "dsp/NumericHelpers.h"

#include <cstdint>
#include <cstring>

namespace velmor
{

/** Standard normal values from the polar method on xorshift32 uniforms. */
struct NoiseSource
{
    std::uint32_t state = 1;
    float spare = 0.0f;
    bool hasSpare = false;

    /** Any seed works; zero (the generator's fixed point) is replaced by 1. */
    void seed (std::uint32_t value) noexcept
    {
        state = value != 0 ? value : 1u;
        hasSpare = false;
        spare = 0.0f;
    }

    float next() noexcept
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }

        float u = 0.0f, v = 0.0f, s = 0.0f;
        bool accepted = false;

        // Bounded rejection: the audio thread never waits on an unlucky run.
        for (int tries = 0; tries < 8 && ! accepted; ++tries)
        {
            std::uint32_t x1 = state;
            xorshift32 (x1);
            u = xorshiftUniform (x1);
            std::uint32_t x2 = x1;
            xorshift32 (x2);
            v = xorshiftUniform (x2);
            state = x2;
            s = u * u + v * v;
            accepted = s > 0.0f && s < 1.0f;
        }

        if (! accepted)
        {
            const float w1 = xorshiftUniform (xorshift32 (state));
            const float w2 = xorshiftUniform (xorshift32 (state));
            const float w3 = xorshiftUniform (xorshift32 (state));
            const float w4 = xorshiftUniform (xorshift32 (state));
            return (w1 + w2 + w3 + w4) * 0.5f;
        }

        // log2 (s) from the float's bit pattern, then sqrt (-2 ln s / s).
        std::uint32_t bits;
        std::memcpy (&bits, &s, sizeof (bits));
        const float l = static_cast<float> (bits) * 1.1920928955078125e-7f - 126.942696f;
        const float m = fastSqrt (l * 0.693147182f * -2.0f / s);
        spare = m * v;
        hasSpare = true;
        return m * u;
    }
};

} // namespace velmor
