// Sample-by-sample comparison of the filter voice and modulation sources with an
// independent, plain transcription of the same arithmetic (tests/dsp/reference/). Every
// comparison is bit-exact: an outside model must be able to reproduce the engine exactly.

#include "dsp/ChannelVoice.h"
#include "dsp/DcBlocker.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/FilterCore.h"
#include "dsp/Lfo.h"
#include "dsp/NoiseSource.h"
#include "dsp/NumericHelpers.h"
#include "dsp/OtaFilter.h"
#include "dsp/ParamSmoother.h"
#include "dsp/SampleAndHold.h"
#include "dsp/SaturatorFir.h"
#include "dsp/TempoSync.h"

#include "reference/ReferenceVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ref = velmor::reference;

namespace
{
// Non-finite values fed into parameters, rates and phases to check that engine and model treat
// them alike.
constexpr float posInf = std::numeric_limits<float>::infinity();
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();

// Rates from 8 kHz to 384 kHz, covering the low rates where the cutoff ceiling falls and several
// multiples of 44.1 and 48 kHz.
const double allRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0,
                            176400.0, 192000.0, 352800.0, 384000.0 };

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    // Copying the bytes compares the representation itself, which an ordinary float comparison
    // cannot do for NaN or signed zeros.
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

std::string show (float x)
{
    char text[96];
    // Nine significant digits are enough to tell any two floats apart; the hex float and raw bits
    // show exactly where they differ.
    std::snprintf (text, sizeof (text), "%.9g (%a, bits 0x%08x)", (double) x, (double) x, (unsigned) bitsOf (x));
    return text;
}

/** Bit-exact equality (so NaN matches NaN and -0 differs from +0), with both values shown. */
::testing::AssertionResult same (float engine, float model, const std::string& what)
{
    if (bitsOf (engine) == bitsOf (model))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << what << ": engine " << show (engine) << ", model " << show (model);
}

/** Per-sample form of same(): the message is only built when the values differ. */
#define ASSERT_SAME_BITS(engineValue, modelValue, what)                   \
 do                                                                       \
 {                                                                        \
  const float e_ = (engineValue), m_ = (modelValue);                      \
  if (bitsOf (e_) != bitsOf (m_))                                         \
   FAIL() << what << ": engine " << show (e_) << ", model " << show (m_); \
 } while (false)

/** Reports the first sample at which two blocks differ. */
::testing::AssertionResult sameBlock (const float* engine, const float* model, int n, const std::string& what)
{
    // Stops at the first mismatch, so the report points at where engine and model first parted.
    for (int k = 0; k < n; ++k)
        if (bitsOf (engine[k]) != bitsOf (model[k]))
            return ::testing::AssertionFailure() << what << ", first difference at sample " << k
                                                 << ": engine " << show (engine[k]) << ", model " << show (model[k]);
    return ::testing::AssertionSuccess();
}

/** Small deterministic generator for test signals and settings (independent of the engine's). */
struct TestRandom
{
    std::uint64_t s;
    // The seed is advanced once through the generator before use, so small seeds such as 0 or 1 do
    // not start as raw states.
    explicit TestRandom (std::uint64_t seed) : s (seed * 6364136223846793005ull + 1442695040888963407ull) {}
    std::uint32_t nextInt()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 31 bits of the 64-bit state are returned, so dividing by 2^31 in uniform gives
        // values in [0, 1).
        return (std::uint32_t) (s >> 33);
    }
    float uniform() { return (float) nextInt() / 2147483648.0f; } // [0, 1)
    float between (float lo, float hi) { return lo + (hi - lo) * uniform(); }
};

/** A test signal with loud, quiet, silent and impulsive stretches so every branch is reached. */
float testSignal (TestRandom& r, long n, int channel, double rate)
{
    const double t = (double) n / rate;
    // Each segment lasts 50 ms and the eight segments repeat every 0.4 s; at 48 kHz, sample 2400
    // is at t = 0.05 and so in segment 1.
    const int segment = (int) (t * 20.0) % 8;
    // The tone sweeps upward at 2000 Hz per second of signal time, and the second channel sits 40
    // Hz above the first.
    const double hz = 60.0 + 40.0 * (double) channel + 2000.0 * t;
    const float tone = (float) std::sin (2.0 * 3.141592653589793 * hz * t);

    switch (segment)
    {
        // Only segments 0 and 5 draw from r, so how many draws a sample takes depends on its
        // segment; both cores always receive the same block regardless.
        case 0: return 0.5f * tone + 0.05f * (r.uniform() - 0.5f);
        case 1: return 3.0f * tone; // saturates both models
        case 2: return 0.0f; // decay to exact zeros
        case 3: return (n % 97 == 0) ? 12.0f : 0.0f; // impulses above the input clamp
        case 4: return 0.01f * tone;
        case 5: return (r.uniform() - 0.5f) * 1.5f;
        case 6: return 1.0e-30f * tone; // tiny values
        // Every third sample carries the tone and the others are exact zeros.
        default: return 0.8f * tone * (float) (n % 3 == 0);
    }
}

//==============================================================================
/** The core's settings as the block callback hands them over. */
struct CoreSettings
{
    int mode = 0;
    float rate = 1.0f;
    float range = 500.0f;
    float resonance = 0.707f;
    float depth = 2.0f;
    float sensitivity = 6.0f;
    float attack = 1.5f;
    float mix = 1.0f;
    int filterType = 0;
    int waveform = 0;
    int otaModel = 0;
    // Only handed to the cores in mode 2 (see apply).
    float release = 250.0f;
};

