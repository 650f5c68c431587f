#pragma once

#include <array>

// Independent, deliberately plain transcription of the engine's numeric helpers,
// used only by the tests to check the engine sample by sample. Written from the
// documented arithmetic, not from engine/: keep it that way.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmor::reference
{
inline float clampF (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }
inline double clampD (double x, double lo, double hi) { return std::min (std::max (x, lo), hi); }

// x^2 is formed once and 9 x^2 is 9 * (x * x).
inline float padeTanh (float x)
{
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float fastSqrt (float x)
{
    if (x <= 0.0f)
        return 0.0f;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const std::uint32_t guessBits = 1597463007u - (bits >> 1);
    float a;
    std::memcpy (&a, &guessBits, sizeof (a));
    // 0.5 x a^2 is evaluated left to right: ((0.5 * x) * a) * a.
    a = a * (1.5f - 0.5f * x * a * a);
    a = a * (1.5f - 0.5f * x * a * a);
    return x * a;
}

inline std::uint32_t xorshift32 (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

inline float uniformOf (std::uint32_t state)
{
    return static_cast<float> (state) * 2.3283064365386963e-10f * 2.0f - 1.0f;
}

// 2^e by a cubic on the fraction and an exact power-of-two scaling.
inline float pow2Approx (float e)
{
    const float i = std::floor (e);
    const float f = e - i;
    const float q = ((0.055504f * f + 0.240226f) * f + 0.693147f) * f + 1.0f;
    return std::ldexp (q, static_cast<int> (i));
}

// Equal-power gains at position x (0..1) from a 1024-point quarter-cycle table, interpolated.
inline void equalPowerGains (float x, float& cosGain, float& sinGain)
{
    static const auto table = []
    {
        std::array<std::array<float, 2>, 1024> t {};
        for (int i = 0; i < 1024; ++i)
        {
            const double theta = (double) i / 1023.0 * 1.5707963267948966;
            t[(size_t) i] = { static_cast<float> (std::cos (theta)), static_cast<float> (std::sin (theta)) };
        }
        return t;
    }();
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    const float p = 1023.0f * x;
    const int i = static_cast<int> (p);
    const float f = p - static_cast<float> (i);
    const int j = std::min (i + 1, 1023);
    cosGain = table[(size_t) i][0] + (table[(size_t) j][0] - table[(size_t) i][0]) * f;
    sinGain = table[(size_t) i][1] + (table[(size_t) j][1] - table[(size_t) i][1]) * f;
}

struct DcBlocker
{
    float R = 0.995f, x1 = 0.0f, y1 = 0.0f;

    void prepare (double fs)
    {
        R = static_cast<float> (clampD (1.0 - 62.83185307179586 / fs, 0.99, 0.9999));
        x1 = y1 = 0.0f;
    }

    float step (float x)
    {
        const float y = R * y1 + (x - x1);
        x1 = x;
        y1 = y;
        if (std::abs (y) < 1e-15f)
            y1 = 0.0f;
        return y;
    }
};
} // namespace velmor::reference
