#pragma once

#include "dsp/Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace velmor
{

/** Quarter-cycle cos/sin table for equal-power crossfades, shared by every stage that fades. */
class EqualPowerTable
{
public:
    static constexpr int size = 1024;

    /** The process-wide table, built on first use (thread-safe). */
    static const EqualPowerTable& get();

    struct Gains
    {
        float cosGain;
        float sinGain;
    };

    /** Linear interpolation into the table at position x (clamped to [0, 1]). */
    Gains lookup (float x) const noexcept
    {
        x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
        const float p = static_cast<float> (size - 1) * x;
        const int i = static_cast<int> (p);
        const float f = p - static_cast<float> (i);
        const int j = i + 1 < size - 1 ? i + 1 : size - 1;
        return { c[(size_t) i] + (c[(size_t) j] - c[(size_t) i]) * f,
                 s[(size_t) i] + (s[(size_t) j] - s[(size_t) i]) * f };
    }

    /** Equal-power crossfade from a (position 0) to b (position 1). */
    float crossfade (float a, float b, float x) const noexcept
    {
        const auto g = lookup (x);
        return g.cosGain * a + g.sinGain * b;
    }

    const std::array<float, size>& cosines() const noexcept { return c; }
    const std::array<float, size>& sines() const noexcept { return s; }

private:
    EqualPowerTable();
    std::array<float, size> c {};
    std::array<float, size> s {};
};

/** Bit-trick inverse square root with two Newton steps, times x; 0.5 x a^2 groups left to right. */
inline float fastSqrt (float x) noexcept
{
    if (x <= 0.0f)
        return 0.0f;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits = 1597463007u - (bits >> 1);
    float a;
    std::memcpy (&a, &bits, sizeof (a));
    a = a * (1.5f - 0.5f * x * a * a);
    a = a * (1.5f - 0.5f * x * a * a);
    return x * a;
}

/** Rational tanh approximation, x (27 + x^2) / (27 + 9 x^2); callers clamp x to [-4, 4]. */
template <typename T>
inline T padeTanh (T x) noexcept
{
    const T x2 = x * x;
    return x * (T (27.0f) + x2) / (T (27.0f) + T (9.0f) * x2);
}

/** 2^e from a cubic on the fraction and an exact power-of-two scaling. */
template <typename T>
inline T fastExp2 (T e) noexcept
{
    const T i = floorLanes (e);
    const T f = e - i;
    const T q = ((T (0.055504f) * f + T (0.240226f)) * f + T (0.693147f)) * f + T (1.0f);

    // q lies in [1, 2), so for a normal power of two the product is exact and equals ldexp without
    // the library call; only the rare exponents outside that range (or a NaN) take the slow path.
    if (allLanes ((i >= T (-126.0f)) & (i <= T (127.0f))))
        return q * powerOfTwo (i);

    if constexpr (std::is_same_v<T, float>)
        return std::ldexp (q, static_cast<int> (i));
    else
        return perLane (e, [] (float x) noexcept
                        { return fastExp2 (x); });
}

/** One xorshift step, updating state. */
inline std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/** The generator's state as a uniform value in [-1, 1). */
inline float xorshiftUniform (std::uint32_t state) noexcept
{
    return static_cast<float> (state) * 2.3283064365386963e-10f * 2.0f - 1.0f;
}

/** True when the two values are the same bits: a step that leaves a value so has come to rest,
    down to the sign of a zero. */
template <typename T>
inline bool sameBits (const T& a, const T& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

template <typename T>
constexpr T clampValue (T v, T lo, T hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

/** An angle in degrees as its place on the circle, within [0, 360). */
inline float wrapDegrees (float degrees) noexcept
{
    float wrapped = std::fmod (degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped;
}

} // namespace velmor