std::string describe (const CoreSettings& s)
{
    char text[256];
    std::snprintf (text, sizeof (text),
                   "mode %d wave %d type %d model %d rate %g range %g res %g depth %g sens %g attack %g mix %g release %g",
                   s.mode, s.waveform, s.filterType, s.otaModel, (double) s.rate, (double) s.range,
                   (double) s.resonance, (double) s.depth, (double) s.sensitivity, (double) s.attack,
                   (double) s.mix, (double) s.release);
    return text;
}

/** An engine core and a model core driven identically. */
struct CorePair
{
    // Each pair owns one engine core and one model core; every call below drives both the same way
    // so their results can be compared.
    std::unique_ptr<velmor::FilterCore> engine = std::make_unique<velmor::FilterCore>();
    std::unique_ptr<ref::FilterCore> model = std::make_unique<ref::FilterCore>();

    void seed (std::uint32_t lfoSeed, std::uint32_t noiseSeed)
    {
        engine->oscillator.seedRandom (lfoSeed);
        // The model's generator states are written directly; the engine's go through its seeding
        // calls, and the values must agree.
        model->lfo.randomState = lfoSeed;

        for (int j = 0; j < 2; ++j)
        {
            // Each channel gets its own noise seed, one apart, so the two channels draw different
            // noise.
            engine->voices[(size_t) j].seedNoise (noiseSeed + (std::uint32_t) j);
            model->voices[j].sh.noise.state = noiseSeed + (std::uint32_t) j;
            // The model's spare noise value is cleared so it starts drawing fresh, in step with
            // the newly seeded engine.
            model->voices[j].sh.noise.hasSpare = false;
        }
    }

    void prepare (double rate, int alignment = 0)
    {
        engine->prepare (rate);
        model->prepare (rate);
        engine->setAlignment (alignment);
        // Both sides get the same alignment delay after prepare.
        model->alignment = alignment;
    }

    void reset()
    {
        engine->reset();
        model->reset();
    }

    void apply (const CoreSettings& s)
    {
        // The enums carry any index, as the plain values did: the kernels treat unknown ones
        // as their defaults.
        engine->applySettings ({ static_cast<velmor::Mode> (s.mode), s.rate, s.range, s.resonance, s.depth,
                                 s.sensitivity, s.attack, s.mix, static_cast<velmor::Response> (s.filterType),
                                 static_cast<velmor::Waveform> (s.waveform), static_cast<velmor::OtaModel> (s.otaModel) });
        model->applySettings (s.mode, s.rate, s.range, s.resonance, s.depth, s.sensitivity, s.attack,
                              s.mix, s.filterType, s.waveform, s.otaModel);
        if (s.mode == 2)
        {
            // Release is passed only in mode 2, so in other modes both cores keep whatever release
            // they already had.
            engine->setRelease (s.release);
            model->setRelease (s.release);
        }
    }

    void copyRunningStateFrom (const CorePair& other)
    {
        engine->copyRunningState (*other.engine);
        model->copyRunningState (*other.model);
    }

    /** Runs one block of numChannels channels through both; checks outputs and running state. */
    ::testing::AssertionResult process (const std::vector<std::vector<float>>& input, int numChannels, int m,
                                        const std::string& where)
    {
        // Each core gets its own copy of the input, since processing works in place.
        std::vector<std::vector<float>> e (input), r (input);
        float* ep[2] = { e[0].data(), e[1].data() };
        float* rp[2] = { r[0].data(), r[1].data() };
        engine->process (ep, numChannels, m);
        model->process (rp, numChannels, m);

        // Both buffers are compared even with one channel: the unprocessed second buffer is still
        // the same copy on both sides.
        for (int j = 0; j < 2; ++j)
        {
            auto result = sameBlock (e[(size_t) j].data(), r[(size_t) j].data(), m, where + ", channel " + std::to_string (j));
            if (! result)
                return result;
        }

        // Only processed channels are checked for size; any output that is not finite or exceeds
        // 1.5 fails, whatever the input was.
        for (int j = 0; j < std::min (numChannels, 2); ++j)
            for (int k = 0; k < m; ++k)
                if (! std::isfinite (e[(size_t) j][(size_t) k]) || std::abs (e[(size_t) j][(size_t) k]) > 1.5f)
                    return ::testing::AssertionFailure() << where << ", channel " << j << ", sample " << k
                                                         << ": output " << show (e[(size_t) j][(size_t) k]) << " is not finite within 1.5";

        return sameState (where + ", state after the block");
    }

