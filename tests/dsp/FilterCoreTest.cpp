#include "dsp/FilterCore.h"

#include <gtest/gtest.h>

#include <cmath>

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
