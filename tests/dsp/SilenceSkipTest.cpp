// Skipping the modulation over a silence lands where running it sample by sample does: the
// oscillator bit for bit, the sample-and-hold on the same draws.

#include "dsp/FilterCore.h"
#include "dsp/Lfo.h"
#include "dsp/SampleAndHold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace velmor;

namespace
{
struct Case
{
    double rate;
    float hz;
    Waveform waveform;
    std::int64_t steps;
};

/** A prepared oscillator, settled at hz, a little way into its cycle. */
Lfo settledLfo (const Case& c)
{
    Lfo lfo;
    lfo.prepare (c.rate);
    lfo.seedRandom (0x9e3779b9u);
    lfo.setWaveform (c.waveform);
    lfo.setTargetRate (c.hz);
    lfo.reset();
    for (int k = 0; k < 777; ++k)
        lfo.step();
    return lfo;
}
}

TEST (LfoSkip, LandsOnTheSameBitsAsSteppingWithTheSameTriggers)
{
    const Case cases[] = {
        { 48000.0, 1.0f, Waveform::triangle, 1 },
        { 48000.0, 1.0f, Waveform::triangle, 2 },
        { 48000.0, 1.0f, Waveform::triangle, 3 },
        { 48000.0, 2.0f, Waveform::triangle, 200000 },
        { 44100.0, 0.05f, Waveform::sine, 300000 },
        { 96000.0, 15.0f, Waveform::square, 1000003 },
        { 192000.0, 7.3f, Waveform::sawtooth, 777777 },
        { 384000.0, 13.0f, Waveform::random, 3000000 },
        { 384000.0, 0.37f, Waveform::triangle, 4000001 },
        { 8000.0, 15.0f, Waveform::sine, 99999 },
    };

    for (const auto& c : cases)
    {
        Lfo stepped = settledLfo (c);
        Lfo skipped = stepped;
        ASSERT_TRUE (skipped.rateSettled());

        std::vector<std::int64_t> steppedTriggers, skippedTriggers;
        for (std::int64_t k = 0; k < c.steps; ++k)
        {
            stepped.step();
            if (stepped.trigger)
                steppedTriggers.push_back (k);
        }

        skipped.skip (c.steps, [&] (std::int64_t index)
                      { skippedTriggers.push_back (index); });

        const auto label = ::testing::Message() << c.rate << " Hz, " << c.hz << " Hz LFO, waveform "
                                                << (int) c.waveform << ", " << c.steps << " steps";
        EXPECT_EQ (skipped.phase, stepped.phase) << label;
        EXPECT_EQ (skipped.output, stepped.output) << label;
        EXPECT_EQ (skipped.previousOutput, stepped.previousOutput) << label;
        EXPECT_EQ (skipped.heldRandom, stepped.heldRandom) << label;
        EXPECT_EQ (skipped.randomState, stepped.randomState) << label;
        EXPECT_EQ (skippedTriggers, steppedTriggers) << label;
        // The smoothing restarts at the raw output.
        EXPECT_EQ (skipped.smoothedOutput, skipped.output) << label;
    }
}

// The droop of a held value over many samples at once is the droop of each sample in turn.
TEST (SampleAndHoldSkip, DroopLandsOnTheSameBitsAsStepping)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (float start : { 0.9f, -0.3f, 0.0123f, -1.0f })
            for (std::int64_t steps : { 1, 2, 5, 1000, 48000, 4000000 })
            {
                SampleAndHold sh;
                sh.prepare (rate);
                const float factor = 1.0f - sh.decayPerSample;
                float stepped = start;
                for (std::int64_t k = 0; k < steps; ++k)
                    stepped = stepped * factor;

                EXPECT_EQ (SampleAndHold::droop (start, factor, steps), stepped) << rate << " Hz, from " << start << ", " << steps << " steps";
            }
}

// A skip followed by the modulation memory of single steps gives the smoothed output and the
// held values that stepping all the way gives, in every mode: the phase exactly, the rest to
// within where a float one-pole comes to rest (it stops moving once its step rounds away, up to
// 4e-5 short of its target at the highest rate).
TEST (FilterCoreSkip, SkipThenMemoryMatchesRunningTheSilence)
{
    for (int mode : { 0, 1, 2 })
        for (auto waveform : { Waveform::triangle, Waveform::random, Waveform::square })
            for (double rate : { 48000.0, 384000.0 })
            {
                FilterCore run, skip;
                for (auto* core : { &run, &skip })
                {
                    core->prepare (rate);
                    core->oscillator.seedRandom (12345u);
                    core->voices[0].seedNoise (777u);
                    core->voices[1].seedNoise (778u);
                    FilterCore::Settings s;
                    s.mode = static_cast<Mode> (mode);
                    s.lfoRate = 6.0f;
                    s.waveform = waveform;
                    core->applySettings (s);
                    // Takes the mode, and lets the rate glide from its prepared value to rest.
                    float left[512] = {}, right[512] = {};
                    float* channels[] = { left, right };
                    do
                        core->process (channels, 2, 512);
                    while (! core->oscillator.rateSettled());
                }

                const std::int64_t silence = (std::int64_t) (rate * 1.3);
                const std::int64_t memory = skip.modulationMemory();
                run.runSilentModulation (silence);
                skip.skipSilence (silence - memory);
                skip.runSilentModulation (memory);

                const auto label = ::testing::Message() << "mode " << mode << ", waveform " << (int) waveform << ", " << rate << " Hz";
                EXPECT_EQ (skip.oscillator.phase, run.oscillator.phase) << label;
                EXPECT_NEAR (skip.oscillator.smoothedOutput, run.oscillator.smoothedOutput, 1.0e-4f) << label;
                for (size_t j = 0; j < 2; ++j)
                {
                    EXPECT_EQ (skip.voices[j].sampleHold.held, run.voices[j].sampleHold.held) << label;
                    EXPECT_NEAR (skip.voices[j].sampleHold.slewed, run.voices[j].sampleHold.slewed, 1.0e-4f) << label;
                }
            }
}