    ::testing::AssertionResult sameState (const std::string& where) const
    {
        const auto& eo = engine->oscillator;
        const auto& mo = model->lfo;
        const std::pair<const char*, std::pair<float, float>> lfoFields[] = {
            { "lfo phase", { eo.phase, mo.phase } },
            { "lfo rate", { eo.currentRate, mo.rate } },
            { "lfo output", { eo.output, mo.output } },
            { "lfo smoothed output", { eo.smoothedOutput, mo.smoothedOutput } },
            { "lfo random value", { eo.heldRandom, mo.randomValue } },
            { "lfo rate coefficient", { eo.rateCoefficient, mo.rateCoefficient } },
            { "lfo output coefficient", { eo.outputCoefficient, mo.outputCoefficient } },
        };
        for (const auto& f : lfoFields)
            if (auto result = same (f.second.first, f.second.second, where + ", " + f.first); ! result)
                return result;

        // The random state and trigger are integers and compared directly.
        if (eo.randomState != mo.randomState || eo.trigger != mo.trigger)
            return ::testing::AssertionFailure() << where << ": lfo random state or trigger differ";

        for (int j = 0; j < 2; ++j)
        {
            const auto& ev = engine->voices[(size_t) j];
            const auto& mv = model->voices[j];
            const std::pair<const char*, std::pair<float, float>> voiceFields[] = {
                { "last cutoff", { ev.lastCutoff, mv.lastCutoff } },
                { "centre", { ev.centre.current, mv.centre.current } },
                { "resonance", { ev.resonance.current, mv.resonance.current } },
                { "depth", { ev.depth.current, mv.depth.current } },
                { "smoother coefficient", { ev.centre.coefficient, mv.centre.coefficient } },
                { "filter cutoff", { ev.filter.cutoff, mv.filter.cutoff } },
                { "filter Q", { ev.filter.q, mv.filter.Q } },
                { "filter g", { ev.filter.g, mv.filter.g } },
                { "filter k", { ev.filter.k, mv.filter.k } },
                { "filter d", { ev.filter.d, mv.filter.d } },
                { "filter last cutoff", { ev.filter.lastCutoff, mv.filter.lastCutoff } },
                { "filter s1", { ev.filter.s1, mv.filter.s1 } },
                { "filter s2", { ev.filter.s2, mv.filter.s2 } },
                { "held", { ev.sampleHold.held, mv.sh.held } },
                { "slewed", { ev.sampleHold.slewed, mv.sh.slewed } },
                { "filtered noise", { ev.sampleHold.filteredNoise, mv.sh.filteredNoise } },
                { "envelope level", { ev.envelope.level, mv.env.level } },
                { "attack coefficient", { ev.envelope.attackCoefficient, mv.env.attackCoefficient } },
                { "release coefficient", { ev.envelope.releaseCoefficient, mv.env.releaseCoefficient } },
            };
            for (const auto& f : voiceFields)
                if (auto result = same (f.second.first, f.second.second, where + ", voice " + std::to_string (j) + " " + f.first); ! result)
                    return result;

            // The noise generator state is compared as an integer, so the two sides must have
            // drawn exactly the same number of values.
            if (ev.sampleHold.noise.state != mv.sh.noise.state)
                return ::testing::AssertionFailure() << where << ": voice " << j << " noise state differs";
        }

        return ::testing::AssertionSuccess();
    }
};

/** Block sizes cycled through so that block edges fall everywhere. */
const int blockSizes[] = { 64, 1, 17, 256, 2, 511, 128, 33 };

/**
        Streams a test signal through an engine/model pair for `seconds` (at least minSamples),
        handing over settings every block as the block callback does. `settingsFor` gives each
        block's settings; a shadow pair, when given, continues from the main pair's running state
        every `shadowEvery` blocks with the previous block's settings, as a settings crossfade does.
    */
template <typename SettingsFor>
void streamAndCompare (const std::string& name, double rate, long totalSamples, int numChannels,
                       SettingsFor settingsFor, int shadowEvery = 0, std::uint64_t signalSeed = 1)
{
    // The Smooth model's alignment delay, a different one at each rate (0 to 12 core samples).
    const int alignment = (int) (std::lround (rate) / 1000 % 13);

    // The main pair's seeds differ from the shadow pair's, so the shadows only match main where a
    // running-state copy carries a value across.
    CorePair main;
    main.seed (0x9e3779b9u, 0x1234567u);
    // The alignment from the line above: 44100 Hz gives 44 % 13 = 5 samples, 48000 Hz gives 48 %
    // 13 = 9.
    main.prepare (rate, alignment);

    CorePair shadow;
    // Engine and model in the shadow pair get the same seeds, so they stay comparable with each
    // other even where the copy leaves a core's own noise state in place, as
    // CopiedRunningStateContinuesTheSameSound expects.
    shadow.seed (0x2545f491u, 0x7654321u);
    shadow.prepare (rate, alignment);

    TestRandom signal (signalSeed);
    // 512 samples per channel hold the largest block size of 511.
    std::vector<std::vector<float>> block (2, std::vector<float> (512, 0.0f));
    // Starting previous at block 0's settings means the shadow run at block 0 uses the same
    // settings as main.
    CoreSettings previous = settingsFor (0);
    long n = 0;

    for (int b = 0; n < totalSamples; ++b)
    {
        // The last block is cut short so exactly totalSamples samples are processed.
        const int m = (int) std::min<long> (blockSizes[b % 8], totalSamples - n);
        for (int k = 0; k < m; ++k)
            for (int j = 0; j < 2; ++j)
                block[(size_t) j][(size_t) k] = testSignal (signal, n + k, j, rate);

        const CoreSettings s = settingsFor (b);
        const std::string where = name + " at " + std::to_string (rate) + " Hz, block " + std::to_string (b)
                                  + " (from sample " + std::to_string (n) + ", " + describe (s) + ")";

        // The shadow pair runs before main takes the new settings: at block 3 with shadowEvery 3,
        // it copies main's state as block 2 left it, applies block 2's settings and processes
        // block 3's input.
        if (shadowEvery > 0 && b % shadowEvery == 0)
        {
            shadow.copyRunningStateFrom (main);
            shadow.apply (previous);
            // ASSERT_TRUE here returns only from this helper, which is why the tests check
            // HasFatalFailure after each call.
            ASSERT_TRUE (shadow.process (block, numChannels, m, where + ", shadow core"));
        }

        main.apply (s);
        ASSERT_TRUE (main.process (block, numChannels, m, where));

        previous = s;
        n += m;
    }
}

