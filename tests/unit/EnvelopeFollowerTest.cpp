/*
 * Tests the envelope follower on its own and inside the processor. Time constants are measured by
 * stepping a follower until its level crosses the one-time-constant point. Settings are checked
 * against their clamps, and the output is checked as the root of the level. Through the processor
 * fixture, the tests check how speed sets the release in Envelope mode and that the published
 * level stops moving outside that mode.
 */
#include "ProcessorFixture.h"

#include "dsp/EnvelopeFollower.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;

namespace
{
// Sets the rate before the times. The clamp test shows the coefficients come from the clamped
// rate.
EnvelopeFollower preparedFollower (double rate, float attackMs, float releaseMs, float sensitivity = 6.0f)
{
    EnvelopeFollower f;
    f.prepare (rate);
    f.setSensitivity (sensitivity);
    f.setAttack (attackMs);
    f.setRelease (releaseMs);
    return f;
}

/** Samples until the level crosses the given value (rising or falling), or -1. */
int samplesUntil (EnvelopeFollower& f, float input, float threshold, bool rising, int limit)
{
    // Counts from 1, so the result is the number of steps taken. It returns -1 when no crossing
    // happens within `limit` steps.
    for (int k = 1; k <= limit; ++k)
    {
        f.step (input);
        if (rising ? f.level >= threshold : f.level <= threshold)
            return k;
    }
    return -1;
}
}

TEST (EnvelopeFollower, SilenceKeepsTheLevelAtZero)
{
    auto f = preparedFollower (48000.0, 1.5f, 90.0f);
    for (int k = 0; k < 48000; ++k)
        ASSERT_EQ (f.step (0.0f), 0.0f);
    EXPECT_EQ (f.level, 0.0f);
}

TEST (EnvelopeFollower, AttackTimeConstants)
{
    // Full-scale input at sensitivity 6 drives the detector to padeTanh (4), just above 1.
    const float top = padeTanh (4.0f);
    EXPECT_NEAR (top, 1.006f, 1.0e-3f);

    for (double rate : { 48000.0, 384000.0 })
        for (float attack : { 0.5f, 5.0f, 50.0f })
        {
            auto f = preparedFollower (rate, attack, 250.0f);
            // The target is 1 - e^-1, about 63.2% of the top level. At 48 kHz a 5 ms attack should
            // take 240 samples, give or take 2.
            const int n = samplesUntil (f, 1.0f, top * (1.0f - std::exp (-1.0f)), true, (int) rate);
            EXPECT_NEAR (n, attack * 0.001 * rate, 2.0) << attack << " ms at " << rate;
        }
}

TEST (EnvelopeFollower, ReleaseTimeConstants)
{
    for (double rate : { 48000.0, 384000.0 })
        for (float release : { 5.0f, 16.6666667f, 250.0f, 500.0f })
        {
            auto f = preparedFollower (rate, 0.5f, release);
            // 20 ms of full-scale input (960 samples at 48 kHz) to charge the level first.
            for (int k = 0; k < (int) (rate * 0.02); ++k)
                f.step (1.0f);
            const float start = f.level;
            // The level decays to e^-1, about 36.8% of its start. 250 ms at 384 kHz expects 96000
            // samples, give or take 960.
            const int n = samplesUntil (f, 0.0f, start * std::exp (-1.0f), false, (int) rate);
            // Single-precision coefficients this close to 1 are good to about 1 %.
            const double expected = release * 0.001 * rate;
            EXPECT_NEAR (n, expected, std::max (2.0, 0.01 * expected)) << release << " ms at " << rate;
        }
}

TEST (EnvelopeFollower, ClampsSettingsAndKeepsAtLeastEightKilohertz)
{
    // A rate of 4000 is raised to 8000. Attack 0.01 ms is raised to 0.5, release 9000 ms is cut to
    // 500, and sensitivity 40 is cut to 12. The attack coefficient is then exp(-1/4), about 0.779.
    auto f = preparedFollower (4000.0, 0.01f, 9000.0f, 40.0f);
    EXPECT_EQ (f.followerRate, 8000.0f);
    EXPECT_EQ (f.attackMs, 0.5f);
    EXPECT_EQ (f.releaseMs, 500.0f);
    EXPECT_EQ (f.sensitivity, 12.0f);
    EXPECT_EQ (f.attackCoefficient, std::exp (-1.0f / (0.5f * 8000.0f * 0.001f)));
    f.setRelease (1.0f);
    EXPECT_EQ (f.releaseMs, 5.0f);
}

TEST (EnvelopeFollower, ModulationIsTheRootOfTheLevel)
{
    auto f = preparedFollower (48000.0, 0.5f, 90.0f);
    for (int k = 0; k < 4800; ++k)
    {
        const float m = f.step (0.2f * std::sin (0.01f * (float) k));
        // Clamping before the root keeps the output within [0, 1] even when the level passes 1,
        // since the top is about 1.006.
        ASSERT_EQ (m, fastSqrt (clampValue (f.level, 0.0f, 1.0f)));
        ASSERT_GE (m, 0.0f);
        ASSERT_LE (m, 1.0f);
    }
}

TEST (EnvelopeFollower, SpeedSetsTheReleaseInEnvelopeMode)
{
    struct Case
    {
        float speed;
        float releaseMs;
    };
    // All four cases fit release = 250 / speed ms, capped at 500. Speed 15 gives 16.67 ms and
    // speed 0.05 is held at 500.
    const Case cases[] = { { 15.0f, 1000.0f / 60.0f }, { 1.0f, 250.0f }, { 0.5f, 500.0f }, { 0.05f, 500.0f } };

    for (const auto& c : cases)
    {
        velmor::test::PreparedProcessor fx;
        fx.set ("mode", 2.0f);
        fx.set ("speed", c.speed);
        fx.set ("tempoSync", 5.0f); // ignored in Envelope mode
        fx.prepare (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        fx.process (buffer);

        const auto& engine = fx.processor->getEngine();
        // Reads the first voice of the current chain's main core.
        const auto& voice = engine.getChain (engine.getCurrentChain()).mainCore.voices[0];
        EXPECT_NEAR (voice.envelope.releaseMs, c.releaseMs, 1.0e-3f) << c.speed;
        // In Envelope mode the effective rate is the raw speed, whatever tempoSync is set to.
        EXPECT_FLOAT_EQ (fx.processor->getEffectiveLfoHz(), c.speed);
    }
}

TEST (EnvelopeFollower, PublishedLevelFollowsTheLouderChannelAndFreezesOutsideEnvelopeMode)
{
    velmor::test::PreparedProcessor fx;
    fx.set ("mode", 2.0f);
    fx.set ("attack", 0.5f);
    fx.prepare (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);

    for (int block = 0; block < 20; ++block)
    {
        for (int k = 0; k < 480; ++k)
        {
            const float s = std::sin (0.05f * (float) (block * 480 + k));
            // The left channel is quiet and the right is loud. A level above 0.9 shows the louder
            // channel drives it.
            buffer.setSample (0, k, 0.02f * s);
            buffer.setSample (1, k, 0.9f * s);
        }
        fx.process (buffer);
    }

    const float loud = fx.processor->getEnvelopeLevel();
    EXPECT_GT (loud, 0.9f);
    EXPECT_LE (loud, 1.0f);

    // In mode 0 the published level must stay at its last Envelope-mode value.
    fx.set ("mode", 0.0f);
    for (int block = 0; block < 10; ++block)
    {
        buffer.clear();
        fx.process (buffer);
        EXPECT_EQ (fx.processor->getEnvelopeLevel(), loud) << block;
    }
}
