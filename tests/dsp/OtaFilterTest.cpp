/*
 * Checks one channel voice and its OTA state-variable filter piece by piece. The voice turns a
 * centre, a depth in octaves and a modulation value into a cutoff clamped to a ceiling, scales
 * resonance down as the cutoff rises, and hands both to the filter, which caches its coefficients
 * until they move far enough. Further tests cover each model's prewarping, the five responses,
 * decay of ringing to exact zeros, the envelope mode's lower output, the glide after prepare,
 * grouped sweep steps that must match single steps bit for bit, and the Smooth model's input
 * stage. Most tests build their voice through settledVoice so that no glide is still running.
 */
#include "dsp/OtaFilter.h"
#include "dsp/ChannelVoice.h"
#include "dsp/FilterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace velmor;

namespace
{
/** A voice prepared at the given rate whose smoothers already sit at the settings. */
ChannelVoice settledVoice (double rate, float centre, float q, float depthOctaves, Mode mode = Mode::filter,
                           Response response = Response::lowpass, OtaModel model = OtaModel::authentic)
{
    ChannelVoice v;
    v.prepare (rate);
    v.setCentreTarget (centre);
    v.setResonanceTarget (q);
    v.setDepthTarget (depthOctaves);
    v.setMode (mode);
    v.setResponse (response);
    v.setModel (model);
    // The reset after the targets matters: tests such as CutoffEqualsRangeAtZeroModulation expect
    // the very first sample to use the centre exactly, whereas a voice left gliding starts at 500
    // Hz, as GlidesFromItsPreparedSettings shows.
    v.reset();
    return v;
}

/** Steady-state gain of a voice (modulation 0) for a sine at hz, measured after settling. */
double gainAt (double hz, double rate, float centre, float q, Response response, OtaModel model)
{
    // The depth of 2 has no effect, since the modulation passed to process below is always 0.
    auto v = settledVoice (rate, centre, q, 2.0f, Mode::filter, response, model);
    const float amplitude = 0.01f; // small: both models are linear here
    // One second of settling and half a second of measuring: at 48 kHz that is 48000 ignored
    // samples and 24000 measured ones.
    const int settle = (int) rate, measure = (int) rate / 2;
    double in = 0.0, out = 0.0;

    for (int k = 0; k < settle + measure; ++k)
    {
        const float x = amplitude * (float) std::sin (2.0 * 3.141592653589793 * hz * k / rate);
        const float y = v.process (x, 0.0f, false);
        if (k >= settle)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }

    // Gain is the RMS ratio over the measured stretch, which is the square root of the summed
    // squared output over the summed squared input.
    return std::sqrt (out / in);
}
}

TEST (ChannelVoice, CutoffEqualsRangeAtZeroModulation)
{
    for (double rate : { 44100.0, 352800.0 })
        for (float centre : { 80.0f, 500.0f, 1234.5f, 3000.0f })
        {
            auto v = settledVoice (rate, centre, 0.707f, 4.0f);
            // With modulation 0 the cutoff is the centre itself, so exact equality is expected at
            // both rates.
            v.process (0.1f, 0.0f, false);
            EXPECT_EQ (v.getLastCutoff(), centre) << rate;
        }
}

TEST (ChannelVoice, CutoffNeverExceedsFiveKilohertz)
{
    // "range" 3000 with four octaves up asks for 48 kHz.
    for (double rate : { 44100.0, 96000.0, 352800.0 })
    {
        auto v = settledVoice (rate, 3000.0f, 10.0f, 4.0f);
        // Full positive modulation with four octaves asks for 3000 × 16 = 48000 Hz, which is
        // clamped to 5000; the resonance of 10 is then scaled by 0.6 to 6.
        v.process (0.1f, 1.0f, false);
        EXPECT_EQ (v.getLastCutoff(), 5000.0f) << rate;
        EXPECT_FLOAT_EQ (v.filter.q, 6.0f) << "resonance above 4 kHz is 0.6 of its setting";

        for (int k = 0; k < 2000; ++k)
        {
            // A slow sweep through the whole modulation range must keep the cutoff within the 20
            // Hz to 5 kHz window at every sample.
            v.process (0.1f, std::sin (0.01f * (float) k), false);
            ASSERT_LE (v.getLastCutoff(), 5000.0f);
            ASSERT_GE (v.getLastCutoff(), 20.0f);
        }
    }

    // A low rate lowers the ceiling to 0.4 fs.
    EXPECT_EQ (modulatedCutoff (3000.0f, 4.0f, upperCutoffFor (8000.0)), 3200.0f);
}

