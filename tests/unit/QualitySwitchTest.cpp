// Oversampling chains: the common latency, the delay each chain really has, and the crossfade
// from one chain to another when "quality" changes.

#include "BlockRunner.h"
#include "tests/shared/PhaseDelay.h"

#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velmor;
using namespace velmor::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
}

// The filter runs at 1, 2, 4 or 8 times the host rate; whatever the chain, the reported latency is
// 64 samples and the whole-sample part of it is compensated. The fraction of the two highest
// settings is not.
TEST (Oversampling, ImpulseWithDryMixArrivesAtTheChainDelay)
{
    struct Case
    {
        int quality;
        double delay;
    };
    for (const auto& c : { Case { 0, 64.0 }, Case { 1, 64.0 }, Case { 2, 64.5 }, Case { 3, 64.25 } })
    {
        PreparedProcessor fx;
        fx.set ("quality", (float) c.quality);
        fx.set ("mix", 0.0f);
        fx.prepare (rate, block);
        EXPECT_EQ (fx.processor->getLatencySamples(), 64);

        const int at = 200;
        StereoSignal input (16 * block);
        input.left[(size_t) at] = input.right[(size_t) at] = 0.5f;
        const auto out = runBlocks (fx, input, block);

        for (double hz : { 300.0, 1000.0, 4000.0, 9000.0 })
        {
            const double coreRate = rate * (1 << c.quality);
            EXPECT_NEAR (phaseDelay (out.left, at, hz, rate, coreRate, 64.0), c.delay, 0.01) << "quality " << c.quality << " at " << hz;
            EXPECT_NEAR (phaseDelay (out.right, at, hz, rate, coreRate, 64.0), c.delay, 0.01) << "quality " << c.quality << " at " << hz;
        }

        // Nothing leaves before the impulse went in.
        for (int k = 0; k < at; ++k)
            ASSERT_EQ (out.left[(size_t) k], 0.0f) << "quality " << c.quality << " k " << k;
    }
}

TEST (Oversampling, LatencyIsSixtyFourAtEveryRateQualityAndAfterSwitching)
{
    for (double r : { 44100.0, 48000.0, 96000.0 })
    {
        for (int quality = 0; quality < 4; ++quality)
        {
            PreparedProcessor fx;
            fx.set ("quality", (float) quality);
            fx.prepare (r, block);
            EXPECT_EQ (fx.processor->getLatencySamples(), 64) << r << " quality " << quality;
            EXPECT_EQ (fx.processor->getEngine().getCurrentChain(), quality);

            const auto input = sineSignal (12 * block, r, 440.0, 440.0, 0.3f);
            runBlocks (fx, input, block, [&] (int b)
                       {
                fx.set ("quality", (float) ((quality + b) % 4));
                EXPECT_EQ (fx.processor->getLatencySamples(), 64); });
            EXPECT_EQ (fx.processor->getLatencySamples(), 64);
        }
    }
}

// A quality change plays the old chain alone for the new chain's compensation, then fades to the
// new chain over the request block's length with equal power. The input is periodic in 64
// samples, so the new chain, which stood still for whole blocks, resumes on consistent history and
// each chain's output is known from a processor that never switches.
TEST (Oversampling, QualitySwitchHoldsTheOldChainThenFadesWithEqualPower)
{
    struct Case
    {
        int from, to, oldAlone;
    };
    for (const auto& c : { Case { 2, 3, 0 }, Case { 2, 0, 64 }, Case { 0, 1, 15 }, Case { 3, 2, 5 }, Case { 1, 0, 64 } })
    {
        const int primeBlocks = 20, otherBlocks = 24, recorded = 3;
        const int total = primeBlocks + otherBlocks + recorded;
        const auto input = sineSignal (total * block, rate, 750.0, 750.0, 0.5f, 1.0);

        PreparedProcessor fx, oldOnly, newOnly;
        fx.set ("quality", (float) c.to);
        oldOnly.set ("quality", (float) c.from);
        newOnly.set ("quality", (float) c.to);
        for (auto* p : { &fx, &oldOnly, &newOnly })
        {
            p->set ("mix", 0.0f);
            p->prepare (rate, block);
        }

        const auto& engine = fx.processor->getEngine();
        const int requestBlock = primeBlocks + otherBlocks;
        const auto out = runBlocks (fx, input, block, [&] (int b)
                                    {
            if (b == primeBlocks)
                fx.set ("quality", (float) c.from);
            if (b == requestBlock)
            {
                ASSERT_EQ (engine.getCurrentChain(), c.from);
                fx.set ("quality", (float) c.to);
            }
            if (b == requestBlock + 1)
            {
                // The fade spans the old-alone part plus one block.
                EXPECT_EQ (engine.getCurrentChain(), c.oldAlone > 0 ? c.from : c.to);
                EXPECT_EQ (engine.getPendingChain(), c.to);
            } });
        const auto a = runBlocks (oldOnly, input, block);
        const auto b = runBlocks (newOnly, input, block);
        EXPECT_EQ (engine.getCurrentChain(), c.to);

        const auto& table = EqualPowerTable::get();
        double worstStep = 0.0, referenceStep = 0.0;
        for (int t = 0; t < recorded * block; ++t)
        {
            const size_t i = (size_t) (requestBlock * block + t);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float oldSample = a.channel (ch)[i];
                const float newSample = b.channel (ch)[i];
                float expected = newSample, newShare = 1.0f;
                if (t < c.oldAlone)
                {
                    expected = oldSample;
                    newShare = 0.0f;
                }
                else if (t < c.oldAlone + block)
                {
                    const float x = ((float) (t - c.oldAlone) + 0.5f) / (float) block;
                    expected = table.crossfade (oldSample, newSample, x);
                    newShare = table.lookup (x).sinGain;
                }

                // The new chain's DC blockers start from the old chain's state, taken at another
                // rate; the small offset that leaves decays at 10 Hz, so its share is allowed 2 %.
                ASSERT_NEAR (out.channel (ch)[i], expected, 1e-5 + 0.02 * newShare) << c.from << " -> " << c.to << " t " << t;

                worstStep = std::max (worstStep, (double) std::abs (out.channel (ch)[i] - out.channel (ch)[i - 1]));
                referenceStep = std::max (referenceStep, (double) std::abs (a.channel (ch)[i] - a.channel (ch)[i - 1]));
            }
        }

        // No click: the fade of two nearly coherent chains lifts the level by at most 3 dB.
        EXPECT_LT (worstStep, 1.45 * referenceStep) << c.from << " -> " << c.to;
    }
}

