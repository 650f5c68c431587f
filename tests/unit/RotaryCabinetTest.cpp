// The rotating-speaker cabinet: its helpers, the rotor and microphones, and the cabinet stage of
// the block callback with its on/off crossfade.

#include "BlockRunner.h"

#include "dsp/NumericHelpers.h"
#include "dsp/RotaryCabinet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

using namespace velmor;
using namespace velmor::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

/** Short-term phase of a sine of known frequency, as delay in milliseconds, every hop samples. */
std::vector<double> delayTrackMs (const std::vector<float>& out, double hz, int from, int to, int hop)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const int period = (int) std::lround (rate / hz);
    std::vector<double> track;
    double previous = 0.0, unwrap = 0.0;

    for (int start = from; start + period <= to; start += hop)
    {
        double i = 0.0, q = 0.0;
        for (int k = start; k < start + period; ++k)
        {
            i += out[(size_t) k] * std::cos (w * k);
            q += out[(size_t) k] * std::sin (w * k);
        }

        double phase = std::atan2 (-i, q);
        if (! track.empty())
        {
            while (phase + unwrap - previous > juce::MathConstants<double>::pi)
                unwrap -= 2.0 * juce::MathConstants<double>::pi;
            while (phase + unwrap - previous < -juce::MathConstants<double>::pi)
                unwrap += 2.0 * juce::MathConstants<double>::pi;
        }
        previous = phase + unwrap;
        track.push_back (previous / w / rate * 1000.0);
    }

    return track;
}

double peakToPeak (const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element (v.begin(), v.end());
    return *hi - *lo;
}
}

TEST (RotaryCabinet, RotorSineIsExactAtQuarterTurnsAndCloseElsewhere)
{
    EXPECT_EQ (rotorSine (0.0f), 0.0f);
    EXPECT_EQ (rotorSine (0.25f), 1.0f);
    EXPECT_EQ (rotorSine (0.5f), 0.0f);
    EXPECT_EQ (rotorSine (0.75f), -1.0f);

    double worst = 0.0;
    for (int i = 0; i < 1000; ++i)
    {
        const float u = (float) i / 1000.0f;
        worst = std::max (worst, std::abs ((double) rotorSine (u) - std::sin (2.0 * juce::MathConstants<double>::pi * u)));
    }
    EXPECT_LT (worst, 0.002);
}

TEST (RotaryCabinet, CubicReadReproducesAStraightLineAcrossTheWrap)
{
    constexpr int size = 32;
    float line[size];
    const int writePosition = 5; // the newest sample sits just before it
    for (int back = 1; back <= size; ++back)
        line[(writePosition - back + size) % size] = 100.0f - 0.5f * (float) back;

    for (float delay : { 3.0f, 4.25f, 7.5f, 10.8f, 20.125f })
        EXPECT_NEAR (readCubic (line, size, writePosition, delay), 100.0f - 0.5f * delay, 1e-4f) << delay;
}

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
}

// The kernels run as float for one channel and as SIMD lanes for two: every lane must give the
// bits of the scalar form.
TEST (RotaryCabinet, RotorSineAndCubicReadGiveTheScalarBitsInEveryLane)
{
    for (int i = 0; i < 4000; i += 4)
    {
        float u[4];
        for (int j = 0; j < 4; ++j)
            u[j] = std::nextafter ((float) (i + j) / 4000.0f, j % 2 == 0 ? 1.0f : 0.0f);

        const SimdFloat lanes (_mm_setr_ps (u[0], u[1], u[2], u[3]));
        const SimdFloat sines = rotorSine (lanes);
        for (int j = 0; j < 4; ++j)
            ASSERT_TRUE (sameBits (laneOf (sines, j), rotorSine (u[j]))) << u[j];
    }

    constexpr int size = 37;
    float lines[4][size];
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < size; ++k)
            lines[j][k] = std::sin (0.37f * (float) k + (float) j) * (float) (j + 1);
    const float* const sources[4] = { lines[0], lines[1], lines[2], lines[3] };
    const float* const pair[4] = { lines[0], lines[1], lines[0], lines[1] };

    for (int writePosition = 0; writePosition < size; ++writePosition)
    {
        for (float delay = 0.5f; delay < 30.0f; delay += 0.37f)
        {
            const float delays[4] = { delay, delay + 3.1f, 1.0f + 0.5f * delay, 30.0f - delay };
            const SimdFloat apart (_mm_setr_ps (delays[0], delays[1], delays[2], delays[3]));
            const SimdFloat read = readCubic (sources, size, writePosition, apart);
            const SimdFloat stereo = readCubic (pair, size, writePosition, SimdFloat::stereo (delays[0], delays[1]));
            const SimdFloat sideBySide = readCubic (StereoSources { lines[0], lines[1] }, size, writePosition,
                                                    SimdFloat::stereo (delays[0], delays[1]));

            for (int j = 0; j < 4; ++j)
            {
                ASSERT_TRUE (sameBits (laneOf (read, j), readCubic (lines[j], size, writePosition, delays[j])))
                    << writePosition << " " << delays[j];
                ASSERT_TRUE (sameBits (laneOf (stereo, j), readCubic (lines[j % 2], size, writePosition, delays[j % 2])))
                    << writePosition << " " << delays[j % 2];
                ASSERT_TRUE (sameBits (laneOf (sideBySide, j), laneOf (stereo, j))) << writePosition << " " << delays[j % 2];
            }
        }
    }
}

