#include "dsp/FilterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace velmor;

namespace
{
FilterCore::Settings settingsFor (int mode, int waveform)
{
    FilterCore::Settings s;
    s.mode = static_cast<Mode> (mode);
    s.lfoRate = 7.0f;
    s.range = 600.0f;
    s.resonance = 4.0f;
    s.depth = 3.0f;
    s.sensitivity = 8.0f;
    s.attack = 0.5f;
    s.mix = 1.0f;
    s.response = Response::bandpass;
    s.waveform = static_cast<Waveform> (waveform);
    return s;
}

void runBlock (FilterCore& core, int start, float* left, float* right, int n)
{
    for (int k = 0; k < n; ++k)
    {
        left[k] = 0.3f * std::sin (0.021f * (float) (start + k));
        right[k] = 0.3f * std::sin (0.017f * (float) (start + k));
    }
    float* channels[] = { left, right };
    core.process (channels, 2, n);
}
}

// A core that takes another's running state continues the same sweep, level and held values:
// what lets settings crossfades and quality switches fade between two continuous signals.
TEST (FilterCore, CopiedRunningStateContinuesTheSameSound)
{
    for (int mode : { 0, 1, 2 })
        for (int waveform : { 1, 4 })
        {
            FilterCore a, b;
            a.prepare (96000.0);
            b.prepare (96000.0);
            a.applySettings (settingsFor (mode, waveform));

            float la[512], ra[512], lb[512], rb[512];
            for (int block = 0; block < 40; ++block)
                runBlock (a, block * 512, la, ra, 512);

            b.copyRunningState (a);
            EXPECT_EQ (b.oscillator.phase, a.oscillator.phase);
            EXPECT_EQ (b.oscillator.randomState, a.oscillator.randomState);
            EXPECT_EQ (b.voices[1].getEnvelopeLevel(), a.voices[1].getEnvelopeLevel());
            EXPECT_EQ (b.voices[0].sampleHold.held, a.voices[0].sampleHold.held);
            EXPECT_EQ (b.voices[0].filter.s1, a.voices[0].filter.s1);
            EXPECT_NE (b.voices[0].sampleHold.noise.state, a.voices[0].sampleHold.noise.state)
                << "main and shadow draw independent noise";

            a.applySettings (settingsFor (mode, waveform));
            b.applySettings (settingsFor (mode, waveform));
            runBlock (a, 40 * 512, la, ra, 512);
            runBlock (b, 40 * 512, lb, rb, 512);

            // Only the coefficient caches differ (each core keeps its own), by well under 1 Hz.
            float largest = 0.0f;
            for (int k = 0; k < 512; ++k)
                largest = std::max ({ largest, std::abs (la[k] - lb[k]), std::abs (ra[k] - rb[k]) });
            EXPECT_LT (largest, 0.02f) << "mode " << mode << " waveform " << waveform;
            EXPECT_EQ (b.oscillator.smoothedOutput, a.oscillator.smoothedOutput);
        }
}

// The two channels run side by side in SIMD lanes; a lone channel runs the same kernels on plain
// floats. Fed the same input, every channel of a stereo core gives the same bits as a core that
// runs that channel alone: in every mode and model, across odd block sizes and settings changes.
TEST (FilterCore, StereoLanesGiveTheSameBitsAsEachChannelAlone)
{
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
        for (Mode mode : { Mode::filter, Mode::sampleHold, Mode::envelope })
        {
            FilterCore stereo, alone[2];
            for (auto* core : { &stereo, &alone[0], &alone[1] })
            {
                core->prepare (48000.0);
                core->setAlignment (model == OtaModel::smooth ? 11 : 0);
                core->oscillator.seedRandom (77u);
            }
            for (int j = 0; j < 2; ++j)
            {
                stereo.voices[(size_t) j].seedNoise (1000u + (std::uint32_t) j);
                alone[j].voices[0].seedNoise (1000u + (std::uint32_t) j);
            }

            float left[300], right[300], leftAlone[300], rightAlone[300];
            int position = 0;
            for (int block = 0; block < 60; ++block)
            {
                auto s = settingsFor ((int) mode, block < 30 ? 1 : 4);
                s.model = model;
                s.resonance = block < 20 ? 9.0f : 2.0f; // crosses the filter's retuning thresholds
                s.mix = block % 7 == 0 ? 0.5f : 1.0f; // and the mix glide
                for (auto* core : { &stereo, &alone[0], &alone[1] })
                    core->applySettings (s);

                const int n = 1 + (block * 37) % 300;
                for (int k = 0; k < n; ++k, ++position)
                {
                    leftAlone[k] = left[k] = 0.9f * std::sin (0.013f * (float) position) * (position % 4000 < 2000 ? 1.0f : 0.02f);
                    rightAlone[k] = right[k] = 0.7f * std::sin (0.051f * (float) position + 1.0f);
                }

                float* both[] = { left, right };
                float* one[] = { leftAlone };
                float* other[] = { rightAlone };
                stereo.process (both, 2, n);
                alone[0].process (one, 1, n);
                alone[1].process (other, 1, n);

                for (int k = 0; k < n; ++k)
                {
                    ASSERT_EQ (std::memcmp (&left[k], &leftAlone[k], sizeof (float)), 0)
                        << "left, model " << (int) model << " mode " << (int) mode << " block " << block << " sample " << k;
                    ASSERT_EQ (std::memcmp (&right[k], &rightAlone[k], sizeof (float)), 0)
                        << "right, model " << (int) model << " mode " << (int) mode << " block " << block << " sample " << k;
                }
            }
        }
}
