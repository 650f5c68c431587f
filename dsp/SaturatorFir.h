#pragma once

#include <array>
#include <cstddef>

namespace velmor
{

/** The 23-tap half-band FIR around the Smooth model's saturator: y (n) = sum of c_i x (n - i),
    symmetric about the centre tap (11), whose even-distance neighbours are zero. h (ago) gives
    the input that many pushes back; summed in one fixed order for every lane type. */
template <typename T, typename History>
inline T saturatorFirSum (History h) noexcept
{
    T y = T (0.39989f) * h (11);
    y = y + T (0.251200944f) * (h (10) + h (12));
    y = y + T (0.0721016675f) * (h (8) + h (14));
    y = y - T (0.0335874557f) * (h (6) + h (16));
    y = y + T (0.0140516348f) * (h (4) + h (18));
    y = y - T (0.00477657886f) * (h (2) + h (20));
    return y + T (0.00100979849f) * (h (0) + h (22));
}

/** The FIR's history: a ring of the last 32 pushes. */
struct SaturatorFir
{
    static constexpr int oldestTap = 22;

    std::array<float, 32> ring {};
    int position = 0;

    void reset() noexcept
    {
        ring.fill (0.0f);
        position = 0;
    }

    /** Stores x and returns the filtered value. */
    float push (float x) noexcept
    {
        ring[(std::size_t) position] = x;
        const float y = saturatorFirSum<float> ([this] (int ago) noexcept
                                                { return ring[(std::size_t) ((position - ago) & 31)]; });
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
