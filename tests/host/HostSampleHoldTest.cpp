// "Sample/Hold" through the built plug-in: every clock moves the filter to a fresh random cutoff.
// The cutoff is read back through the host's tail query, which the plug-in derives from the
// resonance and the cutoff of its last sample: ln (1000) Q / (pi fc).

#include "HostFixture.h"

#include "render/PresetLookup.h"

#include <cmath>
#include <vector>

using velmor::test::loadBuiltPlugin;
using velmor::test::setPlain;

namespace
{
constexpr double ln1000 = 6.907755278982137;

/** The cutoff after each block of n blocks of quiet noise, from the tail the host is told. */
std::vector<double> cutoffs (juce::AudioPluginInstance& plugin, double rate, int block, int blocks, double q)
{
    plugin.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (7);
    std::vector<double> result;

    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < block; ++k)
                buffer.setSample (ch, k, 0.05f * (random.nextFloat() - 0.5f));
        plugin.processBlock (buffer, midi);
        result.push_back (ln1000 * q / (juce::MathConstants<double>::pi * plugin.getTailLengthSeconds()));
    }

    plugin.releaseResources();
    return result;
}

/** The held levels, in octaves: one per stretch between two clocks, taken where two blocks in a
        row agree (a block that ends within a clock's 1 ms slew is passing between two levels). */
std::vector<double> heldOctaves (const std::vector<double>& hz, double centre)
{
    std::vector<double> levels;
    for (size_t i = 1; i < hz.size(); ++i)
    {
        const double octaves = std::log2 (hz[i] / centre);
        if (std::abs (octaves - std::log2 (hz[i - 1] / centre)) > 0.01)
            continue;

        if (levels.empty() || std::abs (octaves - levels.back()) > 0.01)
            levels.push_back (octaves);
        else
            levels.back() = octaves;
    }
    return levels;
}
}

// "Droid Chatter" promises rapid, wide random steps: most clocks move the cutoff by half an
// octave or more (each held value is a fresh one, spread 0.33, over "depth" 3 octaves).
TEST (HostedSampleHold, DroidChatterStepsByHalfAnOctaveAndMore)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::String error;
    ASSERT_TRUE (velmor::applyPresetByName (*plugin, "Droid Chatter", error)) << error;
    ASSERT_EQ (velmor::test::plainValue (*plugin, "mode"), 1.0);

    const double q = velmor::test::plainValue (*plugin, "resonance");
    const double centre = velmor::test::plainValue (*plugin, "range");
    const auto levels = heldOctaves (cutoffs (*plugin, 48000.0, 512, 900, q), centre); // 9.6 s at 12 Hz

    ASSERT_GE (levels.size(), 90u); // about 115 clocks
    int wide = 0;
    for (size_t i = 1; i < levels.size(); ++i)
        wide += std::abs (levels[i] - levels[i - 1]) >= 0.5 ? 1 : 0;

    EXPECT_GE (wide, (int) (levels.size() - 1) / 2) << "of " << levels.size() - 1 << " steps";
}

// The held values spread as widely at every quality and sample rate: range 300 Hz and depth 0.5
// octaves keep every cutoff inside the filter's limits, so each level is the held value / 2.
TEST (HostedSampleHold, HeldValuesSpreadAlikeAtEveryQualityAndRate)
{
    for (double rate : { 44100.0, 96000.0 })
        for (int quality = 0; quality < 4; ++quality)
        {
            auto plugin = loadBuiltPlugin (rate, 512);
            ASSERT_NE (plugin, nullptr);
            setPlain (*plugin, "mode", 1.0f);
            setPlain (*plugin, "quality", (float) quality);
            setPlain (*plugin, "speed", 15.0f);
            setPlain (*plugin, "range", 300.0f);
            setPlain (*plugin, "depth", 0.5f);
            setPlain (*plugin, "resonance", 10.0f);

            const auto levels = heldOctaves (cutoffs (*plugin, rate, 512, (int) (20.0 * rate / 512), 10.0), 300.0);
            ASSERT_GE (levels.size(), 250u) << "rate " << rate << " quality " << quality;

            double sum = 0.0, squares = 0.0;
            for (double octaves : levels)
            {
                sum += 2.0 * octaves;
                squares += 4.0 * octaves * octaves;
            }
            const double mean = sum / (double) levels.size();
            const double spread = std::sqrt (squares / (double) levels.size() - mean * mean);
            EXPECT_GT (spread, 0.27) << "rate " << rate << " quality " << quality;
            EXPECT_LT (spread, 0.39) << "rate " << rate << " quality " << quality;
        }
}
