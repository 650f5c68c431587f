// The end of the block: output trim, bypass with its crossfade and reset, and releaseResources.

#include "AllocationCounter.h"
#include "BlockRunner.h"

#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;
using namespace velmor::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

void useDryPath (PreparedProcessor& fx, int quality = 0)
{
    fx.set ("quality", (float) quality);
    fx.set ("mix", 0.0f);
}
}

// "output" scales everything after the cabinet by (value / 50)^2, gliding linearly over 30 ms from
// wherever it was: 100 is x4 (+12.04 dB), 0 is silence, 50 is unity and costs nothing. After a
// prepare the glide starts from unity.
TEST (OutputStage, TrimGlidesLinearlyOverThirtyMilliseconds)
{
    struct Case
    {
        float value;
        float gain;
        bool beforePrepare;
    };
    for (const auto& c : { Case { 100.0f, 4.0f, false }, Case { 0.0f, 0.0f, false }, Case { 75.0f, 2.25f, false },
                           Case { 50.0f, 1.0f, false }, Case { 100.0f, 4.0f, true }, Case { 0.0f, 0.0f, true } })
    {
        const int changeBlock = c.beforePrepare ? 0 : 4;
        const auto input = sineSignal (12 * block, rate, 440.0, 660.0, 0.3f);

        PreparedProcessor unity, fx;
        useDryPath (unity);
        useDryPath (fx);
        if (c.beforePrepare)
            fx.set ("output", c.value);
        unity.prepare (rate, block);
        fx.prepare (rate, block);

        const auto reference = runBlocks (unity, input, block);
        const auto out = runBlocks (fx, input, block, [&] (int b)
                                    { if (b == changeBlock) fx.set ("output", c.value); });

        auto ramp = makeRamp (rate, 0.03, 1.0f);
        for (int k = 0; k < input.length(); ++k)
        {
            if (k == changeBlock * block)
                ramp.setTargetValue (c.gain);
            const float g = k >= changeBlock * block ? ramp.getNextValue() : 1.0f;

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (out.channel (ch)[(size_t) k], reference.channel (ch)[(size_t) k] * g)
                    << "output " << c.value << " k " << k;
        }

        // 30 ms after the change the trim has arrived exactly.
        const size_t settled = (size_t) (changeBlock * block + 1440);
        EXPECT_EQ (out.left[settled], reference.left[settled] * c.gain);

        // What a meter shows once the trim has arrived: "output" 100 is +12.04 dB.
        if (c.value == 100.0f)
        {
            double outPower = 0.0, referencePower = 0.0;
            for (size_t k = settled; k < (size_t) input.length(); ++k)
            {
                outPower += (double) out.left[k] * out.left[k];
                referencePower += (double) reference.left[k] * reference.left[k];
            }
            EXPECT_NEAR (10.0 * std::log10 (outPower / referencePower), 12.04, 0.005);
        }
    }
}

// Bypass on: 25 ms of equal-power crossfade from the effect to the input delayed by the reported
// latency (64 samples, where the effect plays too), then that delayed input exactly, and the
// engine is reset.
TEST (Bypass, FadesOutThenPassesTheInputUntouched)
{
    const auto input = sineSignal (12 * block, rate, 440.0, 550.0, 0.4f);
    const int onBlock = 4;

    PreparedProcessor effect, fx;
    for (auto* p : { &effect, &fx })
    {
        p->set ("cabinet", 2.0f);
        p->set ("output", 70.0f);
        p->prepare (rate, block);
    }

    const auto processed = runBlocks (effect, input, block);
    const auto out = runBlocks (fx, input, block, [&] (int b)
                                { fx.set ("bypass", b >= onBlock ? 1.0f : 0.0f); });

    const auto& table = EqualPowerTable::get();
    auto ramp = makeRamp (rate, 0.025, 1.0f);
    ramp.setTargetValue (0.0f);
    const int fadeEnd = onBlock * block + 1200;

    const int latency = fx.processor->getLatencySamples();
    ASSERT_EQ (latency, 64);

    for (int k = onBlock * block; k < input.length(); ++k)
    {
        const float x = ramp.getNextValue();
        for (int ch = 0; ch < 2; ++ch)
        {
            const size_t i = (size_t) k;
            const float dry = input.channel (ch)[(size_t) (k - latency)];
            const float expected = k < fadeEnd ? table.crossfade (dry, processed.channel (ch)[i], x) : dry;
            ASSERT_EQ (out.channel (ch)[i], expected) << "k " << k << " ch " << ch;
        }
    }

    EXPECT_TRUE (fx.processor->getEngine().isFullyBypassed());
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ (fx.processor->getEngine().getChain (q).cabinet.state.rotorPhase, 0.0f) << "reset at full bypass";
}