// Requests follow each other block by block; the engine always ends on the last one. A request
// during a switch restarts it toward the newest choice; a request back to the chain still heard
// lets the running switch finish and then starts a switch back.
TEST (Oversampling, BackAndForthRequestsEndOnTheLastOne)
{
    struct Step
    {
        int requested, current, pending;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "restart toward the newest", { { 0, 2, 0 }, { 1, 2, 1 }, { 1, 1, 1 } } },
        { "back to the one still heard", { { 0, 2, 0 }, { 2, 0, 0 }, { 2, 0, 2 }, { 2, 2, 2 } } },
        { "one block each", { { 3, 3, 3 }, { 0, 3, 0 }, { 1, 3, 1 }, { 2, 3, 2 }, { 3, 2, 2 }, { 3, 3, 3 } } },
        { "to Off, redirected to High, then Off", { { 0, 2, 0 }, { 3, 3, 3 }, { 0, 3, 0 }, { 0, 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor fx;
        fx.prepare (rate, block);
        const auto input = sineSignal ((int) c.steps.size() * block, rate, 300.0, 300.0, 0.3f);
        const auto& engine = fx.processor->getEngine();

        runBlocks (fx, input, block, [&] (int b)
                   {
            if (b > 0)
            {
                const auto& done = c.steps[(size_t) b - 1];
                EXPECT_EQ (engine.getCurrentChain(), done.current) << c.name << " after block " << b - 1;
                EXPECT_EQ (engine.getPendingChain(), done.pending) << c.name << " after block " << b - 1;
            }
            fx.set ("quality", (float) c.steps[(size_t) b].requested); });

        EXPECT_EQ (engine.getCurrentChain(), c.steps.back().current) << c.name;
        EXPECT_EQ (engine.getPendingChain(), c.steps.back().pending) << c.name;
        EXPECT_EQ (engine.getCurrentChain(), c.steps.back().requested) << c.name;
    }
}

// Hosts may send empty blocks to deliver parameter changes; a quality request seen there must still
// get its crossfade in the next real block rather than switch at once.
TEST (Oversampling, EmptyBlockLeavesTheQualityRequestForTheNextBlock)
{
    PreparedProcessor fx;
    fx.prepare (rate, block);
    const auto& engine = fx.processor->getEngine();
    runBlocks (fx, sineSignal (4 * block, rate, 300.0, 300.0, 0.3f), block);

    fx.set ("quality", 0.0f);
    juce::AudioBuffer<float> empty (2, 0);
    fx.process (empty);
    EXPECT_EQ (engine.getCurrentChain(), 2);
    EXPECT_EQ (engine.getPendingChain(), 2);

    runBlocks (fx, sineSignal (block, rate, 300.0, 300.0, 0.3f), block);
    EXPECT_EQ (engine.getCurrentChain(), 2) << "64 samples of the old chain, then the fade";
    EXPECT_EQ (engine.getPendingChain(), 0);
}
