// The whole-sample delay lines move blocks with block copies: every block length, shorter or
// longer than the delay, gives exactly the samples a one-sample-at-a-time line gives.

#include "dsp/ShortDelay.h"
#include "engine/SampleDelay.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace velmor;

namespace
{
/** The plainest delay: a queue that starts full of silence. */
struct QueueDelay
{
    // Holds exactly `delay` samples between calls, so each output is the input from `delay` pushes
    // earlier.
    std::deque<float> queue;

    // Starts with `delay` zeros, so the first `delay` outputs are silence. With delay 0 the queue
    // is empty and push returns its own input.
    explicit QueueDelay (int delay) : queue ((size_t) delay, 0.0f) {}

    // Appends before reading the front. With delay 2, pushes a, b, c return 0, 0, a.
    float push (float x)
    {
        queue.push_back (x);
        const float out = queue.front();
        queue.pop_front();
        return out;
    }
};

/** Block lengths around the interesting sizes, in an order that mixes them. */
std::vector<int> blockLengths (int delay)
{
    // The list includes 0 and the lengths just around the delay. For delay 0, delay - 1 is -1,
    // which the callers skip. For delay 1 it is 0, and the halved entry is held at 1 so it is
    // never 0.
    return { 1, 3, delay - 1, delay, delay + 1, 512, 0, 2, 2 * delay + 7, 100, delay > 1 ? delay / 2 : 1, 31, 16, 15, 17, 700 };
}

// A fixed signal in [-1, 1]. For t = 1, 7919 % 2001 is 1916, so the sample is 0.001 × 916 = 0.916.
float sampleAt (int t) { return 0.001f * (float) ((t * 7919) % 2001 - 1000); }
}

TEST (SampleDelay, BlocksOfAnyLengthMatchASampleAtATimeQueue)
{
    for (const int delay : { 1, 5, 11, 53, 64, 300 })
    {
        SampleDelay line;
        line.prepare (delay);
        QueueDelay reference (delay);
        int t = 0;

        // Three rounds over the lengths, so the ring wraps many times at different offsets.
        for (int round = 0; round < 3; ++round)
        {
            for (const int n : blockLengths (delay))
            {
                if (n < 0)
                    continue;

                // One extra element keeps data() pointing at real storage when n is 0.
                std::vector<float> block ((size_t) n + 1);
                for (int k = 0; k < n; ++k)
                    block[(size_t) k] = sampleAt (t + k);

                // Every third block only passes through the line, as the bypassed path feeds it.
                if ((t / 7) % 3 == 2)
                {
                    // remember stores the samples without changing the block. The reference is
                    // pushed with the same samples, so both histories stay the same.
                    line.remember (block.data(), n);
                    for (int k = 0; k < n; ++k)
                        reference.push (block[(size_t) k]);
                }
                else
                {
                    // process overwrites the block with delayed samples. That is why the reference
                    // is fed sampleAt values, not the block's contents.
                    line.process (block.data(), n);
                    for (int k = 0; k < n; ++k)
                        ASSERT_EQ (block[(size_t) k], reference.push (sampleAt (t + k))) << "delay " << delay << " block " << n << " sample " << k;
                }

                t += n;

                // And a single sample between blocks.
                float one = sampleAt (t);
                // A one-sample call after every block, so length 1 is tried at many ring
                // positions.
                line.process (&one, 1);
                ASSERT_EQ (one, reference.push (sampleAt (t)));
                ++t;
            }
        }

        // After reset, the first `delay` outputs must be zero even though every input is 1.0.
        line.reset();
        std::vector<float> silence ((size_t) delay + 3, 1.0f);
        line.process (silence.data(), (int) silence.size());
        for (int k = 0; k < delay; ++k)
            EXPECT_EQ (silence[(size_t) k], 0.0f) << "a reset line starts silent";
    }
}

// A line that is never prepared, and a line prepared with delay 0, both leave the samples as they
// are. remember does not write to the buffer either.
TEST (SampleDelay, AnUnpreparedOrZeroDelayLinePassesTheBlockThrough)
{
    SampleDelay unprepared, zero;
    zero.prepare (0);
    std::vector<float> block { 0.1f, 0.2f, 0.3f };

    unprepared.process (block.data(), 3);
    zero.process (block.data(), 3);
    zero.remember (block.data(), 3);
    EXPECT_EQ (block, (std::vector<float> { 0.1f, 0.2f, 0.3f }));
}

TEST (ShortDelay, BlocksMatchPushingEverySampleAtEveryDelayAndStart)
{
    // Tries every delay from 0 to maxDelay inclusive.
    for (int delay = 0; delay <= ShortDelay::maxDelay; ++delay)
    {
        ShortDelay byBlock, bySample;
        int t = 0;

        for (const int n : blockLengths (delay))
        {
            if (n < 0)
                continue;

            // A change of delay reads the history the ring kept, the same either way.
            const int now = (t / 13) % 2 == 0 ? delay : ShortDelay::maxDelay - delay;
            byBlock.setDelay (now);
            bySample.setDelay (now);

            std::vector<float> block ((size_t) n + 1);
            for (int k = 0; k < n; ++k)
                block[(size_t) k] = sampleAt (t + k);

            byBlock.process (block.data(), n);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ (block[(size_t) k], bySample.push (sampleAt (t + k))) << "delay " << now << " block " << n << " sample " << k;

            t += n;
        }

        // The ring contents and the write position must match too, not just the outputs, so later
        // blocks stay the same.
        EXPECT_EQ (byBlock.ring, bySample.ring);
        EXPECT_EQ (byBlock.position, bySample.position);
    }
}

TEST (ShortDelay, StridedBlocksMatchPushingEverySample)
{
    for (int delay = 0; delay <= ShortDelay::maxDelay; ++delay)
    {
        ShortDelay byBlock, bySample;
        byBlock.setDelay (delay);
        bySample.setDelay (delay);
        int t = 0;

        for (const int n : blockLengths (delay))
        {
            if (n < 0)
                continue;

            // Values four floats apart, as interleaved lanes hold them.
            std::vector<float> in ((size_t) (4 * n + 1), -1.0f), out ((size_t) (4 * n + 1), -1.0f);
            for (int k = 0; k < n; ++k)
                in[(size_t) (4 * k)] = sampleAt (t + k);

            // Reads n values 4 floats apart from `in` and writes n delayed values 4 floats apart
            // to `out`.
            byBlock.process (in.data(), out.data(), 4, n);
            for (int k = 0; k < n; ++k)
            {
                ASSERT_EQ (out[(size_t) (4 * k)], bySample.push (sampleAt (t + k))) << "delay " << delay << " block " << n << " sample " << k;
                ASSERT_EQ (out[(size_t) (4 * k + 1)], -1.0f) << "only every fourth value is written";
            }

            t += n;
        }

        EXPECT_EQ (byBlock.ring, bySample.ring);
        EXPECT_EQ (byBlock.position, bySample.position);
    }
}