// The draws happen in a fixed order, so a given seed always yields the same settings; mode,
// response, waveform and model are left at their defaults for the caller to set.
CoreSettings randomSettings (TestRandom& r)
{
    CoreSettings s;
    s.rate = r.between (0.05f, 15.0f);
    s.range = r.between (80.0f, 3000.0f);
    s.resonance = r.between (0.5f, 10.0f);
    s.depth = r.between (0.5f, 4.0f);
    s.sensitivity = r.between (1.0f, 12.0f);
    s.attack = r.between (0.5f, 50.0f);
    s.mix = r.uniform();
    s.release = r.between (5.0f, 500.0f);
    return s;
}
}

//==============================================================================
TEST (ReferenceModel, NumericHelpersGiveTheReferenceBits)
{
    // The tanh check below steps by 1e-4 across [-4, 4], 80001 points in all.
    TestRandom r (7);

    for (int i = 0; i <= 80000; ++i)
    {
        const float x = -4.0f + (float) i * 1.0e-4f;
        ASSERT_SAME_BITS (velmor::padeTanh (x), ref::padeTanh (x), "padeTanh " + show (x));
    }

    // Edge cases first: both zeros, a negative value, a subnormal, very large and very small
    // values, and the infinities and NaN.
    std::vector<float> roots = { 0.0f, -0.0f, -1.0f, 1.0e-40f, 1.0e-30f, 0.5f, 1.0f, 2.0f, 1.0e30f, posInf, qnan, -posInf };
    // Random values are spread over a wide range of sizes: a uniform value in [0, 1) scaled by 2
    // to a power from -40 to 19.
    for (int i = 0; i < 100000; ++i)
        roots.push_back (std::ldexp (r.uniform(), (int) (r.nextInt() % 60) - 40));
    for (float x : roots)
        ASSERT_SAME_BITS (velmor::fastSqrt (x), ref::fastSqrt (x), "fastSqrt " + show (x));

    // Both generators start from state 1 and must stay in step through all 100000 draws.
    std::uint32_t es = 1u, ms = 1u;
    for (int i = 0; i < 100000; ++i)
    {
        const auto a = velmor::xorshift32 (es);
        const auto b = ref::xorshift32 (ms);
        ASSERT_EQ (a, b);
        ASSERT_SAME_BITS (velmor::xorshiftUniform (a), ref::uniformOf (b), "uniform");
    }

    // 200001 exponents from -10 to 10 in steps of 1e-4.
    for (int i = 0; i <= 200000; ++i)
    {
        const float e = -10.0f + (float) i * 1.0e-4f;
        ASSERT_SAME_BITS (velmor::fastExp2 (e), ref::pow2Approx (e), "2^e at " + show (e));
    }
}

TEST (ReferenceModel, DcBlockersGiveTheReferenceBitsAtEveryRate)
{
    for (double rate : allRates)
    {
        velmor::DcBlocker e;
        ref::DcBlocker m;
        e.prepare (rate);
        m.prepare (rate);
        // The coefficient must match before any sample is run, since every output depends on it.
        ASSERT_SAME_BITS (e.r, m.R, "coefficient at " + std::to_string (rate));

        TestRandom r (3);
        for (long n = 0; n < 20000; ++n)
        {
            const float x = testSignal (r, n, 0, rate);
            ASSERT_SAME_BITS (e.process (x), m.step (x), "output at " + std::to_string (rate) + ", sample " + std::to_string (n));
            // The stored state is checked too, so a flush that leaves the output alone but alters
            // the state would still be caught.
            ASSERT_SAME_BITS (e.y1, m.y1, "y1");
        }
    }
}

TEST (ReferenceModel, SmoothersGiveTheReferenceBitsAtEveryRate)
{
    for (double rate : allRates)
    {
        velmor::ParamSmoother e;
        ref::ParamSmoother m;
        e.prepare (rate);
        m.prepare (rate);
        ASSERT_SAME_BITS (e.coefficient, m.coefficient, "coefficient at " + std::to_string (rate));

        // Both smoothers start at 500; a new target in [-100, 5000] comes every 2000 samples, so
        // glides both converge and get interrupted.
        e.current = m.current = 500.0f;
        TestRandom r (11);
        for (int n = 0; n < 30000; ++n)
        {
            if (n % 2000 == 0)
                e.target = m.target = r.between (-100.0f, 5000.0f);
            ASSERT_SAME_BITS (e.step(), m.step(), "step " + std::to_string (n) + " at " + std::to_string (rate));
        }
    }
}

TEST (ReferenceModel, SaturatorFirGivesTheReferenceBits)
{
    velmor::SaturatorFir e;
    ref::SaturatorFir m;
    TestRandom r (5);

    for (int n = 0; n < 10000; ++n)
    {
        const float x = r.between (-4.0f, 4.0f);
        // The FIR keeps its own history, so every output also depends on all the pushes before it.
        ASSERT_SAME_BITS (e.push (x), m.push (x), "push " + std::to_string (n));
    }
}

