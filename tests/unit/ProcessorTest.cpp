/*
 * Checks the processor's identity, bus layouts, parameter cache, reported latency and tail length.
 * It also checks the exact output of the first block after prepare, mono-to-stereo copying, finite
 * output for non-finite input, and heap use during processing. PreparedProcessor sets parameters
 * in their plain units, prepares, and runs blocks. For the first block, the expected output is
 * rebuilt from a standalone DcBlocker and the 64-sample latency. The allocation test sweeps many
 * settings and block lengths and counts heap allocations made inside each processBlock call.
 */
#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include "dsp/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using velmor::test::PreparedProcessor;

// The processor exposes a single fixed program called "Default". Program changes and renames are
// accepted and have no effect, and every index returns the same name.
TEST (Processor, IdentityProgramsAndMidi)
{
    velmor::VelmorZUV1Processor p;
    EXPECT_EQ (p.getName(), "Velmor Devuru VO");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "Default");
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, AcceptsMonoOrStereoInToStereoOutOnly)
{
    velmor::VelmorZUV1Processor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only mono or stereo input into stereo output passes. A disabled bus on either side, a
    // surround input or a mono output is refused.
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, CacheIsPrimedAndFollowsParameters)
{
    PreparedProcessor fx;
    // The cache already holds a snapshot before prepare is ever called, with quality at standard.
    EXPECT_EQ (fx.processor->getParameterCache().snapshot().quality, velmor::Quality::standard);
    // Plain values pass through the cache's conversions: an angle of 360 wraps to 0, output 100
    // becomes a gain of 4, and mix 100 becomes 1.
    fx.set ("cabinetMicAngle", 360.0f);
    fx.set ("output", 100.0f);
    fx.set ("mix", 100.0f);
    const auto s = fx.processor->getParameterCache().snapshot();
    EXPECT_EQ (s.cabinetMicAngle, 0.0f);
    EXPECT_EQ (s.outputGain, 4.0f);
    EXPECT_EQ (s.mix, 1.0f);
}

TEST (Processor, ReportsSixtyFourSamplesOfLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        PreparedProcessor fx;
        fx.prepare (rate, 512);
        EXPECT_EQ (fx.processor->getLatencySamples(), 64) << rate;
    }
}

TEST (Processor, TailIsTheResonanceDecayTimeWithinBounds)
{
    velmor::VelmorZUV1Processor fresh;
    // Even before prepare, the tail lies within the bounds of 1 ms to 2 s.
    EXPECT_GE (fresh.getTailLengthSeconds(), 0.001);
    EXPECT_LE (fresh.getTailLengthSeconds(), 2.0);

    // Envelope mode on silence holds the cutoff at "range", so the tail is the decay time there.
    struct Case
    {
        float range, resonance;
        double expected;
    };
    // The first case works out to about 0.275 s (6.9078 × 10 / (π × 80)). The second computes to
    // about 0.37 ms, below the floor, so it must read as exactly 0.001.
    for (const auto& c : { Case { 80.0f, 10.0f, 6.907755278982137 * 10.0 / (juce::MathConstants<double>::pi * 80.0) },
                           Case { 3000.0f, 0.5f, 0.001 } })
    {
        PreparedProcessor fx;
        fx.set ("mode", 2.0f);
        fx.set ("range", c.range);
        fx.set ("resonance", c.resonance);
        fx.prepare (48000.0, 512);
        juce::AudioBuffer<float> silence (2, 512);
        // Forty silent blocks, about 0.43 s at 48 kHz, let the cutoff settle at range before the
        // tail is read.
        for (int block = 0; block < 40; ++block)
        {
            silence.clear();
            fx.process (silence);
        }
        EXPECT_NEAR (fx.processor->getTailLengthSeconds(), c.expected, 1e-4) << c.range;
    }
}

// The first block after a prepare has no earlier block to fade from: with "mix" at 0 and no
// oversampling its output is exactly the DC-blocked input delayed by the reported latency.
TEST (Processor, FirstBlockAfterPrepareRunsWithoutSettingsCrossfade)
{
    // Each mode runs with a non-default filter type and model; at mix 0 none of them may reach the
    // output.
    for (int mode : { 0, 1, 2 })
    {
        PreparedProcessor fx;
        fx.set ("quality", 0.0f);
        fx.set ("mix", 0.0f);
        fx.set ("mode", (float) mode);
        fx.set ("filterType", 3.0f);
        fx.set ("otaModel", 1.0f);
        fx.prepare (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        for (int k = 0; k < 256; ++k)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, k, 0.5f * std::sin (0.05f * (float) k + (float) ch));
        const juce::AudioBuffer<float> input (buffer);
        fx.process (buffer);

        // At mix 0 the dry path's equal-power gain is cos 0, exactly 1.
        const float dryGain = std::cos (0.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            // A fresh blocker per channel, fed from the first sample, tracks the processor's own
            // blocker state exactly, which the bit-exact comparison needs.
            velmor::DcBlocker blocker;
            blocker.prepare (48000.0);
            for (int k = 0; k < 256; ++k)
            {
                // Output k is the blocked input at k − 64, so output 100 carries input 36. The
                // first 64 outputs are the delay's initial silence.
                const float expected = k < 64 ? 0.0f : blocker.process (input.getSample (ch, k - 64)) * dryGain;
                ASSERT_EQ (buffer.getSample (ch, k), expected) << "mode " << mode << " ch " << ch << " k " << k;
            }
        }
    }
}