// A mono block runs the float loop, a stereo one the lane loop. With one microphone both channels
// see the same rotor, so each channel of a stereo cabinet matches a mono cabinet fed that channel,
// bit for bit, through mode glides, rate changes and uneven blocks.
TEST (RotaryCabinet, MonoAndStereoLoopsGiveTheSameBitsPerChannel)
{
    for (const int firstMode : { 1, 2 })
    {
        RotaryCabinet both, leftOnly, rightOnly;
        for (auto* cab : { &both, &leftOnly, &rightOnly })
            cab->prepare (rate);

        juce::Random random (firstMode);
        std::vector<float> left (700), right (700), monoLeft (700), monoRight (700);
        int mode = firstMode;

        for (int b = 0; b < 120; ++b)
        {
            if (b % 25 == 24)
                mode = 3 - mode;
            const float hz = b < 60 ? 6.8f : 0.8f;
            const int n = 1 + (b * 97) % 700;

            for (int k = 0; k < n; ++k)
            {
                left[(size_t) k] = monoLeft[(size_t) k] = 0.5f * (random.nextFloat() - 0.5f);
                right[(size_t) k] = monoRight[(size_t) k] = b % 7 == 3 ? 0.0f : 0.3f * std::sin (0.01f * (float) (b * 700 + k));
            }

            for (auto* cab : { &both, &leftOnly, &rightOnly })
                cab->configure (static_cast<Cabinet> (mode), false, hz, 0.25f, 0.1f);

            float* stereo[] = { left.data(), right.data() };
            float* monoL[] = { monoLeft.data() };
            float* monoR[] = { monoRight.data() };
            both.process (stereo, 2, n);
            leftOnly.process (monoL, 1, n);
            rightOnly.process (monoR, 1, n);

            for (int k = 0; k < n; ++k)
            {
                ASSERT_TRUE (sameBits (left[(size_t) k], monoLeft[(size_t) k])) << "block " << b << " sample " << k;
                ASSERT_TRUE (sameBits (right[(size_t) k], monoRight[(size_t) k])) << "block " << b << " sample " << k;
            }
        }

        EXPECT_TRUE (sameBits (both.state.left.tone, leftOnly.state.left.tone));
        EXPECT_TRUE (sameBits (both.state.right.tone, rightOnly.state.left.tone));
        EXPECT_TRUE (sameBits (both.state.rotorPhase, leftOnly.state.rotorPhase));
    }
}

