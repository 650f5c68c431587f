/*
 * Tests the modulation sources and how they reach the audio: the tempo-synced rate function, the
 * LFO's cycle and triggers, its rate glide, output smoothing and recovery, the Gaussian noise
 * source, and the sample-and-hold that latches noise on triggers. Unit tests call step() on an Lfo
 * or SampleAndHold one sample at a time and read its public fields (phase, output, trigger, held,
 * slewed). Integration tests go through PreparedProcessor or FilterCore, set parameters and then
 * prepare before processing blocks. Every Lfo here gets its rate and waveform before prepare, as
 * runningLfo sets them.
 */
#include "ProcessorFixture.h"

#include "dsp/FilterCore.h"
#include "dsp/Lfo.h"
#include "dsp/NoiseSource.h"
#include "dsp/SampleAndHold.h"
#include "dsp/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace velmor;

namespace
{
// Returns a ready-to-step oscillator by value, so each test owns separate phase and random state.
Lfo runningLfo (double rate, float hz, Waveform waveform)
{
    Lfo lfo;
    lfo.setTargetRate (hz);
    lfo.setWaveform (waveform);
    lfo.prepare (rate);
    return lfo;
}

/** A host play head that reports a fixed tempo, or none. */
struct FixedTempo final : juce::AudioPlayHead
{
    // Empty means the host reports no tempo; getPosition then returns a position with no bpm set.
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};
}

