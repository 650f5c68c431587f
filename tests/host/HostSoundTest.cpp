// Every mode, response, model and waveform through the built plug-in gives sane audio.

#include "HostFixture.h"

#include <cmath>

using velmor::test::loadBuiltPlugin;
using velmor::test::setPlain;

TEST (HostedSound, EveryModeResponseModelAndWaveformIsFiniteAudibleAndBounded)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The saw's phase runs on across every combination, so a new combination starts where the last
    // one stopped, not from zero.
    double phase = 0.0;
    // Counts the 3 × 5 × 2 = 30 mode, response and model combinations; it drives the waveform and
    // quality choices below.
    int combination = 0;

    for (int mode = 0; mode < 3; ++mode)
        for (int response = 0; response < 5; ++response)
            for (int model = 0; model < 2; ++model, ++combination)
            {
                // Cycling by the running count covers every waveform and quality over the 30
                // combinations: combination 7 gives waveform 2 and quality 3, and combination 29
                // gives waveform 4 and quality 1.
                const int waveform = combination % 5;
                const int quality = combination % 4;
                setPlain (*plugin, "mode", (float) mode);
                setPlain (*plugin, "filterType", (float) response);
                setPlain (*plugin, "otaModel", (float) model);
                setPlain (*plugin, "lfoWaveform", (float) waveform);
                setPlain (*plugin, "quality", (float) quality);
                setPlain (*plugin, "resonance", 8.0f);
                setPlain (*plugin, "speed", 6.0f);
                setPlain (*plugin, "mix", 100.0f);
                // Prepared again after the settings, so each combination is measured from a fresh
                // preparation at the same rate and block size.
                plugin->prepareToPlay (48000.0, 512);

                double energy = 0.0;
                float peak = 0.0f, steadyPeak = 0.0f;

                // Forty blocks of 512 make 20480 samples, about 0.43 s at 48 kHz; blocks 20 to 39
                // count as the steady half.
                for (int block = 0; block < 40; ++block)
                {
                    for (int k = 0; k < 512; ++k)
                    {
                        phase += 110.0 / 48000.0;
                        phase -= std::floor (phase);
                        // The sample index modulo 12000 re-plucks every 0.25 s: the envelope falls
                        // from 0.8 at n = 0 to 0.2 + 0.6·e^-4.8 ≈ 0.205 at n = 11999.
                        const float pluck = 0.2f + 0.6f * (float) std::exp (-0.0004 * ((block * 512 + k) % 12000));
                        // The left channel is a rising 110 Hz saw and the right its mirror, both
                        // scaled by 0.5 · pluck, so the input never exceeds 0.4.
                        buffer.setSample (0, k, (float) (2.0 * phase - 1.0) * 0.5f * pluck);
                        buffer.setSample (1, k, (float) (1.0 - 2.0 * phase) * 0.5f * pluck);
                    }
                    // The plug-in overwrites the buffer in place, which is why the loop above
                    // refills every sample before each block.
                    plugin->processBlock (buffer, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int k = 0; k < 512; ++k)
                        {
                            const float y = buffer.getSample (ch, k);
                            ASSERT_TRUE (std::isfinite (y)) << "mode " << mode << " response " << response << " model " << model;
                            peak = std::max (peak, std::abs (y));
                            if (block >= 20)
                            {
                                energy += (double) y * y;
                                steadyPeak = std::max (steadyPeak, std::abs (y));
                            }
                        }
                }

                // The divisor is every summed sample: 2 channels × 20 steady blocks × 512 = 20480.
                const double rms = std::sqrt (energy / (2.0 * 20 * 512));
                const auto where = "mode " + std::to_string (mode) + " response " + std::to_string (response)
                                   + " model " + std::to_string (model) + " waveform " + std::to_string (waveform)
                                   + " quality " + std::to_string (quality);
                EXPECT_GT (rms, 0.01) << where;
                // The core clamps to 1.5; the down-sampler may ring a little above that, and the
                // equal-power fades of the first blocks (settings reach a hosted plug-in with its
                // first block) may add up to sqrt (2) of two such signals.
                EXPECT_LE (steadyPeak, 1.75f) << where;
                // The whole-run peak includes the first blocks, where the settings and fades are
                // still arriving, so it gets a looser bound than the steady peak.
                EXPECT_LE (peak, 2.4f) << where;
            }

    plugin->releaseResources();
}