TEST (ReferenceModel, OtaFilterGivesTheReferenceBitsInBothModelsAndEveryResponse)
{
    // Drives the filter directly with jumping cutoffs and resonances, including values outside
    // the ranges the voice produces, and loud input that defeats the Newton iteration.
    long fallbacks = 0, boundHits = 0;

    // Response indices run to 5, one more than the five responses used in the core tests.
    for (double rate : { 8000.0, 44100.0, 96000.0, 352800.0 })
        for (int model = 0; model < 2; ++model)
            for (int response = 0; response < 6; ++response)
            {
                velmor::OtaFilter e;
                ref::OtaFilter m;
                e.sampleRate = m.fs = rate;
                e.model = static_cast<velmor::OtaModel> (model);
                m.model = model;
                e.response = static_cast<velmor::Response> (response);
                m.response = response;
                e.recompute();
                m.recompute();
                // Setting the cached cutoff to -1 forces the first update to compute the gain.
                e.lastCutoff = m.lastCutoff = -1.0f;

                TestRandom r ((std::uint64_t) (rate + model * 10 + response));
                float fc = 1000.0f, q = 0.707f;

                for (long n = 0; n < 20000; ++n)
                {
                    if (n % 300 == 0)
                        fc = r.between (-100.0f, (float) rate); // below 20 Hz and above 0.4 fs too
                    else
                        fc += r.between (-2.0f, 2.0f); // around the 1 Hz cache threshold
                    if (n % 450 == 0)
                        q = r.between (0.05f, 12.0f);
                    else
                        q = std::max (0.05f, q + r.between (-0.06f, 0.06f)); // around the 0.05 threshold
                    if (n == 10000)
                    {
                        e.setModel (static_cast<velmor::OtaModel> (1 - model)); // the gain cache is invalidated, the states carry over
                        m.model = 1 - model;
                        m.lastCutoff = -1.0f;
                    }

                    e.updateResonance (q);
                    // The model repeats the engine's 0.05 resonance threshold by hand, so it
                    // recomputes only where the engine would.
                    if (std::abs (q - m.Q) > 0.05f)
                    {
                        m.Q = q;
                        m.recompute();
                    }
                    e.updateCutoff (fc);
                    // The cutoff also wanders by up to 2 Hz per sample, crossing the 1 Hz cache
                    // threshold in both directions.
                    m.updateGain (fc);

                    // Stretches of 2000 samples alternate between the test signal and uniform
                    // input in ±20.
                    const float x = (n / 2000) % 2 == 0 ? testSignal (r, n, 0, rate) : r.between (-20.0f, 20.0f);
                    const auto where = [&]
                    { return "rate " + std::to_string (rate) + " model " + std::to_string (model)
                             + " response " + std::to_string (response) + " sample " + std::to_string (n); };
                    ASSERT_SAME_BITS (e.process (x), m.process (x), where());
                    ASSERT_SAME_BITS (e.s1, m.s1, where() + " s1");
                    ASSERT_SAME_BITS (e.s2, m.s2, where() + " s2");
                    ASSERT_SAME_BITS (e.d, m.d, where() + " d");
                }

                // Only the model counts these events; a total of zero would mean the branches were
                // never exercised, so the bit matches above would say nothing about them.
                fallbacks += m.newtonFallbacks;
                boundHits += m.stateBoundHits;
            }

    EXPECT_GT (fallbacks, 0) << "the Newton fallback was never reached";
    EXPECT_GT (boundHits, 0) << "the Smooth model's state bound was never reached";
}

TEST (ReferenceModel, LfoGivesTheReferenceBitsForEveryWaveformThroughGlidesResetsAndCorruption)
{
    for (double rate : allRates)
        for (int waveform = -1; waveform <= 5; ++waveform)
        {
            velmor::Lfo e;
            ref::Lfo m;
            e.seedRandom (0xdeadbeefu);
            m.randomState = 0xdeadbeefu;
            e.setWaveform (static_cast<velmor::Waveform> (waveform));
            // Waveform indices outside 1 to 4, including -1 and 5, become 0 on the model side.
            m.waveform = (waveform >= 1 && waveform <= 4) ? waveform : 0;
            e.prepare (rate);
            m.prepare (rate);

            TestRandom r ((std::uint64_t) waveform + 100);
            // One and a half seconds of samples at each rate.
            const long total = (long) (rate * 1.5);

            for (long n = 0; n < total; ++n)
            {
                if (n % 5000 == 0)
                {
                    // Every 20000 samples the requested rate may lie outside [0.05, 15]; the model
                    // clamps it explicitly, the engine inside setTargetRate.
                    const float hz = n % 20000 == 0 ? r.between (-5.0f, 40.0f) : r.between (0.05f, 15.0f);
                    e.setTargetRate (hz);
                    m.targetRate = ref::clampF (hz, 0.05f, 15.0f);
                }
                // A reset a third of the way through, a NaN rate halfway and an infinite phase
                // 1000 samples later: both sides must recover the same way.
                if (n == total / 3)
                {
                    e.reset();
                    m.reset();
                }
                if (n == total / 2)
                    e.currentRate = m.rate = qnan;
                if (n == total / 2 + 1000)
                    e.phase = m.phase = posInf;

                e.step();
                m.step();
                const auto where = [&]
                { return "rate " + std::to_string (rate) + " waveform " + std::to_string (waveform)
                         + " sample " + std::to_string (n); };
                ASSERT_SAME_BITS (e.output, m.output, where() + " output");
                ASSERT_SAME_BITS (e.smoothedOutput, m.smoothedOutput, where() + " smoothed");
                ASSERT_SAME_BITS (e.phase, m.phase, where() + " phase");
                ASSERT_SAME_BITS (e.currentRate, m.rate, where() + " rate");
                ASSERT_EQ (e.trigger, m.trigger) << where();
                ASSERT_EQ (e.randomState, m.randomState) << where();
            }
        }
}