// Worked cases: a quarter note at 120 bpm lasts 0.5 s, giving 2 Hz; four bars are 16 beats (8 s),
// giving 0.125 Hz; eighths at 90 bpm are 1.5 x 2 = 3 Hz. Sixteenths at 300 bpm would be 20 Hz, but
// the result stops at 15 Hz, and four bars at 2 bpm (about 0.002 Hz) come out as 0.05 Hz. Envelope
// mode, a missing or NaN tempo and sync 0 all return the free speed.
TEST (TempoSync, NoteLengthsAtTheHostTempo)
{
    struct Case
    {
        float speed;
        int sync;
        Mode mode;
        std::optional<double> bpm;
        float expected;
    };
    const Case cases[] = {
        { 1.0f, 5, Mode::filter, 120.0, 2.0f }, // "1/4" at 120 bpm
        { 1.0f, 1, Mode::filter, 120.0, 0.125f }, // "4 Bars"
        { 1.0f, 3, Mode::sampleHold, 120.0, 0.5f }, // "1 Bar", Sample/Hold mode too
        { 1.0f, 6, Mode::filter, 90.0, 3.0f }, // "1/8"
        { 1.0f, 7, Mode::filter, 300.0, 15.0f }, // "1/16" at 300 bpm asks for 20 Hz
        { 1.0f, 1, Mode::filter, 2.0, 0.05f }, // "4 Bars" at 2 bpm
        { 3.5f, 5, Mode::envelope, 120.0, 3.5f }, // Envelope mode ignores the tempo
        { 3.5f, 5, Mode::filter, std::nullopt, 3.5f }, // no tempo from the host
        { 3.5f, 0, Mode::filter, 120.0, 3.5f }, // "Off"
        { 3.5f, 5, Mode::filter, std::numeric_limits<double>::quiet_NaN(), 3.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (effectiveModulationRate (c.speed, c.sync, c.mode, c.bpm), c.expected)
            << "sync " << c.sync << " mode " << (int) c.mode;
}

// Speed 4 with sync 5 ("1/4") gives 2 Hz at 120 bpm and 2.5 Hz at 150 bpm. With no tempo it falls
// back to the free 4 Hz, and the change shows up after a single block.
TEST (TempoSync, ProcessorPublishesTheSyncedRate)
{
    velmor::test::PreparedProcessor fx;
    FixedTempo head;
    fx.processor->setPlayHead (&head);
    fx.set ("speed", 4.0f);
    fx.set ("tempoSync", 5.0f);
    fx.prepare (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);

    const std::optional<double> tempos[] = { 120.0, 150.0, std::nullopt };
    const float expected[] = { 2.0f, 2.5f, 4.0f };

    for (size_t i = 0; i < 3; ++i)
    {
        head.bpm = tempos[i];
        buffer.clear();
        fx.process (buffer);
        EXPECT_FLOAT_EQ (fx.processor->getEffectiveLfoHz(), expected[i]);
    }

    // Detaches the play head before the stack object it points to is destroyed.
    fx.processor->setPlayHead (nullptr);
}

// At 2 Hz and 8000 Hz a cycle is 4000 samples. 5.2 s covers 10.4 cycles, so each waveform must
// trigger 10 times, and consecutive triggers must be 4000 samples apart, give or take 2.
TEST (Lfo, TriggersOncePerCycleForEveryWaveform)
{
    const double rate = 8000.0;
    for (Waveform waveform : { Waveform::triangle, Waveform::sine, Waveform::square, Waveform::sawtooth })
    {
        auto lfo = runningLfo (rate, 2.0f, waveform);
        std::vector<int> triggers;
        for (int k = 0; k < (int) (rate * 5.2); ++k)
        {
            lfo.step();
            if (lfo.trigger)
                triggers.push_back (k);
        }

        ASSERT_EQ (triggers.size(), 10u) << "waveform " << (int) waveform;
        for (size_t i = 1; i < triggers.size(); ++i)
            EXPECT_NEAR (triggers[i] - triggers[i - 1], 4000, 2) << "waveform " << (int) waveform;
    }
}

// 10 Hz at 8000 Hz is 800 samples a cycle, so 80000 samples hold 100 cycles. A wrap is detected as
// the phase going down, and the level may change only then. The trigger must fire exactly when the
// output goes from negative to zero or above.
TEST (Lfo, RandomStepsOnlyAtWrapsAndTriggersOnUpwardCrossings)
{
    auto lfo = runningLfo (8000.0, 10.0f, Waveform::random);
    float previousPhase = 0.0f;
    int changes = 0;

    for (int k = 0; k < 80000; ++k)
    {
        const float before = lfo.output;
        lfo.step();
        const bool wrapped = lfo.phase < previousPhase;
        previousPhase = lfo.phase;

        if (lfo.output != before)
        {
            ++changes;
            ASSERT_TRUE (wrapped) << k;
        }

        ASSERT_EQ (lfo.trigger, lfo.output >= 0.0f && before < 0.0f) << k;
        ASSERT_GE (lfo.output, -1.0f);
        ASSERT_LE (lfo.output, 1.0f);
    }

    EXPECT_GT (changes, 90); // 100 cycles, each with a fresh level
}

// After 12000 samples at 1 Hz the phase is 0.25. Changing the target rate and waveform neither
// jumps the rate nor resets the phase, so the next step advances only by about 1/48000.
TEST (Lfo, RateGlidesAndTheWaveformDoesNotRestart)
{
    auto lfo = runningLfo (48000.0, 1.0f, Waveform::triangle);
    for (int k = 0; k < 12000; ++k)
        lfo.step();

    const float phase = lfo.phase;
    lfo.setTargetRate (10.0f);
    lfo.setWaveform (Waveform::sine);
    lfo.step();
    EXPECT_LT (lfo.currentRate, 1.01f);
    EXPECT_NEAR (lfo.phase, phase + 1.0f / 48000.0f, 1.0e-5f);

    // The glide's time constant is 10000 samples of the oscillator's rate.
    for (int k = 1; k < 10000; ++k)
        lfo.step();
    // After one time constant an exponential glide from 1 to 10 Hz has covered 1 - 1/e of the
    // distance, leaving it at 10 - 9/e, about 6.69 Hz.
    EXPECT_NEAR (lfo.currentRate, 10.0f - 9.0f * std::exp (-1.0f), 0.01f);
}

// The square jumps by 2 units each half-cycle. The smoothed output must spread that jump over many
// samples (below 0.02 per sample) but still follow it (above 0.005 per sample).
TEST (Lfo, StepsReachTheFilterSoftened)
{
    auto lfo = runningLfo (48000.0, 1.0f, Waveform::square);
    float largestStep = 0.0f, previous = 0.0f;
    for (int k = 0; k < 96000; ++k)
    {
        lfo.step();
        largestStep = std::max (largestStep, std::abs (lfo.smoothedOutput - previous));
        previous = lfo.smoothedOutput;
    }
    EXPECT_LT (largestStep, 0.02f); // a 2-unit jump spread over 3.5 ms
    EXPECT_GT (largestStep, 0.005f);
}

// A NaN rate and an infinite phase, written in directly, must each become finite again after a
// single step, and must not leak into the smoothed output.
TEST (Lfo, RecoversFromNonFiniteRateOrPhase)
{
    auto lfo = runningLfo (48000.0, 3.0f, Waveform::sine);
    lfo.currentRate = std::numeric_limits<float>::quiet_NaN();
    lfo.step();
    EXPECT_TRUE (std::isfinite (lfo.currentRate));
    lfo.phase = std::numeric_limits<float>::infinity();
    lfo.step();
    EXPECT_TRUE (std::isfinite (lfo.phase));
    EXPECT_TRUE (std::isfinite (lfo.smoothedOutput));
}

// Default-constructed oscillators start from different, nonzero random states. At 15 Hz over one
// second, more than 7000 of 8000 samples must differ, so nearly every held level differs.
TEST (Lfo, TwoInstancesGiveDifferentRandomSequences)
{
    Lfo a, b;
    EXPECT_NE (a.randomState, b.randomState);
    EXPECT_NE (a.randomState, 0u);

    a.setWaveform (Waveform::random);
    b.setWaveform (Waveform::random);
    a.setTargetRate (15.0f);
    b.setTargetRate (15.0f);
    a.prepare (8000.0);
    b.prepare (8000.0);

    int differing = 0;
    for (int k = 0; k < 8000; ++k)
    {
        a.step();
        b.step();
        differing += a.output != b.output ? 1 : 0;
    }
    EXPECT_GT (differing, 7000);
}

// Uses the random LFO (as the test's name says) at 15 Hz on a square-wave input that flips every
// 80 samples. The mean absolute difference between the two instances over one second must exceed
// 1e-3.
TEST (Lfo, TwoPluginInstancesSoundDifferentInRandomMode)
{
    velmor::test::PreparedProcessor instances[2];
    std::vector<float> outputs[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& fx = instances[i];
        auto& out = outputs[i];
        fx.set ("lfoWaveform", 4.0f);
        fx.set ("speed", 15.0f);
        fx.set ("mix", 100.0f);
        fx.set ("resonance", 6.0f);
        fx.set ("quality", 0.0f);
        fx.prepare (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);

        for (int block = 0; block < 100; ++block)
        {
            for (int k = 0; k < 480; ++k)
                buffer.setSample (0, k, ((block * 480 + k) / 80) % 2 == 0 ? 0.3f : -0.3f);
            buffer.copyFrom (1, 0, buffer, 0, 0, 480);
            fx.process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        }
    }

    double difference = 0.0;
    for (size_t k = 0; k < outputs[0].size(); ++k)
        difference += std::abs (outputs[0][k] - outputs[1][k]);
    EXPECT_GT (difference / (double) outputs[0].size(), 1.0e-3);
}

// Over 200000 draws the mean must be near 0 and the mean square near 1, i.e. unit variance.
TEST (NoiseSource, GivesStandardNormalValues)
{
    NoiseSource noise;
    noise.seed (987654321u);
    double sum = 0.0, squares = 0.0;
    const int count = 200000;
    for (int k = 0; k < count; ++k)
    {
        const float n = noise.next();
        ASSERT_TRUE (std::isfinite (n));
        sum += n;
        squares += (double) n * n;
    }

    EXPECT_NEAR (sum / count, 0.0, 0.01);
    EXPECT_NEAR (squares / count, 1.0, 0.02);

    // Seed 0 must still leave a nonzero generator state.
    NoiseSource zero;
    zero.seed (0);
    EXPECT_NE (zero.state, 0u);
}

// Triggers every 97 samples. Between triggers the held value must droop by exactly the factor 1 -
// decayPerSample. The returned value must equal slewed, which moves toward held without passing it
// (1e-6 tolerance).
TEST (SampleAndHold, HeldValueChangesOnlyAtTriggersAndStaysWithinOne)
{
    for (float noiseScale : { 1.0f, 4.0f }) // as prepared, and scaled up to reach the clamp
    {
        SampleAndHold sh;
        sh.noise.seed (4242u);
        sh.prepare (48000.0);
        sh.noiseScale = noiseScale;

        const float droop = 1.0f - sh.decayPerSample;
        float reachedOne = 0.0f;

        for (int k = 0; k < 200000; ++k)
        {
            const bool trigger = k % 97 == 0;
            const float before = sh.held;
            const float slewedBefore = sh.slewed;
            const float value = sh.step (trigger);

            if (! trigger)
            {
                ASSERT_EQ (sh.held, before * droop) << k;
            }

            ASSERT_LE (std::abs (sh.held), 1.0f);
            ASSERT_EQ (value, sh.slewed);
            ASSERT_LE (std::abs (value - slewedBefore), std::abs (sh.held - slewedBefore) + 1.0e-6f);
            reachedOne = std::max (reachedOne, std::abs (sh.held));
        }

        // Only at scale 4 does the noise reach the clamp, so only then must |held| get near 1.
        if (noiseScale > 1.0f)
        {
            EXPECT_GT (reachedOne, 0.99f);
        }
    }
}

// Each clock takes, to within a fraction of a per cent, a fresh random value (standard deviation
// about 0.33, clamped to +-1): the noise's 100 Hz one-pole runs over the whole time since the
// previous clock, so neither the sample rate nor the quality (the core's rate) changes the spread.
TEST (SampleAndHold, HeldValuesSpreadAlikeAtEveryQualityAndSampleRate)
{
    for (double hostRate : { 44100.0, 48000.0, 96000.0 })
        for (int factor : { 1, 2, 4, 8 })
        {
            const double clockHz = 15.0; // the fastest clock: the shortest time for the one-pole
            SampleAndHold sh;
            sh.noise.seed (977u + (std::uint32_t) factor);
            sh.prepare (hostRate * factor);
            // For example, 44100 x 2 / 15 gives 5880 samples between clocks.
            const int interval = (int) (hostRate * factor / clockHz);
            const int clocks = 1500;
            double sum = 0.0, squares = 0.0;

            for (int c = 0; c < clocks; ++c)
            {
                for (int k = 0; k < interval; ++k)
                    sh.step (k == 0);

                sum += sh.held;
                squares += (double) sh.held * sh.held;
            }

            const double mean = sum / clocks;
            const double spread = std::sqrt (squares / clocks - mean * mean);
            const auto where = "rate " + std::to_string (hostRate) + " x" + std::to_string (factor) + " clock " + std::to_string (clockHz);
            EXPECT_GE (spread, 0.30) << where;
            EXPECT_LE (spread, 0.36) << where;
        }
}

// The one-pole's coefficient over a clock interval: at 15 Hz (the fastest clock) 1 - exp (-2 pi 100 /
// 15) leaves 6e-19 of the previous value, so each held value is the new random value itself.
TEST (SampleAndHold, EachClockTakesTheNewRandomValue)
{
    for (double rate : { 44100.0, 384000.0 })
    {
        SampleAndHold sh, fresh;
        sh.noise.seed (31337u);
        fresh.noise.seed (31337u);
        sh.prepare (rate);
        // Turns the droop off so the held value can be compared directly with the fresh draw.
        sh.decayOn = false;
        // 384000 / 15 rounds up to 25600 samples, so the interval is never shorter than a 15 Hz
        // clock.
        const int interval = (int) std::ceil (rate / 15.0);

        for (int c = 0; c < 200; ++c)
        {
            for (int k = 0; k < interval; ++k)
                sh.step (k == 0);

            // The second source, seeded alike, yields the expected level with one draw per clock,
            // scaled by one third and clamped to +-1.
            const float expected = clampValue (fresh.noise.next() * 0.333333f, -1.0f, 1.0f);
            ASSERT_NEAR (sh.held, expected, 1.0e-5f + 0.001f * std::abs (expected)) << "rate " << rate << " clock " << c;
        }
    }
}

TEST (SampleAndHold, ChannelsStepTogetherToDifferentValues)
{
    FilterCore core;
    core.prepare (48000.0);
    FilterCore::Settings settings;
    settings.mode = Mode::sampleHold;
    settings.lfoRate = 10.0f;
    settings.resonance = 1.0f;
    settings.mix = 1.0f;
    core.applySettings (settings);

    float left[480], right[480];
    float* channels[] = { left, right };
    int differentSteps = 0, steps = 0;
    float heldLeft = 0.0f, heldRight = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        for (int k = 0; k < 480; ++k)
            left[k] = right[k] = 0.1f;
        core.process (channels, 2, 480);

        const auto& l = core.voices[0].sampleHold;
        const auto& r = core.voices[1].sampleHold;
        // A step is a relative change of more than 0.1% in the left held value since the previous
        // block.
        if (std::abs (l.held - heldLeft) > 1.0e-3f * std::abs (heldLeft))
        {
            ++steps;
            differentSteps += l.held != r.held ? 1 : 0;
        }
        heldLeft = l.held;
        heldRight = r.held;
    }

    // 200 blocks of 480 samples are 2 s at 48 kHz. Each left step must coincide with a different
    // right value, and the last values must differ too.
    EXPECT_GE (steps, 15); // 10 Hz clock over two seconds
    EXPECT_EQ (differentSteps, steps);
    EXPECT_NE (heldLeft, heldRight);
}
