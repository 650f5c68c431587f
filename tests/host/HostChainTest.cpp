// The end of the signal chain through the built plug-in: each quality's delay, the output trim,
// bypass and the rotary cabinet, as a host drives them.

#include "HostFixture.h"

#include "tests/shared/CrossSpectrum.h"
#include "tests/shared/PhaseDelay.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using velmor::test::loadBuiltPlugin;
using velmor::test::setPlain;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double pi = juce::MathConstants<double>::pi;

using Signal = std::vector<std::vector<float>>; // [channel][sample]

Signal silence (int length) { return Signal (2, std::vector<float> ((size_t) length, 0.0f)); }

Signal sine (int length, double hz, float amplitude)
{
    auto s = silence (length);
    for (int k = 0; k < length; ++k)
        s[0][(size_t) k] = s[1][(size_t) k] = amplitude * (float) std::sin (2.0 * pi * hz * k / rate);
    return s;
}

/** Runs a signal through the plug-in block by block; beforeBlock (index) may set parameters,
        and the blocks for which hostBypassed (index) is true go through the host's own bypass. */
Signal run (juce::AudioPluginInstance& plugin, const Signal& input, const std::function<void (int)>& beforeBlock = {},
            const std::function<bool (int)>& hostBypassed = {})
{
    const int length = (int) input[0].size();
    auto out = silence (length);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0, index = 0; start < length; start += block, ++index)
    {
        if (beforeBlock)
            beforeBlock (index);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < block; ++k)
                buffer.setSample (ch, k, start + k < length ? input[(size_t) ch][(size_t) (start + k)] : 0.0f);

        if (hostBypassed && hostBypassed (index))
            plugin.processBlockBypassed (buffer, midi);
        else
            plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < block && start + k < length; ++k)
                out[(size_t) ch][(size_t) (start + k)] = buffer.getSample (ch, k);
    }

    return out;
}

std::unique_ptr<juce::AudioPluginInstance> preparedPlugin (const std::function<void (juce::AudioPluginInstance&)>& setUp)
{
    auto plugin = loadBuiltPlugin (rate, block);
    if (plugin != nullptr)
    {
        setUp (*plugin);
        plugin->prepareToPlay (rate, block);
    }
    return plugin;
}

/** The two ways to bypass: the plug-in's "bypass" parameter and the host's own bypass. */
enum class Bypass
{
    parameter,
    host
};

Signal runWithBypass (juce::AudioPluginInstance& plugin, const Signal& input, Bypass how, const std::function<bool (int)>& bypassed)
{
    if (how == Bypass::host)
        return run (plugin, input, {}, bypassed);

    return run (plugin, input, [&] (int b)
                { setPlain (plugin, "bypass", bypassed (b) ? 1.0f : 0.0f); });
}

Signal noise (int length, float rms)
{
    auto s = silence (length);
    juce::Random random (97);
    for (int k = 0; k < length; ++k)
        for (int ch = 0; ch < 2; ++ch)
            s[(size_t) ch][(size_t) k] = rms * 1.7320508f * (2.0f * random.nextFloat() - 1.0f);
    return s;
}
}

// With "mix" at 0 the plug-in is a delay: 64 samples at every quality, plus the fraction of a
// sample the two highest qualities leave uncompensated, whichever OTA model runs. The host is
// told 64 throughout.
TEST (HostedChain, DryImpulseArrivesAtEachQualitysDelay)
{
    struct Case
    {
        int model;
        int quality;
        double delay;
    };
    for (const auto& c : { Case { 0, 0, 64.0 }, Case { 0, 1, 64.0 }, Case { 0, 2, 64.5 }, Case { 0, 3, 64.25 },
                           Case { 1, 0, 64.0 }, Case { 1, 1, 64.0 }, Case { 1, 2, 64.5 }, Case { 1, 3, 64.25 } })
    {
        auto plugin = preparedPlugin ([&] (auto& p)
                                      {
            setPlain (p, "quality", (float) c.quality);
            setPlain (p, "otaModel", (float) c.model);
            setPlain (p, "mix", 0.0f); });
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getLatencySamples(), 64) << "quality " << c.quality;

        auto input = silence (16 * block);
        const int at = 3000;
        input[0][(size_t) at] = input[1][(size_t) at] = 0.5f;
        const auto out = run (*plugin, input);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (double hz : { 3000.0, 9000.0 })
                EXPECT_NEAR (velmor::test::phaseDelay (out[(size_t) ch], at, hz, rate, rate * (1 << c.quality), 64.0), c.delay, 0.02)
                    << "model " << c.model << " quality " << c.quality << " channel " << ch << " at " << hz << " Hz";

            for (int k = 0; k < at; ++k)
                ASSERT_EQ (out[(size_t) ch][(size_t) k], 0.0f) << "quality " << c.quality << " sample " << k;
        }

        plugin->releaseResources();
    }
}