// A settled cabinet runs its block in chunks: the recursions sample by sample, the rotor and the
// Doppler read across samples. A chunk must not overwrite line samples a read still wants, which
// at low rates limits it to a few dozen samples. Cut into single samples or into long blocks, the
// same input gives the same bits, at every rate, in both modes, mono and stereo, one and two mics.
TEST (RotaryCabinet, BlockLengthNeverChangesASample)
{
    struct Case
    {
        double hostRate;
        Cabinet mode;
        int channels;
        bool twoMics;
    };
    for (const auto& c : { Case { 8000.0, Cabinet::full, 2, true }, Case { 8000.0, Cabinet::full, 1, false },
                           Case { 22050.0, Cabinet::subtle, 2, false }, Case { 44100.0, Cabinet::full, 2, false },
                           Case { 48000.0, Cabinet::full, 1, false }, Case { 96000.0, Cabinet::subtle, 1, false },
                           Case { 192000.0, Cabinet::full, 2, true } })
    {
        RotaryCabinet bySample, byBlock;
        bySample.prepare (c.hostRate);
        byBlock.prepare (c.hostRate);

        const int total = (int) (2.5 * c.hostRate);
        std::vector<float> left ((size_t) total), right ((size_t) total);
        for (int k = 0; k < total; ++k)
        {
            left[(size_t) k] = 0.4f * std::sin (0.031f * (float) k) + 0.1f * std::sin (0.0007f * (float) k * (float) k);
            right[(size_t) k] = 0.3f * std::sin (0.017f * (float) k);
        }
        auto blockLeft = left, blockRight = right;

        // Blocks of uneven lengths; settings change between blocks only, as a host delivers them.
        std::vector<int> blockOf ((size_t) total);
        std::vector<int> lengths;
        for (int k = 0, b = 0; k < total; ++b)
        {
            const int n = std::min (total - k, b % 3 == 0 ? 1024 : 97 + 211 * (b % 5));
            std::fill (blockOf.begin() + k, blockOf.begin() + k + n, b);
            lengths.push_back (n);
            k += n;
        }

        // Mode, mics and angle start moving the smoothers; a rate change partway comes after they
        // have settled.
        const auto settings = [&c, &lengths] (RotaryCabinet& cab, int block)
        {
            cab.configure (block == 0 ? Cabinet::subtle : c.mode, c.twoMics, block < (int) lengths.size() / 2 ? 6.8f : 1.3f,
                           0.3f, block < 3 ? 0.1f : 0.6f);
        };

        for (int k = 0; k < total; ++k)
        {
            settings (bySample, blockOf[(size_t) k]);
            float* one[] = { left.data() + k, right.data() + k };
            bySample.process (one, c.channels, 1);
        }

        for (int k = 0, b = 0; k < total; ++b)
        {
            settings (byBlock, b);
            float* block[] = { blockLeft.data() + k, blockRight.data() + k };
            byBlock.process (block, c.channels, lengths[(size_t) b]);
            k += lengths[(size_t) b];
        }

        for (int k = 0; k < total; ++k)
        {
            ASSERT_TRUE (sameBits (left[(size_t) k], blockLeft[(size_t) k])) << c.hostRate << " Hz, sample " << k;
            ASSERT_TRUE (c.channels == 1 || sameBits (right[(size_t) k], blockRight[(size_t) k])) << c.hostRate << " Hz, sample " << k;
        }
    }
}

TEST (RotaryCabinet, LineHoldsFiveMillisecondsPlusFourSamples)
{
    struct Case
    {
        double hostRate;
        int lineSize;
        float baseDelay;
    };
    for (const auto& c : { Case { 44100.0, 225, 44.1f }, Case { 48000.0, 244, 48.0f },
                           Case { 96000.0, 484, 96.0f }, Case { 4000.0, 44, 8.0f } })
    {
        RotaryCabinet cab;
        cab.prepare (c.hostRate);
        EXPECT_EQ (cab.lineSize, c.lineSize) << c.hostRate;
        EXPECT_EQ ((int) cab.lineLeft.size(), c.lineSize);
        EXPECT_NEAR (cab.baseDelay, c.baseDelay, 1e-3f);
        EXPECT_NEAR (cab.delayDepth, 0.44f * c.baseDelay, 1e-3f);
        EXPECT_EQ (cab.appliedMode, -1);
    }
}