TEST (ChannelVoice, CubicPowerOfTwoIsExactAtIntegers)
{
    for (int e = -10; e <= 10; ++e)
        EXPECT_EQ (fastExp2 ((float) e), std::ldexp (1.0f, e)) << e;

    for (float e : { -3.7f, -0.5f, 0.25f, 1.5f, 2.9f })
        EXPECT_NEAR (fastExp2 (e), std::exp2 (e), std::exp2 (e) * 5.0e-3f) << e; // a cubic: within 0.5 %
}

TEST (ChannelVoice, ResonanceFallsAboveOneKilohertz)
{
    struct Case
    {
        float q, cutoff, expected;
    };
    // The scale factor falls from 1 at 1 kHz to 0.6 at 4 kHz and stays there: 2500 Hz gives 10 ×
    // 0.8 = 8. The result is clamped to [0.5, 10], so 0.6 × 0.6 = 0.36 is raised to 0.5 and 12 is
    // lowered to 10.
    const Case cases[] = {
        { 10.0f, 1000.0f, 10.0f },
        { 10.0f, 2500.0f, 8.0f },
        { 10.0f, 4000.0f, 6.0f },
        { 10.0f, 4999.0f, 6.0f },
        { 0.6f, 4500.0f, 0.5f }, // reduced below the floor, clamped back
        { 12.0f, 500.0f, 10.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (cutoffScaledResonance (c.q, c.cutoff), c.expected) << c.q << " at " << c.cutoff;

    // Through the voice: the filter runs at Q 8 at 2.5 kHz.
    auto v = settledVoice (48000.0, 2500.0f, 10.0f, 2.0f);
    v.process (0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ (v.filter.q, 8.0f);
}

TEST (OtaFilter, CoefficientsFollowOnlyRealMoves)
{
    OtaFilter f;
    // Without prepare, the rate is set and the damping computed by hand before the first cutoff.
    f.sampleRate = 48000.0;
    f.recompute();
    f.updateCutoff (1000.0f);
    const float g = f.g;

    // A move of less than 1 Hz from the cached cutoff leaves both the cached cutoff and the gain
    // as they were.
    f.updateCutoff (1000.5f);
    EXPECT_EQ (f.g, g) << "0.5 Hz keeps the cached gain";
    EXPECT_EQ (f.cutoff, 1000.0f);

    // A move beyond 1 Hz refreshes the gain and records the new cutoff as the last one seen.
    f.updateCutoff (1001.5f);
    EXPECT_NE (f.g, g) << "1.5 Hz updates it";
    EXPECT_EQ (f.lastCutoff, 1001.5f);

    const float k = f.k;
    // Resonance uses its own threshold of 0.05; past it, the damping becomes exactly 1 / Q.
    f.updateResonance (f.q + 0.04f);
    EXPECT_EQ (f.k, k) << "0.04 keeps the damping";
    f.updateResonance (f.q + 0.06f);
    EXPECT_NE (f.k, k) << "0.06 updates it";
    EXPECT_FLOAT_EQ (f.k, 1.0f / f.q);
}

TEST (OtaFilter, EachModelUsesItsOwnPrewarping)
{
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
    {
        OtaFilter f;
        f.sampleRate = 48000.0;
        f.setModel (model);
        f.updateCutoff (3000.0f);
        // The prewarping angle is π × cutoff / rate, about 0.19635 for 3000 Hz at 48 kHz. Smooth
        // takes std::tan of it, Authentic takes the rational approximation.
        const float w = 3000.0f * 3.14159274f / 48000.0f;
        const float expected = model == OtaModel::smooth ? std::tan (w) : ota::rationalTan (w);
        EXPECT_EQ (f.g, expected);
        // The two integrator gains sit the constant 5.47722578 above and below g, the sqrt (30)
        // ratio that ResponsesSeparateAroundTheCutoff names.
        EXPECT_EQ (f.g1, expected * 5.47722578f);
        EXPECT_EQ (f.g2, expected / 5.47722578f);
    }
}

TEST (OtaFilter, NotchDipsAndResonantPeakBoostsAtTheCutoff)
{
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
    {
        const double notchAt = gainAt (500.0, 48000.0, 500.0f, 8.0f, Response::notch, model);
        // 62.5 Hz is three octaves below the 500 Hz cutoff, far enough to serve as the passband
        // reference.
        const double notchBelow = gainAt (62.5, 48000.0, 500.0f, 8.0f, Response::notch, model);
        EXPECT_LT (notchAt, 0.05 * notchBelow) << (int) model;

        const double peakAt = gainAt (500.0, 48000.0, 500.0f, 8.0f, Response::peak, model);
        const double peakBelow = gainAt (62.5, 48000.0, 500.0f, 8.0f, Response::peak, model);
        EXPECT_GT (peakAt, 2.0 * peakBelow) << (int) model;
    }
}

TEST (OtaFilter, ResponsesSeparateAroundTheCutoff)
{
    // Low-pass keeps lows and drops highs, high-pass the reverse, band-pass peaks at the cutoff
    // (broadly: the integrators' gain ratio makes the effective damping sqrt (30) times k).
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
    {
        EXPECT_GT (gainAt (60.0, 48000.0, 1000.0f, 1.0f, Response::lowpass, model),
                   20.0 * gainAt (8000.0, 48000.0, 1000.0f, 1.0f, Response::lowpass, model));
        EXPECT_GT (gainAt (8000.0, 48000.0, 1000.0f, 1.0f, Response::highpass, model),
                   20.0 * gainAt (60.0, 48000.0, 1000.0f, 1.0f, Response::highpass, model));
        EXPECT_GT (gainAt (1000.0, 48000.0, 1000.0f, 1.0f, Response::bandpass, model),
                   2.0 * gainAt (60.0, 48000.0, 1000.0f, 1.0f, Response::bandpass, model));
    }
}

TEST (OtaFilter, ModelSwitchKeepsIntegratorState)
{
    auto v = settledVoice (48000.0, 800.0f, 4.0f, 2.0f);
    for (int k = 0; k < 500; ++k)
        v.process (0.5f * std::sin (0.07f * (float) k), 0.0f, false);

    const float s1 = v.filter.s1, s2 = v.filter.s2;
    ASSERT_NE (s1, 0.0f);
    v.setModel (OtaModel::smooth);
    EXPECT_EQ (v.filter.s1, s1);
    EXPECT_EQ (v.filter.s2, s2);
    // Setting the model clears the cached cutoff to -1, so the next sample recomputes the gain
    // with the new model's prewarping.
    EXPECT_EQ (v.filter.lastCutoff, -1.0f) << "only the gain cache is invalidated";

    v.process (0.0f, 0.0f, false);
    EXPECT_EQ (v.filter.g, std::tan (800.0f * 3.14159274f / 48000.0f));
}

TEST (OtaFilter, ResonantRingingDecaysToExactZeros)
{
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
        for (Response response : { Response::lowpass, Response::bandpass, Response::highpass, Response::notch, Response::peak })
        {
            FilterCore core;
            core.prepare (96000.0);
            FilterCore::Settings settings;
            settings.lfoRate = 2.0f;
            settings.range = 700.0f;
            settings.resonance = 10.0f;
            settings.mix = 1.0f;
            settings.response = response;
            settings.model = model;
            core.applySettings (settings);

            float left[256], right[256];
            float* channels[] = { left, right };
            float last = 1.0f;

            for (int block = 0; block < 1500; ++block)
            {
                for (int k = 0; k < 256; ++k)
                    left[k] = right[k] = block < 20 ? ((k / 16) % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
                core.process (channels, 2, 256);
                last = left[255];
            }

            EXPECT_EQ (last, 0.0f) << "model " << (int) model << " response " << (int) response;
            EXPECT_EQ (core.voices[0].filter.s1, 0.0f);
            EXPECT_EQ (core.voices[0].filter.s2, 0.0f);
        }
}

TEST (ChannelVoice, EnvelopeModeRunsThreeDecibelsLower)
{
    // Zero depth keeps the cutoff at the centre in both modes, so only the output factor differs.
    for (OtaModel model : { OtaModel::authentic, OtaModel::smooth })
    {
        auto filterVoice = settledVoice (48000.0, 700.0f, 3.0f, 0.0f, Mode::filter, Response::lowpass, model);
        auto envelopeVoice = settledVoice (48000.0, 700.0f, 3.0f, 0.0f, Mode::envelope, Response::lowpass, model);

        for (int k = 0; k < 4000; ++k)
        {
            const float x = 0.8f * std::sin (0.031f * (float) k);
            const float y = filterVoice.process (x, 0.0f, false);
            // Exact equality: the envelope mode's output is the filter mode's output times 0.707
            // at every sample, with no other difference in the path.
            ASSERT_EQ (envelopeVoice.process (x, 0.0f, false), y * 0.707f) << k;
        }
    }
}

TEST (ChannelVoice, GlidesFromItsPreparedSettings)
{
    // After prepare the voice starts at 500 Hz and reaches a new "range" within about 5 ms.
    ChannelVoice v;
    // Without a reset, prepare leaves the smoothers at their starting point of 500 Hz, so the new
    // target of 2000 Hz is approached over time.
    v.prepare (48000.0);
    v.setCentreTarget (2000.0f);
    v.process (0.0f, 0.0f, false);
    EXPECT_LT (v.getLastCutoff(), 600.0f);

    // 240 samples at 48 kHz is 5 ms, by which time more than 85 % of the 1500 Hz step must be
    // covered.
    for (int k = 0; k < 240; ++k)
        v.process (0.0f, 0.0f, false);
    EXPECT_GT (v.getLastCutoff(), 500.0f + 0.85f * 1500.0f);
    EXPECT_LT (v.getLastCutoff(), 2000.0f);
}

// Four sweep steps at once give exactly the bits of four single steps: the state afterwards and
// the tuning after each step, whether the steps run as lanes (glides at rest, no resonance step)
// or one by one (a glide moving, a resonance step, fewer than four values).
TEST (ChannelVoice, SweepStepsGiveTheBitsOfSingleSteps)
{
    const auto sameBits = [] (const auto& a, const auto& b)
    { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    struct Case
    {
        const char* name;
        OtaModel model;
        float centre;
        float q;
        float depth;
        bool moving;
        float rateHz;
    };
    for (const auto& c : { Case { "slow sweep", OtaModel::authentic, 500.0f, 4.0f, 2.0f, false, 0.3f },
                           Case { "fast sweep across 1 kHz", OtaModel::authentic, 900.0f, 6.0f, 3.0f, false, 9.0f },
                           Case { "smooth model", OtaModel::smooth, 700.0f, 2.0f, 2.5f, false, 4.0f },
                           Case { "glides moving", OtaModel::authentic, 1500.0f, 8.0f, 1.0f, true, 2.0f },
                           Case { "still modulation", OtaModel::smooth, 300.0f, 1.0f, 2.0f, false, 0.0f } })
    {
        for (const double rate : { 44100.0, 96000.0, 192000.0 })
        {
            auto voice = settledVoice (rate, c.centre, c.q, c.depth, Mode::filter, Response::lowpass, c.model);
            if (c.moving)
            {
                // Doubling the centre and quartering the resonance sets both glides moving, the
                // case the test's header says runs one step at a time.
                voice.setCentreTarget (c.centre * 2.0f);
                voice.setResonanceTarget (c.q / 4.0f);
            }

            // Both sweeps start as the same copy of the voice's state, so any difference that
            // appears comes from grouping alone.
            VoiceSweep<float> grouped = voice.sweep(), single = voice.sweep();
            int stepsTaken = 0;

            for (int group = 0; group < 3000; ++group)
            {
                // Most groups take four steps; every seventh takes 1, 2 or 3 in turn: group 6
                // takes 1 + 0 = 1, group 13 takes 2 and group 20 takes 3.
                const int count = group % 7 == 6 ? 1 + group % 3 : 4;
                float m[4];
                for (int i = 0; i < count; ++i, ++stepsTaken)
                    m[i] = (float) std::sin (6.283185307179586 * c.rateHz * stepsTaken / rate);

                OtaTuning<float> tunings[4];
                sweepSteps (grouped, m, count, rate, c.model, tunings);

                for (int i = 0; i < count; ++i)
                {
                    sweepStep (single, m[i], rate, c.model);
                    // Each tuning from the group must match the filter tuning the single step
                    // leaves, compared as raw bytes.
                    ASSERT_TRUE (sameBits (tunings[i], single.filter)) << c.name << " at " << rate << ", step " << stepsTaken - count + i;
                }
                // After each group the whole sweep state must match too, not just the tunings
                // handed out.
                ASSERT_TRUE (sameBits (grouped, single)) << c.name << " at " << rate << ", group " << group;
            }
        }
    }
}

// The Smooth model's input stage passes small signals as the aligned input itself (unity, no
// comb), and adds only what its curve does to loud ones, arriving smoothStageDelay samples late.
TEST (OtaFilter, SmoothStageIsTheAlignedInputPlusTheCurve)
{
    for (float amplitude : { 0.001f, 2.0f })
    {
        OtaFilter f;
        f.model = OtaModel::smooth;
        f.reset();
        std::vector<float> history;
        double deviation = 0.0, lateDeviation = 0.0;

        for (int k = 0; k < 4000; ++k)
        {
            const float x = amplitude * (float) std::sin (0.05 * k);
            history.push_back (x);
            // The aligned input is the signal as it stood 11 samples earlier, zero before that.
            const float aligned = k >= 11 ? history[(size_t) (k - 11)] : 0.0f;
            const float out = f.smoothInput (x, aligned);
            ASSERT_TRUE (std::isfinite (out));
            deviation = std::max (deviation, (double) std::abs (out - aligned));
            if (k >= 30)
                lateDeviation = std::max (lateDeviation, (double) std::abs (out - aligned) / amplitude);
        }

        if (amplitude < 0.01f)
            EXPECT_LT (deviation, 1.0e-6 * amplitude * 1000.0) << "small signals pass unchanged";
        else
            EXPECT_GT (lateDeviation, 0.05) << "loud signals are shaped by the curve";
    }
}
