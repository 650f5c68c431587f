// The two OTA models through the built plug-in: "Smooth" must differ from "Authentic" in how it
// saturates, not in its tone or its timing, at every quality and mix.

#include "HostFixture.h"

#include "tests/shared/CrossSpectrum.h"
#include "tests/shared/PhaseDelay.h"

#include <cmath>
#include <random>
#include <vector>

using velmor::test::loadBuiltPlugin;
using velmor::test::setPlain;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int latency = 64;

/** A mono signal through the plug-in ("Filter" mode, "Highpass" at 80 Hz, resonance 0.5, depth
        0.5) with the given quality, model and mix; the left output. */
std::vector<float> render (int quality, int model, float mix, const std::vector<float>& input)
{
    auto plugin = loadBuiltPlugin (rate, block);
    if (plugin == nullptr)
        return {};

    setPlain (*plugin, "quality", (float) quality);
    setPlain (*plugin, "otaModel", (float) model);
    setPlain (*plugin, "filterType", 2.0f); // Highpass
    setPlain (*plugin, "range", 80.0f);
    setPlain (*plugin, "resonance", 0.5f);
    setPlain (*plugin, "depth", 0.5f);
    setPlain (*plugin, "mix", mix);
    plugin->prepareToPlay (rate, block);

    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (size_t start = 0; start + block <= input.size(); start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < block; ++k)
                buffer.setSample (ch, k, input[start + (size_t) k]);
        plugin->processBlock (buffer, midi);
        for (int k = 0; k < block; ++k)
            out[start + (size_t) k] = buffer.getSample (0, k);
    }

    plugin->releaseResources();
    return out;
}

/** Magnitude in dB of the transfer function from x to y (y compensated by the latency), from
        Hann-windowed frames over the signal, at each frequency (seven bins around it). */
std::vector<double> responseDb (const std::vector<float>& x, const std::vector<float>& y, const std::vector<double>& hz)
{
    velmor::test::CrossSpectrum spectra (12);
    const int size = spectra.frameSize();
    const auto hann = [size] (int k)
    { return (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / size)); };

    for (size_t start = 8192; start + (size_t) (size + latency) < x.size(); start += (size_t) size / 2)
        spectra.add (x.data() + start, y.data() + start + latency, hann);

    std::vector<double> db;
    for (double f : hz)
    {
        const int centre = (int) std::lround (f / rate * size);
        db.push_back (spectra.gainDb (centre - 3, centre + 3));
    }
    return db;
}
}

// White noise through "Highpass" at 80 Hz (resonance 0.5, depth 0.5): the two models' transfer
// functions agree within 1 dB from 200 Hz to 0.45 of the host rate, at every quality, with the
// filter alone and mixed half and half with the dry signal (no comb from a late saturator path).
TEST (HostedModels, SmoothHasAuthenticsToneAtEveryQualityAndMix)
{
    std::vector<float> noise ((size_t) (4 * rate));
    std::mt19937 generator (20260613u);
    std::normal_distribution<float> normal (0.0f, 0.1f);
    for (auto& v : noise)
        v = normal (generator);

    std::vector<double> hz;
    for (double f = 200.0; f < 0.45 * rate; f *= 1.05)
        hz.push_back (f);
    hz.push_back (0.45 * rate);

    for (int quality = 0; quality < 4; ++quality)
        for (float mix : { 100.0f, 50.0f })
        {
            const auto authentic = render (quality, 0, mix, noise);
            const auto smooth = render (quality, 1, mix, noise);
            ASSERT_FALSE (authentic.empty() || smooth.empty());

            const auto a = responseDb (noise, authentic, hz);
            const auto s = responseDb (noise, smooth, hz);
            for (size_t i = 0; i < hz.size(); ++i)
                EXPECT_NEAR (s[i], a[i], 1.0) << "quality " << quality << " mix " << mix << " at " << hz[i] << " Hz";
        }
}

// An impulse through the filter ("mix" 100) arrives at the same time with either model: the
// Smooth model's late saturator path is lined up inside the chain's compensation.
TEST (HostedModels, SmoothImpulseArrivesWithAuthentics)
{
    std::vector<float> impulse ((size_t) (16 * block), 0.0f);
    const int at = 3000;
    impulse[(size_t) at] = 0.5f;

    for (int quality = 0; quality < 4; ++quality)
    {
        const auto authentic = render (quality, 0, 100.0f, impulse);
        const auto smooth = render (quality, 1, 100.0f, impulse);
        ASSERT_FALSE (authentic.empty() || smooth.empty());

        for (double hz : { 3000.0, 9000.0 })
        {
            const double coreRate = rate * (1 << quality);
            const double a = velmor::test::phaseDelay (authentic, at, hz, rate, coreRate, 64.0);
            const double s = velmor::test::phaseDelay (smooth, at, hz, rate, coreRate, 64.0);
            EXPECT_NEAR (s, a, 0.5) << "quality " << quality << " at " << hz << " Hz";
        }
    }
}