// The first process after prepare snaps every smoothed coefficient to its mode's target: a +2 dB
// peak at 1.5 kHz, the modulation depth, the tone corner (5 kHz Subtle, 1.5 kHz Full, 12 dB per
// octave in Full) and the open corner at 20 kHz. A later mode change glides instead.
TEST (RotaryCabinet, FreshStartSnapsTheModeTargets)
{
    struct Case
    {
        int mode;
        float depth;
        double toneHz;
        float steep;
    };
    for (const auto& c : { Case { 1, 0.35f, 5000.0, 0.0f }, Case { 2, 0.65f, 1500.0, 1.0f } })
    {
        RotaryCabinet cab;
        cab.prepare (rate);
        cab.configure (static_cast<Cabinet> (c.mode), false, 6.8f, 0.5f, 0.0f);
        std::vector<float> left (16, 0.0f), right (16, 0.0f);
        float* channels[] = { left.data(), right.data() };
        cab.process (channels, 2, 16);

        EXPECT_EQ (cab.appliedMode, c.mode);
        EXPECT_EQ (cab.full, c.mode == 2);
        EXPECT_EQ (cab.state.voicing.modDepth, c.depth);
        EXPECT_EQ (cab.state.voicing.steep, c.steep);
        EXPECT_NEAR (cab.state.voicing.tone, 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * c.toneHz / rate), 1e-6);
        EXPECT_NEAR (cab.state.voicing.open, 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 20000.0 / rate), 1e-6);

        const double w = 2.0 * juce::MathConstants<double>::pi * 1500.0 / rate;
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        const auto& p = cab.state.voicing.peak;
        const auto h = ((double) p[0] + (double) p[1] * z1 + (double) p[2] * z2) / (1.0 + (double) p[3] * z1 + (double) p[4] * z2);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), 2.0, 1e-3);

        // Switching mode now glides with the 10 ms smoother.
        cab.configure (static_cast<Cabinet> (3 - c.mode), false, 6.8f, 0.5f, 0.0f);
        cab.process (channels, 2, 1);
        EXPECT_NE (cab.state.voicing.modDepth, c.depth);
        EXPECT_GT (std::abs (cab.state.voicing.modDepth - cab.voicingTarget.modDepth), 0.29f);
    }
}

// "cabinetMicAngle" from 350 to 10 degrees turns the pair through 0, never the long way round.
TEST (RotaryCabinet, MicAngleGlidesAlongTheShorterArc)
{
    RotaryCabinet cab;
    cab.prepare (rate);
    cab.configure (Cabinet::subtle, true, 1.0f, 0.5f, 350.0f / 360.0f);

    std::vector<float> left ((size_t) block, 0.1f), right ((size_t) block, 0.1f);
    float* channels[] = { left.data(), right.data() };
    for (int b = 0; b < 200; ++b)
        cab.process (channels, 2, block);
    ASSERT_NEAR (cab.state.angle, 350.0f / 360.0f, 1e-4f);

    cab.configure (Cabinet::subtle, true, 1.0f, 0.5f, 10.0f / 360.0f);
    for (int k = 0; k < 48000; ++k)
    {
        cab.process (channels, 2, 1);
        ASSERT_TRUE (cab.state.angle >= 0.0f && cab.state.angle < 1.0f);
        ASSERT_TRUE (cab.state.angle > 349.0f / 360.0f || cab.state.angle < 11.0f / 360.0f) << "sample " << k << " angle " << cab.state.angle;
    }
    EXPECT_NEAR (cab.state.angle, 10.0f / 360.0f, 1e-4f);
}