// "output" is a square-law trim after everything else: 100 is four times (+12.04 dB) what 50 gives,
// 0 is silence, once its 30 ms glide has run.
TEST (HostedChain, OutputTrimScalesTheWholeSignal)
{
    const auto input = sine (12 * block, 440.0, 0.2f);
    const auto setUp = [] (float output)
    {
        return [output] (juce::AudioPluginInstance& p)
        {
            setPlain (p, "quality", 1.0f);
            setPlain (p, "cabinet", 2.0f);
            setPlain (p, "output", output);
        };
    };

    auto unityPlugin = preparedPlugin (setUp (50.0f));
    ASSERT_NE (unityPlugin, nullptr);
    const auto unity = run (*unityPlugin, input);

    struct Case
    {
        float output;
        float gain;
    };
    for (const auto& c : { Case { 100.0f, 4.0f }, Case { 0.0f, 0.0f }, Case { 25.0f, 0.25f } })
    {
        auto plugin = preparedPlugin (setUp (c.output));
        ASSERT_NE (plugin, nullptr);
        const auto out = run (*plugin, input);
        const int settled = 4 * block; // the first block's glide is long over

        double loudest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t k = (size_t) settled; k < input[0].size(); ++k)
            {
                loudest = std::max (loudest, (double) std::abs (unity[(size_t) ch][k]));
                ASSERT_NEAR (out[(size_t) ch][k], c.gain * unity[(size_t) ch][k], 1.0e-6f + 1.0e-5f * std::abs (unity[(size_t) ch][k]))
                    << "output " << c.output << " channel " << ch << " sample " << k;
            }
        EXPECT_GT (loudest, 0.05) << "the unity run must carry signal";
    }
}

// Bypassed, the plug-in plays its input exactly, 64 samples late, where the host expects every
// sample of a plug-in that reports 64 samples of latency, at every quality and either way of
// bypassing. Switched on again the effect fades in from a cleared engine: once the input has
// stopped (64 samples later at the output) nothing from before the bypass comes back.
TEST (HostedChain, BypassPlaysTheInputOnTimeAndReturnsWithoutAStaleTail)
{
    for (auto how : { Bypass::parameter, Bypass::host })
        for (int quality = 0; quality < 4; ++quality)
        {
            auto plugin = preparedPlugin ([&] (auto& p)
                                          {
                setPlain (p, "quality", (float) quality);
                setPlain (p, "cabinet", 2.0f);
                setPlain (p, "resonance", 9.0f); });
            ASSERT_NE (plugin, nullptr);
            const int latency = plugin->getLatencySamples();
            ASSERT_EQ (latency, 64);

            // Loud until block 16, bypassed from block 4 to 15.
            auto input = sine (24 * block, 220.0, 0.5f);
            for (int ch = 0; ch < 2; ++ch)
                std::fill (input[(size_t) ch].begin() + 16 * block, input[(size_t) ch].end(), 0.0f);

            const auto out = runWithBypass (*plugin, input, how, [] (int b)
                                            { return b >= 4 && b < 16; });
            const auto where = std::string (how == Bypass::host ? "host bypass" : "\"bypass\"") + ", quality " + std::to_string (quality);

            const int fadeEnd = 4 * block + (int) std::ceil (0.025 * rate);
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int k = fadeEnd; k < 16 * block; ++k)
                    ASSERT_EQ (out[(size_t) ch][(size_t) k], input[(size_t) ch][(size_t) (k - latency)])
                        << where << " channel " << ch << " sample " << k;

                for (int k = 16 * block + latency; k < 24 * block; ++k)
                    ASSERT_EQ (out[(size_t) ch][(size_t) k], 0.0f) << "stale audio after bypass, " << where << " channel " << ch << " sample " << k;
            }

            plugin->releaseResources();
        }
}

// Toggling bypass on steady noise fades between two signals that are in time with each other:
// with "mix" at 0 (the effect passes the input) the fades' spectrum follows the input's, never
// dipping below it and without a comb's notches, at every quality and either way of bypassing.
TEST (HostedChain, BypassFadesHaveTheInputsSpectrum)
{
    constexpr int period = 8; // blocks between toggles

    for (auto how : { Bypass::parameter, Bypass::host })
        for (int quality = 0; quality < 4; ++quality)
        {
            auto plugin = preparedPlugin ([&] (auto& p)
                                          {
                setPlain (p, "quality", (float) quality);
                setPlain (p, "mix", 0.0f); });
            ASSERT_NE (plugin, nullptr);

            const auto input = noise (40 * period * block, 0.2f);
            const auto out = runWithBypass (*plugin, input, how, [] (int b)
                                            { return (b / period) % 2 == 1; });

            // The fades (1024 samples from each toggle: the 25 ms fade and a little after) against
            // the input as the host aligns it.
            velmor::test::CrossSpectrum spectra (10);
            const int size = spectra.frameSize();
            for (int toggle = 2; toggle < 40; ++toggle)
            {
                const int start = toggle * period * block;
                spectra.add (input[0].data() + start - 64, out[0].data() + start, [] (int)
                             { return 1.0f; });
            }

            // From 100 Hz to 0.45 of the rate, in groups of three bins (140 Hz, a fraction of the
            // 750 Hz between the notches two signals 64 samples apart would make).
            for (int b = 3; b + 3 <= (int) (0.45 * size); b += 3)
            {
                const double db = spectra.gainDb (b, b + 2);
                const auto where = std::string (how == Bypass::host ? "host bypass" : "\"bypass\"") + ", quality "
                                   + std::to_string (quality) + " at " + std::to_string ((int) (b * rate / size)) + " Hz";
                EXPECT_GT (db, -0.5) << where;
                EXPECT_LT (db, 3.1) << where;
            }
        }
}