TEST (ReferenceModel, TempoSyncGivesTheReferenceRates)
{
    // No tempo at all, ordinary tempos, and zero, negative, huge, tiny and non-finite ones.
    const std::optional<double> tempos[] = { std::nullopt, 120.0, 2.0, 300.0, 97.3, 0.0, -60.0, 1.0e9,
                                             (double) qnan, (double) posInf, -(double) posInf, 1.0e-300 };

    // Sync and mode indices run one past each end to include values outside the known ones.
    for (float speed : { 0.05f, 1.0f, 7.3f, 15.0f })
        for (int sync = -1; sync <= 8; ++sync)
            for (int mode = -1; mode <= 3; ++mode)
                for (const auto& bpm : tempos)
                    ASSERT_TRUE (same (velmor::effectiveModulationRate (speed, sync, static_cast<velmor::Mode> (mode), bpm),
                                       ref::tempoRate (speed, sync, mode, bpm),
                                       "speed " + std::to_string (speed) + " sync " + std::to_string (sync) + " mode "
                                           + std::to_string (mode) + " bpm " + (bpm ? std::to_string (*bpm) : "none")));
}

TEST (ReferenceModel, NoiseSourceGivesTheReferenceBitsIncludingItsBoundedFallback)
{
    // A seed whose first eight pairs all fall outside the unit circle takes the fallback sum.
    std::uint32_t fallbackSeed = 0;
    // Each candidate seed runs up to eight pairs of draws; the search stops at the first seed
    // whose pairs all miss.
    for (std::uint32_t seed = 1; seed < 50000000u && fallbackSeed == 0; ++seed)
    {
        std::uint32_t st = seed;
        bool anyAccepted = false;
        for (int i = 0; i < 8 && ! anyAccepted; ++i)
        {
            const float u = ref::uniformOf (ref::xorshift32 (st));
            const float v = ref::uniformOf (ref::xorshift32 (st));
            const float s = u * u + v * v;
            // A pair is accepted when its squared length lies strictly between 0 and 1.
            anyAccepted = s > 0.0f && s < 1.0f;
        }
        if (! anyAccepted)
            fallbackSeed = seed;
    }
    // The search must succeed, or the fallback branch would go unchecked.
    ASSERT_NE (fallbackSeed, 0u);

    // The seeds include the top bit alone, all bits set and the fallback seed found above.
    for (std::uint32_t seed : { 1u, 12345u, 0x80000000u, 0xffffffffu, 0x9e3779b9u, fallbackSeed })
    {
        velmor::NoiseSource e;
        ref::NoiseSource m;
        e.seed (seed);
        m.state = seed;

        for (int n = 0; n < 50000; ++n)
        {
            ASSERT_SAME_BITS (e.next(), m.next(), "seed " + std::to_string (seed) + " draw " + std::to_string (n));
            // The states must also agree, so both sides must have drawn the same number of raw
            // values.
            ASSERT_EQ (e.state, m.state);
        }
    }
}

TEST (ReferenceModel, SampleAndHoldGivesTheReferenceBits)
{
    for (double rate : allRates)
    {
        velmor::SampleAndHold e;
        ref::SampleAndHold m;
        e.noise.seed (777u);
        m.noise.state = 777u;
        e.prepare (rate);
        m.prepare (rate);
        ASSERT_SAME_BITS (e.slewCoefficient, m.slewCoefficient, "slew coefficient");
        ASSERT_SAME_BITS (e.decayPerSample, m.decayPerSample, "decay per sample");

        TestRandom r (9);
        for (int n = 0; n < 100000; ++n)
        {
            // In the first half a trigger comes about once every 50 samples, in the second about
            // once every 5000, so the slew and decay run both briefly and for long stretches.
            const bool trigger = r.nextInt() % (n < 50000 ? 50 : 5000) == 0; // clocks close and far apart
            ASSERT_SAME_BITS (e.step (trigger), m.step (trigger), "rate " + std::to_string (rate) + " sample " + std::to_string (n));
            ASSERT_SAME_BITS (e.held, m.held, "held");
        }
    }
}

TEST (ReferenceModel, EnvelopeFollowerGivesTheReferenceBitsWithSettingsOutOfRange)
{
    for (double rate : allRates)
    {
        velmor::EnvelopeFollower e;
        ref::EnvelopeFollower m;
        e.prepare (rate);
        m.prepare (rate);
        ASSERT_SAME_BITS (e.attackCoefficient, m.attackCoefficient, "attack coefficient");
        ASSERT_SAME_BITS (e.releaseCoefficient, m.releaseCoefficient, "release coefficient");

        TestRandom r (13);
        float sensitivity = 6.0f;
        for (long n = 0; n < 60000; ++n)
        {
            if (n % 7000 == 0)
            {
                // Attack, release and sensitivity are drawn partly out of range, including
                // negative values.
                const float attack = r.between (-10.0f, 80.0f), release = r.between (-10.0f, 900.0f);
                sensitivity = r.between (-5.0f, 20.0f);
                e.setAttack (attack);
                m.setAttack (attack);
                e.setRelease (release);
                m.setRelease (release);
                e.setSensitivity (sensitivity);
                // The engine clamps sensitivity itself; the model takes it per step, so the test
                // clamps it to [1, 12] on its behalf.
                sensitivity = ref::clampF (sensitivity, 1.0f, 12.0f);
            }

            const float x = testSignal (r, n, 0, rate);
            ASSERT_SAME_BITS (e.step (x), m.step (x, sensitivity), "rate " + std::to_string (rate) + " sample " + std::to_string (n));
            // The meter must equal the square root of the model's level clamped to [0, 1].
            ASSERT_SAME_BITS (e.getMeterLevel(), ref::fastSqrt (ref::clampF (m.level, 0.0f, 1.0f)), "meter");
        }
    }
}