// The block callback's cabinet stage is the cabinet itself, equal-power faded in over 20 ms from
// the signal before it, run as Subtle while fading out after "Direct", then not run at all.
TEST (CabinetStage, MatchesAStandaloneCabinetWithItsOnOffCrossfade)
{
    struct Case
    {
        int mode;
        bool twoMics;
    };
    for (const auto& c : { Case { 1, false }, Case { 2, false }, Case { 2, true }, Case { 1, true } })
    {
        const auto input = sineSignal (16 * block, rate, 330.0, 523.0, 0.4f, 0.3);
        const auto onAt = [] (int b)
        { return b >= 4 && b < 12; };

        PreparedProcessor ref, fx;
        for (auto* p : { &ref, &fx })
        {
            p->set ("quality", 0.0f);
            p->set ("mix", 0.0f);
            p->set ("cabinet2mic", c.twoMics ? 1.0f : 0.0f);
            p->prepare (rate, block);
        }

        const auto dry = runBlocks (ref, input, block);
        const auto out = runBlocks (fx, input, block, [&] (int b)
                                    { fx.set ("cabinet", onAt (b) ? (float) c.mode : 0.0f); });

        RotaryCabinet cab;
        cab.prepare (rate);
        auto ramp = makeRamp (rate, 0.02, 0.0f);
        const auto& table = EqualPowerTable::get();
        int previous = 0;
        std::vector<float> wet[2] = { std::vector<float> ((size_t) block), std::vector<float> ((size_t) block) };

        for (int b = 0; b < 16; ++b)
        {
            const int choice = onAt (b) ? c.mode : 0;
            if (choice != previous)
            {
                ramp.setTargetValue (choice > 0 ? 1.0f : 0.0f);
                previous = choice;
            }

            const bool runs = choice > 0 || ramp.isSmoothing();
            if (runs)
            {
                for (int ch = 0; ch < 2; ++ch)
                    std::copy_n (dry.channel (ch).begin() + b * block, block, wet[ch].begin());
                cab.configure (static_cast<Cabinet> (choice > 0 ? choice : 1), c.twoMics, 6.8f, 0.5f, 0.0f);
                float* channels[] = { wet[0].data(), wet[1].data() };
                cab.process (channels, 2, block);
            }

            for (int k = 0; k < block; ++k)
            {
                const float x = runs ? ramp.getNextValue() : 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                {
                    const size_t i = (size_t) (b * block + k);
                    const float expected = runs ? table.crossfade (dry.channel (ch)[i], wet[ch][(size_t) k], x)
                                                : dry.channel (ch)[i];
                    ASSERT_EQ (out.channel (ch)[i], expected) << "mode " << c.mode << " 2-mic " << c.twoMics
                                                              << " block " << b << " k " << k << " ch " << ch;
                }
            }
        }

        EXPECT_EQ (fx.processor->getEngine().getChain (0).cabinet.appliedMode, 1) << "fades out as Subtle";
    }
}

// With two microphones the input is summed to mono; at spacing 0 both pick up the same thing, and
// a signal only on the left reaches both sides.
TEST (CabinetStage, TwoMicsAtZeroSpacingGiveIdenticalChannels)
{
    struct Case
    {
        float spacing;
        bool identical;
    };
    for (const auto& c : { Case { 0.0f, true }, Case { 90.0f, false } })
    {
        auto input = sineSignal (430 * block, rate, 440.0, 440.0, 0.5f);
        std::fill (input.right.begin(), input.right.end(), 0.0f);

        PreparedProcessor fx;
        fx.set ("quality", 0.0f);
        fx.set ("mix", 0.0f);
        fx.set ("cabinet", 2.0f);
        fx.set ("cabinet2mic", 1.0f);
        fx.set ("cabinetMicSpacing", c.spacing);
        fx.prepare (rate, block);
        const auto out = runBlocks (fx, input, block);

        double worstDifference = 0.0, rightEnergy = 0.0;
        for (int k = 420 * block; k < out.length(); ++k)
        {
            worstDifference = std::max (worstDifference, (double) std::abs (out.left[(size_t) k] - out.right[(size_t) k]));
            rightEnergy += (double) out.right[(size_t) k] * out.right[(size_t) k];
        }
        const double rightRms = std::sqrt (rightEnergy / (10.0 * block));

        EXPECT_GT (rightRms, 0.05) << "the left-only input reaches the right microphone";
        if (c.identical)
            EXPECT_LT (worstDifference, 1e-6);
        else
            EXPECT_GT (worstDifference, 0.02);
    }
}

// Full swings the delay by about +-0.44 ms at the rotor rate (pitch vibrato); Subtle only has the
// small phase wobble of its brightness filter.
TEST (CabinetStage, FullHasPitchVibratoAndSubtleNone)
{
    struct Case
    {
        int mode;
        double minMs, maxMs;
    };
    for (const auto& c : { Case { 2, 0.75, 1.3 }, Case { 1, 0.0, 0.06 } })
    {
        const auto input = sineSignal (141 * block, rate, 200.0, 200.0, 0.5f);
        PreparedProcessor fx;
        fx.set ("quality", 0.0f);
        fx.set ("mix", 0.0f);
        fx.set ("cabinet", (float) c.mode);
        fx.set ("cabinetRate", 2.0f);
        fx.prepare (rate, block);
        const auto out = runBlocks (fx, input, block);

        const double swing = peakToPeak (delayTrackMs (out.left, 200.0, 24000, 72000, 48));
        EXPECT_GE (swing, c.minMs) << "mode " << c.mode;
        EXPECT_LE (swing, c.maxMs) << "mode " << c.mode;
    }
}

