// Our half-band stages against the framework's oversampler they reproduce: the same input through
// both, up and (after the same in-place change, standing in for the filter) back down, must give
// the same bits at every quality, for any signal, block size or reset.

#include "engine/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace velmor;

namespace
{
// Also sizes both buffers. The largest block size used, 511, fits within it.
constexpr int maxBlock = 512;
constexpr int numChannels = 2;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

/** Index of the first sample whose bits differ, or -1. */
int firstDifference (const float* a, const float* b, int n)
{
    for (int k = 0; k < n; ++k)
        if (bitsOf (a[k]) != bitsOf (b[k]))
            return k;
    return -1;
}

/** Sample k (running count over the whole stream) of channel ch. */
using Signal = std::function<float (int ch, std::int64_t k)>;

struct Case
{
    const char* name;
    Signal signal;
    std::vector<int> blockSizes; // cycled
    // The reset happens at the start of the block with this index, before that block's input is
    // written.
    int resetAfterBlock; // both sides reset after this many blocks; -1 never
};

float noise (int ch, std::int64_t k)
{
    // A fixed pseudo-random sequence per channel in [-1, 1).
    std::uint32_t s = (std::uint32_t) (k * 2654435761u) ^ (std::uint32_t) (ch * 40503u + 1974u);
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The factor 2.3283064e-10 is about 2^-32, so s maps into [0, 1) and then into [-1, 1).
    return (float) s * 2.3283064e-10f * 2.0f - 1.0f;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        { "random", noise, { maxBlock }, -1 },
        { "silence", [] (int, std::int64_t)
          { return 0.0f; },
          { maxBlock },
          -1 },
        { "full-scale square", [] (int ch, std::int64_t k)
          { return ((k / (7 + ch)) % 2) == 0 ? 1.0f : -1.0f; },
          { maxBlock },
          -1 },
        { "full-scale alternating", [] (int ch, std::int64_t k)
          { return (k + ch) % 2 == 0 ? 1.0f : -1.0f; },
          { maxBlock },
          -1 },
        { "tiny values", [] (int ch, std::int64_t k)
          { return 1.0e-36f * noise (ch, k); },
          { maxBlock },
          -1 },
        { "random after reset", noise, { maxBlock }, 3 },
        { "odd block sizes", noise, { 1, 7, 13, 511, 64, 3, 17, 100, 15, 16, 33 }, -1 },
        { "odd block sizes after reset", noise, { 5, 509, 31 }, 4 },
    };
    return table;
}

/** What the filter would do to the up-sampled block, the same on both sides. */
void changeInPlace (float* samples, int m, int ch)
{
    for (int k = 0; k < m; ++k)
    {
        const float s = samples[k];
        // The noise term uses ch + 7 and the index within the block, so both sides add exactly the
        // same values for the same block.
        samples[k] = 0.75f * s - 0.1f * s * s * s + 0.05f * noise (ch + 7, k);
    }
}
}

TEST (HalfBandOversampler, SameBitsAsTheFrameworkOversamplerAtEveryQuality)
{
    // Quality 0 is not run. Each quality adds one half-band stage, so the up-sampled length is n
    // << quality.
    for (int quality = 1; quality <= 3; ++quality)
    {
        for (const auto& c : cases())
        {
            SCOPED_TRACE (std::string ("quality ") + std::to_string (quality) + ", " + c.name);

            auto framework = makeFrameworkOversampler (quality, numChannels);
            framework->initProcessing (maxBlock);
            HalfBandOversampler ours;
            ours.prepare (quality, numChannels, maxBlock);
            // The number of stages must equal the quality.
            ASSERT_EQ (ours.getNumStages(), quality);

            juce::AudioBuffer<float> theirs (numChannels, maxBlock), mine (numChannels, maxBlock);
            std::int64_t position = 0;
            const int numBlocks = 24;

            for (int b = 0; b < numBlocks; ++b)
            {
                if (b == c.resetAfterBlock)
                {
                    framework->reset();
                    ours.reset();
                }

                const int n = c.blockSizes[(size_t) b % c.blockSizes.size()];
                // For example, quality 3 with n = 511 gives m = 4088.
                const int m = n << quality;

                for (int ch = 0; ch < numChannels; ++ch)
                    for (int k = 0; k < n; ++k)
                        theirs.setSample (ch, k, c.signal (ch, position + k));
                // mine receives a copy of theirs, so both sides start each block from identical
                // bits.
                for (int ch = 0; ch < numChannels; ++ch)
                    mine.copyFrom (ch, 0, theirs, ch, 0, n);
                position += n;

                // The block wraps the first n samples of theirs, and processSamplesDown later
                // writes its result back into this same block.
                juce::dsp::AudioBlock<float> block (theirs.getArrayOfWritePointers(), (size_t) numChannels, (size_t) n);
                auto theirUp = framework->processSamplesUp (block);
                float* const* myUp = ours.processUp (mine.getArrayOfWritePointers(), numChannels, n);
                ASSERT_EQ ((int) theirUp.getNumSamples(), m);

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    // The up-sampled output is compared before changeInPlace, so a mismatch on the
                    // way up is reported separately from one on the way down.
                    const int at = firstDifference (theirUp.getChannelPointer ((size_t) ch), myUp[ch], m);
                    // at is -1 when the samples match, so jmax keeps the printed index at 0 or
                    // above.
                    ASSERT_EQ (at, -1) << "up, block " << b << ", channel " << ch << ": "
                                       << theirUp.getChannelPointer ((size_t) ch)[juce::jmax (at, 0)] << " vs " << myUp[ch][juce::jmax (at, 0)];
                    changeInPlace (theirUp.getChannelPointer ((size_t) ch), m, ch);
                    changeInPlace (myUp[ch], m, ch);
                }

                // Both down calls read the changed up-sampled data and write n samples back, into
                // theirs and mine respectively.
                framework->processSamplesDown (block);
                ours.processDown (mine.getArrayOfWritePointers(), numChannels, n);

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    const int at = firstDifference (theirs.getReadPointer (ch), mine.getReadPointer (ch), n);
                    ASSERT_EQ (at, -1) << "down, block " << b << ", channel " << ch << ": "
                                       << theirs.getSample (ch, juce::jmax (at, 0)) << " vs " << mine.getSample (ch, juce::jmax (at, 0));
                }
            }
        }
    }
}