//==============================================================================
TEST (ReferenceModel, FilterCoreGivesTheReferenceBitsInEveryModeWaveformResponseAndModel)
{
    // The full table at the base rate and at eight times 44.1 kHz.
    for (double rate : { 44100.0, 352800.0 })
        for (int mode = 0; mode < 3; ++mode)
            for (int waveform = 0; waveform < 5; ++waveform)
                for (int response = 0; response < 5; ++response)
                    for (int model = 0; model < 2; ++model)
                    {
                        // The seed encodes all four indices, so each combination gets its own
                        // settings.
                        TestRandom r ((std::uint64_t) (mode * 1000 + waveform * 100 + response * 10 + model));
                        CoreSettings s = randomSettings (r);
                        s.mode = mode;
                        s.waveform = waveform;
                        s.filterType = response;
                        s.otaModel = model;
                        s.rate = 15.0f; // several cycles, several sample-and-hold clocks
                        // Mix is forced to 1 where response plus model is a multiple of 3 (for
                        // example response 2 with model 1), and keeps its random value otherwise.
                        s.mix = (response + model) % 3 == 0 ? 1.0f : s.mix;

                        const std::string name = "table case mode " + std::to_string (mode) + " wave " + std::to_string (waveform)
                                                 + " type " + std::to_string (response) + " model " + std::to_string (model);
                        // A quarter second per case; the same settings are handed over at every
                        // block.
                        streamAndCompare (name, rate, (long) (rate * 0.25), 2, [s] (int)
                                          { return s; });
                        // Stops the whole test at the first failing case, since the helper's own
                        // assertions only return from the helper.
                        if (HasFatalFailure())
                            return;
                    }
}

TEST (ReferenceModel, FilterCoreGivesTheReferenceBitsAtEveryRateThroughSettingsChangesAndShadowCores)
{
    // Every block gets new continuous settings now and then, the discrete ones rotate, and a
    // shadow core continues from the main core's running state with the previous settings.
    for (double rate : allRates)
        for (int numChannels : { 1, 2, 3 })
        {
            // Continuous settings change every 23 blocks, the discrete step every 41 and the model
            // every 29. Block 100, say, draws from seed 4 + 17 = 21, with step 2: mode 2, response
            // 0, waveform 1 and model 1.
            auto settingsFor = [] (int block)
            {
                TestRandom r ((std::uint64_t) (block / 23) + 17);
                CoreSettings s = randomSettings (r);
                const int step = block / 41;
                s.mode = step % 3;
                s.filterType = (step / 3) % 5;
                s.waveform = (step / 2) % 5;
                s.otaModel = (block / 29) % 2;
                return s;
            };
            // At least 60000 samples, 7.5 s at 8 kHz, and 0.75 s at the higher rates, with a
            // shadow pair run every third block.
            streamAndCompare ("rotating settings, " + std::to_string (numChannels) + " channels", rate,
                              (long) std::max (rate * 0.75, 60000.0), numChannels, settingsFor, 3);
            if (HasFatalFailure())
                return;
        }
}