// "mix" swept from 0 to 100 over 200 ms, as host automation moves it (once per block): the dry
// share of a 10 kHz sine (the filter, a low-pass near 100 Hz, lets none of it through) glides
// within each block, so no block boundary steps more than the sweep moves inside the blocks.
TEST (HostedChain, MixSweepGlidesAcrossBlocks)
{
    for (int quality : { 0, 2 })
    {
        auto plugin = preparedPlugin ([&] (auto& p)
                                      {
            setPlain (p, "quality", (float) quality);
            setPlain (p, "range", 80.0f);
            setPlain (p, "resonance", 0.5f);
            setPlain (p, "depth", 0.5f);
            setPlain (p, "mix", 0.0f); });
        ASSERT_NE (plugin, nullptr);

        const int sweepStart = 8 * block;
        const int sweepLength = (int) (0.2 * rate);
        const auto input = sine (sweepStart + sweepLength + 8 * block, 10000.0, 0.5f);
        const auto out = run (*plugin, input, [&] (int b)
                              {
            const double t = (double) (b * block - sweepStart) / sweepLength;
            setPlain (*plugin, "mix", (float) (100.0 * juce::jlimit (0.0, 1.0, t))); });

        // The dry gain where the input is near its peaks, and its steps per sample between them.
        double inside = 0.0, atBoundary = 0.0;
        int previous = -1;
        double previousGain = 0.0;
        for (int k = sweepStart; k < sweepStart + sweepLength + 2 * block; ++k)
        {
            const float x = input[0][(size_t) (k - 64)];
            if (std::abs (x) < 0.45f)
                continue;

            const double gain = out[0][(size_t) k] / x;
            if (previous >= 0)
            {
                const double step = std::abs (gain - previousGain) / (k - previous);
                const bool crosses = (previous - 64) / block != (k - 64) / block; // the mix changed between them
                (crosses ? atBoundary : inside) = std::max (crosses ? atBoundary : inside, step);
            }
            previous = k;
            previousGain = gain;
        }

        EXPECT_GT (inside, 1.0e-5) << "the sweep must move the gain, quality " << quality;
        EXPECT_LT (atBoundary, 2.0 * inside + 2.0e-4) << "quality " << quality << ", inside " << inside;
    }
}

// The rotary cabinet: on, it changes the sound; with two microphones at no spacing both channels
// hear the same once the spacing has glided there from its default; switched off again it fades
// back to the direct sound.
TEST (HostedChain, CabinetStagesThroughTheHost)
{
    constexpr int offBlock = 430;
    const auto input = sine ((offBlock + 10) * block, 330.0, 0.3f);

    auto direct = preparedPlugin ([] (auto&) {});
    ASSERT_NE (direct, nullptr);
    const auto reference = run (*direct, input);

    auto plugin = preparedPlugin ([] (auto& p)
                                  {
        setPlain (p, "cabinet", 2.0f);
        setPlain (p, "cabinet2mic", 1.0f);
        setPlain (p, "cabinetMicSpacing", 0.0f); });
    ASSERT_NE (plugin, nullptr);
    const auto out = run (*plugin, input, [&] (int b)
                          {
        if (b == offBlock) setPlain (*plugin, "cabinet", 0.0f); });

    double difference = 0.0;
    for (int k = 2 * block; k < offBlock * block; ++k)
    {
        ASSERT_TRUE (std::isfinite (out[0][(size_t) k]) && std::isfinite (out[1][(size_t) k])) << "sample " << k;
        difference = std::max (difference, (double) std::abs (out[0][(size_t) k] - reference[0][(size_t) k]));
        if (k >= (offBlock - 10) * block)
        {
            ASSERT_NEAR (out[0][(size_t) k], out[1][(size_t) k], 1.0e-6f) << "sample " << k;
        }
    }
    EXPECT_GT (difference, 0.01) << "the cabinet must be heard";

    // Off again: after its 20 ms fade the direct sound returns exactly.
    const int fadeEnd = offBlock * block + (int) std::ceil (0.02 * rate);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = fadeEnd; k < (int) input[0].size(); ++k)
            ASSERT_EQ (out[(size_t) ch][(size_t) k], reference[(size_t) ch][(size_t) k]) << "channel " << ch << " sample " << k;
}