TEST (Processor, MonoInputFeedsBothChannels)
{
    PreparedProcessor fx;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The layout is set before prepare. Channel 1 is cleared every block, so identical channels
    // show that the mono input was fed to both.
    ASSERT_TRUE (fx.processor->setBusesLayout (layout));
    fx.prepare (48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        for (int k = 0; k < 128; ++k)
            buffer.setSample (0, k, 0.3f * std::sin (0.01f * (float) (block * 128 + k)));
        fx.process (buffer);

        // The comparison is exact, so both channels must go through identical processing.
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ (buffer.getSample (0, k), buffer.getSample (1, k));
    }
}

TEST (Processor, NonFiniteAndHugeInputGiveFiniteOutput)
{
    // Infinities, NaN, huge magnitudes, and 1e-40, which lies below the smallest normal float.
    const float nasty[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f, 1.0e-40f };

    for (int quality = 0; quality < 4; ++quality)
    {
        PreparedProcessor fx;
        fx.set ("quality", (float) quality);
        fx.set ("resonance", 10.0f);
        fx.set ("mix", 100.0f);
        fx.prepare (44100.0, 64);

        juce::AudioBuffer<float> buffer (2, 64);
        for (int block = 0; block < 100; ++block)
        {
            for (int k = 0; k < 64; ++k)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, k, (k + block) % 7 == 0 ? nasty[(size_t) ((k + block + ch) % 6)] : 0.2f);
            fx.process (buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 64; ++k)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, k))) << "quality " << quality;
        }
    }
}

// Real-time safety: after prepare, nothing in the block callback touches the heap, whatever the
// settings do between blocks (quality switches, discrete changes, cabinet and bypass fades).
TEST (Processor, ProcessBlockNeverAllocates)
{
    PreparedProcessor fx;
    fx.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    // The cabinet change holds for three seconds, long enough for the cabinet's smoothers to come
    // to rest and its settled path to run. Then silence, long enough to sleep, changes while
    // asleep, and sound that wakes it.
    struct Change
    {
        const char* id;
        float value;
        // Each change is held for this many blocks. Silent changes feed zeros so the engine can
        // fall asleep.
        int blocks = 12;
        bool silent = false;
    };
    const Change changes[] = {
        { "mode", 1 },
        { "quality", 3 },
        { "filterType", 2 },
        { "otaModel", 1 },
        { "cabinet", 2 },
        { "quality", 0 },
        { "mode", 2 },
        { "lfoWaveform", 4 },
        { "quality", 1 },
        { "bypass", 1 },
        { "output", 80 },
        { "tempoSync", 5 },
        { "bypass", 0 },
        { "cabinet", 0 },
        { "quality", 2 },
        { "cabinet", 2, 500 },
        { "mode", 1, 600, true },
        { "range", 900, 100, true },
        { "quality", 3, 300, true },
        { "lfoWaveform", 1, 12 },
        { "mix", 40, 400, true },
        { "mode", 0, 12 },
    };

    std::size_t allocations = 0;
    int block = 0;
    int asleepBlocks = 0;
    for (const auto& change : changes)
    {
        fx.set (change.id, change.value);

        for (int i = 0; i < change.blocks; ++i, ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    buffer.setSample (ch, k, change.silent ? 0.0f : 0.25f * std::sin (0.003f * (float) (block * 512 + k) * (float) (ch + 1)));

            // Lengths run from 64 (block 0) to at most 512, the size prepared for. For example,
            // block 5 gives 64 + 485 mod 449 = 100.
            const int n = 64 + (block * 97) % 449; // hosts vary the block length
            // The view is built outside the counted scope, so only allocations made inside
            // processBlock are counted.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            velmor::test::ScopedAllocationCounter counter;
            fx.process (view);
            allocations += counter.count();
            // Counting asleep blocks shows that the sleeping path also ran under the allocation
            // check.
            asleepBlocks += fx.processor->getEngine().isAsleep() ? 1 : 0;
        }
    }

    EXPECT_EQ (allocations, 0u);
    // If the engine never slept, the sleep and wake path would go unchecked.
    EXPECT_GT (asleepBlocks, 0);
}