TEST (ReferenceModel, FilterCoreGivesTheReferenceBitsWithExtremeAndOutOfRangeSettings)
{
    // Each extreme starts from the default settings and changes only what its lambda sets.
    const CoreSettings base;
    std::vector<CoreSettings> extremes;

    auto add = [&] (auto change)
    {
        CoreSettings s = base;
        change (s);
        extremes.push_back (s);
    };
    // Ceiling cases: full range, depth and resonance push the cutoff against its upper clamp, then
    // the lowest range against the lower one.
    add ([] (CoreSettings& s)
         { s.range = 3000.0f; s.depth = 4.0f; s.resonance = 10.0f; s.waveform = 2; });
    add ([] (CoreSettings& s)
         { s.range = 80.0f; s.depth = 4.0f; s.resonance = 10.0f; s.waveform = 3; s.otaModel = 1; });
    // Negative, huge and infinite values in every continuous setting.
    add ([] (CoreSettings& s)
         { s.range = -1.0e6f; s.resonance = -5.0f; s.depth = -3.0f; s.mix = -1.0f; s.rate = -10.0f; });
    add ([] (CoreSettings& s)
         { s.range = 1.0e9f; s.resonance = 1.0e9f; s.depth = 1.0e9f; s.mix = 5.0f; s.rate = 1.0e6f; });
    add ([] (CoreSettings& s)
         { s.range = posInf; s.resonance = posInf; s.depth = posInf; s.mix = posInf; s.rate = posInf; s.otaModel = 1; });
    add ([] (CoreSettings& s)
         { s.range = -posInf; s.resonance = -posInf; s.depth = -posInf; s.mix = -posInf; s.rate = -posInf; });
    // The envelope mode with extreme sensitivity and zero or huge attack and release.
    add ([] (CoreSettings& s)
         { s.mode = 2; s.sensitivity = 1.0e6f; s.attack = 0.0f; s.release = 0.0f; s.depth = 4.0f; s.range = 3000.0f; });
    add ([] (CoreSettings& s)
         { s.mode = 2; s.sensitivity = -1.0f; s.attack = 1.0e6f; s.release = 1.0e9f; });
    add ([] (CoreSettings& s)
         { s.mode = 1; s.rate = 15.0f; s.depth = 4.0f; s.resonance = 10.0f; s.otaModel = 1; s.filterType = 3; });
    // Indices past each end of mode, response, waveform and model.
    add ([] (CoreSettings& s)
         { s.mode = 7; s.filterType = 9; s.waveform = 11; s.otaModel = 4; });
    add ([] (CoreSettings& s)
         { s.mode = -3; s.filterType = -1; s.waveform = -2; s.otaModel = -1; });
    // A fully dry mix with response index 4.
    add ([] (CoreSettings& s)
         { s.mix = 0.0f; s.filterType = 4; });

    for (double rate : { 8000.0, 44100.0, 192000.0, 352800.0 })
        for (size_t i = 0; i < extremes.size(); ++i)
        {
            const CoreSettings s = extremes[i];
            // Three tenths of a second per case, with a shadow pair every fifth block.
            streamAndCompare (
                "extreme case " + std::to_string (i), rate, (long) (rate * 0.3), 2, [s] (int)
                { return s; },
                5);
            if (HasFatalFailure())
                return;
        }
}

TEST (ReferenceModel, FilterCoreGivesTheReferenceBitsWithNonFiniteAndHugeInput)
{
    // NaN, both infinities, huge values, input just above the clamp, a subnormal, negative zero
    // and a value near the largest float.
    const float oddValues[] = { qnan, posInf, -posInf, 1.0e30f, -1.0e30f, 11.0f, -10.5f, 1.0e-40f, -0.0f, 3.0e38f };

    for (double rate : { 44100.0, 352800.0 })
        for (int mode = 0; mode < 3; ++mode)
            for (int model = 0; model < 2; ++model)
            {
                CorePair pair;
                pair.seed (99u, 4242u);
                // Alignment 11 at 44.1 kHz and 4 at 352.8 kHz.
                pair.prepare (rate, rate < 100000.0 ? 11 : 4);

                CoreSettings s;
                s.mode = mode;
                s.otaModel = model;
                s.resonance = 9.0f;
                s.rate = 12.0f;
                s.mix = 0.7f;

                TestRandom r (31);
                std::vector<std::vector<float>> block (2, std::vector<float> (256, 0.0f));
                for (int b = 0; b < 400; ++b)
                {
                    for (int k = 0; k < 256; ++k)
                        for (int j = 0; j < 2; ++j)
                            block[(size_t) j][(size_t) k] = (r.nextInt() % 7 == 0) ? oddValues[r.nextInt() % 10]
                                                                                   : r.between (-1.0f, 1.0f);
                    pair.apply (s);
                    // Besides matching bits, process requires every output to be finite and within
                    // 1.5, so NaN and infinite input must not get through.
                    ASSERT_TRUE (pair.process (block, 2, 256, "non-finite input, mode " + std::to_string (mode) + " model " + std::to_string (model) + " rate " + std::to_string (rate) + " block " + std::to_string (b)));
                }
            }
}

TEST (ReferenceModel, FilterCoreGivesTheReferenceBitsAcrossResetAndPrepareAtAnotherRate)
{
    CorePair pair;
    pair.seed (5u, 6u);
    pair.prepare (44100.0, 11);

    CoreSettings s;
    s.mode = 1;
    s.rate = 9.0f;
    s.range = 1200.0f;
    s.resonance = 6.0f;
    s.otaModel = 1;
    s.filterType = 1;

    TestRandom r (41);
    std::vector<std::vector<float>> block (2, std::vector<float> (128, 0.0f));
    const double rates[] = { 44100.0, 176400.0, 48000.0, 384000.0 };

    for (int b = 0; b < 2400; ++b)
    {
        // Every 600 blocks the pair is prepared again at the next rate: block 600 at 176.4 kHz
        // with alignment 3, block 1200 at 48 kHz with 7 and block 1800 at 384 kHz with 11. Blocks
        // 300, 900, 1500 and 2100 reset without changing the rate.
        if (b % 600 == 0 && b > 0)
            pair.prepare (rates[b / 600], 4 * (b / 600) - 1);
        else if (b % 300 == 0 && b > 0)
            pair.reset();

        // Every 150 blocks the mode advances, the model flips and the waveform moves on by two.
        if (b % 150 == 0)
        {
            s.mode = (s.mode + 1) % 3;
            s.otaModel = 1 - s.otaModel;
            s.waveform = (s.waveform + 2) % 5;
        }

        // The test signal is always generated as if at 44.1 kHz, whatever rate the cores were last
        // prepared at.
        for (int k = 0; k < 128; ++k)
            for (int j = 0; j < 2; ++j)
                block[(size_t) j][(size_t) k] = testSignal (r, (long) b * 128 + k, j, 44100.0);

        pair.apply (s);
        ASSERT_TRUE (pair.process (block, 2, 128, "reset and prepare, block " + std::to_string (b)));
    }
}
