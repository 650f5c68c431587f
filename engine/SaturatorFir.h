#pragma once

#include <array>
#include <cstddef>

namespace velmor
{

/** 23-tap half-band-style FIR used as the up- and down-sampler around the Smooth model's saturator. */
struct SaturatorFir
{
    std::array<float, 32> ring {};
    int position = 0;

    void reset() noexcept
    {
        ring.fill (0.0f);
        position = 0;
    }

    /** Stores x and returns the filtered value; the even-distance taps around the centre are zero. */
    float push (float x) noexcept
    {
        ring[(std::size_t) position] = x;

        const auto h = [this] (int ago) noexcept { return ring[(std::size_t) ((position - ago) & 31)]; };

        const float y = 0.39989f * h (11)
                      + 0.251200944f * (h (10) + h (12))
                      + 0.0721016675f * (h (8) + h (14))
                      - 0.0335874557f * (h (6) + h (16))
                      + 0.0140516348f * (h (4) + h (18))
                      - 0.00477657886f * (h (2) + h (20))
                      + 0.00100979849f * (h (0) + h (22));

        position = (position + 1) & 31;
        return y;
    }

    void copyRunningState (const SaturatorFir& other) noexcept
    {
        ring = other.ring;
        position = other.position;
    }
};

} // namespace velmor