// A quality switch hands the rotor over: when the new chain takes over, its cabinet continues from
// the state the old one reached, so the rotor, the delay lines and the filters carry on without a
// jump or dropout (Full reads its delay lines from the first sample).
TEST (CabinetStage, QualitySwitchHandsTheRotorOverWithoutAClick)
{
    struct Case
    {
        int from, to;
    };
    for (const auto& c : { Case { 2, 3 }, Case { 2, 0 }, Case { 0, 1 }, Case { 3, 1 } })
    {
        const int blocks = 40, switchBlock = 30;
        const auto input = sineSignal (blocks * block, rate, 300.0, 300.0, 0.5f);

        PreparedProcessor ref, fx;
        for (auto* p : { &ref, &fx })
        {
            p->set ("quality", (float) c.from);
            p->set ("mix", 0.0f);
            p->set ("cabinet", 2.0f);
            p->prepare (rate, block);
        }

        const auto& engine = fx.processor->getEngine();
        bool handedOver = false;
        const auto plain = runBlocks (ref, input, block);
        const auto out = runBlocks (fx, input, block, [&] (int b)
                                    {
            if (b == switchBlock)
                fx.set ("quality", (float) c.to);
            if (b > switchBlock && ! handedOver && engine.getCurrentChain() == c.to)
            {
                handedOver = true;
                EXPECT_EQ (engine.getChain (c.to).cabinet.state.rotorPhase, engine.getChain (c.from).cabinet.state.rotorPhase);
                EXPECT_EQ (engine.getChain (c.to).cabinet.state.writePosition, engine.getChain (c.from).cabinet.state.writePosition);
            } });
        EXPECT_TRUE (handedOver) << c.from << " -> " << c.to;

        const auto largestStep = [&] (const StereoSignal& s)
        {
            double worst = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int k = switchBlock * block; k < (switchBlock + 5) * block; ++k)
                    worst = std::max (worst, (double) std::abs (s.channel (ch)[(size_t) k] - s.channel (ch)[(size_t) k - 1]));
            return worst;
        };

        // The chains' outputs are nearly coherent, so the equal-power fade may lift the level by up to 3 dB.
        EXPECT_LT (largestStep (out), 1.6 * largestStep (plain)) << c.from << " -> " << c.to;
    }
}

// The level and brightness follow the rotor: the envelope of a steady tone through the cabinet
// repeats at "cabinetRate", up to the fastest 10 Hz.
TEST (CabinetStage, ModulationRunsAtTheRotorRate)
{
    for (float rotorHz : { 1.5f, 6.8f, 10.0f })
    {
        const int seconds = 4;
        const auto input = sineSignal (seconds * 48000, rate, 1000.0, 1000.0, 0.4f);
        PreparedProcessor fx;
        fx.set ("quality", 0.0f);
        fx.set ("mix", 0.0f);
        fx.set ("cabinet", 1.0f);
        fx.set ("cabinetRate", rotorHz);
        fx.prepare (rate, block);
        const auto out = runBlocks (fx, input, block);

        // Power over each carrier period (48 samples), from the second second on.
        std::vector<double> envelope;
        for (int start = 48000; start + 48 <= out.length(); start += 48)
        {
            double e = 0.0;
            for (int k = start; k < start + 48; ++k)
                e += (double) out.left[(size_t) k] * out.left[(size_t) k];
            envelope.push_back (e);
        }

        double mean = 0.0;
        for (double e : envelope)
            mean += e;
        mean /= (double) envelope.size();

        double bestHz = 0.0, bestMagnitude = 0.0;
        for (double hz = 0.5; hz <= 15.0; hz += 0.05)
        {
            std::complex<double> sum = 0.0;
            for (size_t i = 0; i < envelope.size(); ++i)
                sum += (envelope[i] - mean) * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * (double) i / 1000.0);
            if (std::abs (sum) > bestMagnitude)
            {
                bestMagnitude = std::abs (sum);
                bestHz = hz;
            }
        }

        EXPECT_NEAR (bestHz, rotorHz, 0.2) << "rotor " << rotorHz;
    }
}
