/*
 * Checks the shared numeric helpers and the DC blocker against exact values and library functions:
 * the equal-power gain table's ends, interpolation and clamping, the square root, tanh and power
 * approximations, the xorshift generator and its mapping to floats, and the DC blocker's
 * rate-dependent coefficient and state flushing.
 */
#include "dsp/NumericHelpers.h"
#include "dsp/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;

TEST (EqualPowerTable, EndsAndMiddleAreEqualPower)
{
    // The table has 1024 entries: index 0 is gain 1 on the cosine side and index 1023 is the
    // quarter turn, where the sine side reaches exactly 1.
    const auto& table = EqualPowerTable::get();
    EXPECT_EQ (table.cosines()[0], 1.0f);
    EXPECT_EQ (table.sines()[0], 0.0f);
    EXPECT_FLOAT_EQ (table.cosines()[1023], (float) std::cos (1.5707963267948966));
    EXPECT_EQ (table.sines()[1023], 1.0f);

    for (float x : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
    {
        const auto g = table.lookup (x);
        EXPECT_NEAR (g.cosGain * g.cosGain + g.sinGain * g.sinGain, 1.0f, 1e-5f) << x;
    }
}

TEST (EqualPowerTable, LookupInterpolatesAndClamps)
{
    const auto& table = EqualPowerTable::get();
    const float x = 0.3f;
    // The expected value is rebuilt by hand: 1023 × 0.3 = 306.9, so entries 306 and 307 are
    // blended with weight 0.9 toward 307.
    const float p = 1023.0f * x;
    const int i = (int) p;
    const float f = p - (float) i;
    const auto g = table.lookup (x);
    EXPECT_EQ (g.cosGain, table.cosines()[(size_t) i] + (table.cosines()[(size_t) i + 1] - table.cosines()[(size_t) i]) * f);
    EXPECT_EQ (table.lookup (-3.0f).cosGain, 1.0f);
    EXPECT_EQ (table.lookup (7.0f).sinGain, 1.0f);
    EXPECT_EQ (table.crossfade (2.0f, 5.0f, 0.0f), 2.0f);
    EXPECT_EQ (table.crossfade (2.0f, 5.0f, 1.0f), 5.0f * table.sines()[1023] + 2.0f * table.cosines()[1023]);
}

TEST (FastSqrt, CloseToSqrtAndZeroForNonPositive)
{
    EXPECT_EQ (fastSqrt (0.0f), 0.0f);
    // Negative input gives 0 rather than NaN.
    EXPECT_EQ (fastSqrt (-4.0f), 0.0f);

    for (float x : { 1e-6f, 0.01f, 0.25f, 0.5f, 1.0f, 2.0f, 100.0f })
        EXPECT_NEAR (fastSqrt (x), std::sqrt (x), std::sqrt (x) * 1e-5f) << x;
}

TEST (PadeTanh, FollowsTanhOddAndBoundedOverItsRange)
{
    // Within [-4, 4], where the saturators hold its argument: close to tanh near zero, never more
    // than 3 % off, odd, and never beyond 1.006 in size (it touches 1 at 3 and ends at 172 / 171).
    for (float x = -4.0f; x <= 4.0f; x += 0.01f)
    {
        const float y = padeTanh (x);
        EXPECT_EQ (padeTanh (-x), -y) << x;
        EXPECT_NEAR (y, std::tanh (x), std::abs (x) < 0.5f ? 5e-3f : 0.03f) << x;
        EXPECT_LE (std::abs (y), 172.0f / 171.0f) << x;
    }
    EXPECT_EQ (padeTanh (3.0f), 1.0f);
}

TEST (Xorshift32, KnownSequenceAndUniformRange)
{
    std::uint32_t state = 1;
    // From state 1, shifts of 13 left, 17 right and 5 left give 1 → 8193 → 8193 → 270369, the
    // first value checked here.
    EXPECT_EQ (xorshift32 (state), 270369u);
    EXPECT_EQ (xorshift32 (state), 67634689u);
    EXPECT_EQ (xorshift32 (state), 2647435461u);

    // The mapping spreads the full 32-bit range over [-1, 1): 0 gives -1, the midpoint about 0 and
    // the top value just under 1.
    EXPECT_EQ (xorshiftUniform (0u), -1.0f);
    EXPECT_LT (xorshiftUniform (0xffffffffu), 1.0f + 1e-6f);
    EXPECT_NEAR (xorshiftUniform (0x80000000u), 0.0f, 1e-7f);
}

TEST (DcBlocker, CoefficientFollowsRateWithinBounds)
{
    struct Case
    {
        double rate;
        float expected;
    };
    // At ordinary rates the coefficient is 1 - 62.83185307179586 / rate, about 0.998575 at 44.1
    // kHz; at 1 kHz that formula gives about 0.937 and is clamped up to 0.99, and at 10 MHz it
    // gives about 0.9999937 and is clamped down to 0.9999.
    for (const auto& c : { Case { 44100.0, (float) (1.0 - 62.83185307179586 / 44100.0) },
                           Case { 352800.0, (float) (1.0 - 62.83185307179586 / 352800.0) },
                           Case { 1000.0, 0.99f },
                           Case { 1.0e7, 0.9999f } })
    {
        DcBlocker b;
        b.prepare (c.rate);
        EXPECT_EQ (b.r, c.expected) << c.rate;
    }
}

TEST (DcBlocker, RemovesDcAndFlushesTinyState)
{
    DcBlocker b;
    b.prepare (48000.0);
    float y = 0.0f;
    for (int i = 0; i < 48000; ++i)
        y = b.process (0.5f);
    // One second of constant 0.5 input must leave almost no output.
    EXPECT_NEAR (y, 0.0f, 1e-3f);

    DcBlocker tiny;
    tiny.prepare (48000.0);
    // A value this small still comes out unchanged.
    const float out = tiny.process (1e-16f);
    EXPECT_EQ (out, 1e-16f); // returned value is not flushed
    EXPECT_EQ (tiny.y1, 0.0f); // but the state is
}