// Bypass off: the effect fades back in from a reset engine. Nothing of the audio from before the
// bypass may come back: not from the filter, the oversamplers, the compensation delays or the cabinet.
TEST (Bypass, FadesBackInFromAResetEngineWithoutStaleTails)
{
    for (int quality = 0; quality < 4; ++quality)
    {
        auto input = sineSignal (24 * block, rate, 440.0, 550.0, 0.4f);
        const int onBlock = 6, offBlock = 12;
        for (int k = onBlock * block; k < input.length(); ++k)
            input.left[(size_t) k] = input.right[(size_t) k] = 0.0f;

        PreparedProcessor fx;
        useDryPath (fx, quality);
        fx.set ("cabinet", 2.0f);
        fx.prepare (rate, block);

        const auto out = runBlocks (fx, input, block, [&] (int b)
                                    {
            fx.set ("bypass", b >= onBlock && b < offBlock ? 1.0f : 0.0f);
            if (b == offBlock)
            {
                EXPECT_TRUE (fx.processor->getEngine().isFullyBypassed());
            } });

        for (int k = offBlock * block; k < input.length(); ++k)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (out.channel (ch)[(size_t) k], 0.0f) << "quality " << quality << " k " << k;
    }
}

// With the input running on, the effect that fades back in is exactly that of an engine that was
// prepared while bypassed and is switched on at the same moment.
TEST (Bypass, ReturningEffectMatchesAFreshlyPreparedOne)
{
    for (int quality = 0; quality < 4; ++quality)
    {
        const auto input = sineSignal (20 * block, rate, 440.0, 550.0, 0.4f);
        const int onBlock = 4, offBlock = 10;

        PreparedProcessor used, fresh;
        useDryPath (used, quality);
        useDryPath (fresh, quality);
        fresh.set ("bypass", 1.0f);
        used.prepare (rate, block);
        fresh.prepare (rate, block);
        ASSERT_TRUE (fresh.processor->getEngine().isFullyBypassed());

        const auto a = runBlocks (used, input, block, [&] (int b)
                                  { used.set ("bypass", b >= onBlock && b < offBlock ? 1.0f : 0.0f); });
        const auto b = runBlocks (fresh, input, block, [&] (int i)
                                  { fresh.set ("bypass", i < offBlock ? 1.0f : 0.0f); });

        for (int k = offBlock * block; k < input.length(); ++k)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (a.channel (ch)[(size_t) k], b.channel (ch)[(size_t) k]) << "quality " << quality << " k " << k;
    }
}

// releaseResources clears every running state but keeps the chosen quality and the latency.
TEST (Processor, ReleaseResourcesClearsStateButKeepsQualityAndLatency)
{
    PreparedProcessor fx;
    useDryPath (fx, 3);
    fx.set ("cabinet", 2.0f);
    fx.prepare (rate, block);

    const auto input = sineSignal (10 * block, rate, 440.0, 550.0, 0.4f);
    runBlocks (fx, input, block, [&] (int b)
               { if (b == 3) fx.set ("quality", 1.0f); });
    ASSERT_EQ (fx.processor->getEngine().getCurrentChain(), 1);

    fx.processor->releaseResources();
    EXPECT_EQ (fx.processor->getLatencySamples(), 64);
    EXPECT_EQ (fx.processor->getEngine().getCurrentChain(), 1);
    EXPECT_EQ (fx.processor->getEngine().getPendingChain(), 1);

    const auto out = runBlocks (fx, StereoSignal (6 * block), block);
    for (int k = 0; k < out.length(); ++k)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (out.channel (ch)[(size_t) k], 0.0f) << "k " << k;
}

// A host that sends more samples than it prepared for gets them processed in slices of the
// prepared size: the same audio as with conforming blocks, without touching the heap.
TEST (Processor, OversizedBlockRunsInPreparedSlices)
{
    const auto input = sineSignal (8 * block, rate, 440.0, 550.0, 0.4f);

    PreparedProcessor conforming, oversized;
    for (auto* p : { &conforming, &oversized })
    {
        p->set ("cabinet", 2.0f);
        p->set ("quality", 3.0f);
        p->prepare (rate, block);
    }

    const auto expected = runBlocks (conforming, input, block);

    juce::AudioBuffer<float> buffer (2, 4 * block);
    std::size_t allocations = 0;
    for (int part = 0; part < 2; ++part)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 4 * block; ++k)
                buffer.setSample (ch, k, input.channel (ch)[(size_t) (part * 4 * block + k)]);

        {
            velmor::test::ScopedAllocationCounter counter;
            oversized.process (buffer);
            allocations += counter.count();
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 4 * block; ++k)
                ASSERT_EQ (buffer.getSample (ch, k), expected.channel (ch)[(size_t) (part * 4 * block + k)]) << k;
    }
    EXPECT_EQ (allocations, 0u);
}
