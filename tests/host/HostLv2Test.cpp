// The built LV2 bundle in JUCE's LV2 host, as Linux hosts load it: its parameters, latency,
// bypass, state and factory presets, and its sound against the VST3's.

#include "HostFixture.h"

#include "params/Parameters.h"
#include "presets/FactoryBank.h"
#include "render/PresetLookup.h"

#include <cmath>
#include <set>
#include <vector>

using namespace velmor;
using velmor::test::loadBuiltPlugin;
using velmor::test::plainValue;
using velmor::test::setPlain;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int latency = 64;

using Signal = std::vector<std::vector<float>>; // [channel][sample]

std::unique_ptr<juce::AudioPluginInstance> loadBuiltLv2()
{
    auto loaded = host::loadPlugin (host::defaultLv2Bundle(), rate, block);
    EXPECT_TRUE (loaded) << loaded.error;
    return std::move (loaded.instance);
}

/** Silence, then noise: a host that has been playing before the sound starts. */
Signal noiseAfterSilence (int silent, int length)
{
    Signal s (2, std::vector<float> ((size_t) length, 0.0f));
    juce::Random random (4711);
    for (int k = silent; k < length; ++k)
        for (auto& channel : s)
            channel[(size_t) k] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    return s;
}

/** Runs a signal through in host-sized blocks (the LV2 host hands over parameter changes with each block). */
Signal run (juce::AudioPluginInstance& plugin, const Signal& input)
{
    const int length = (int) input[0].size();
    Signal out (2, std::vector<float> ((size_t) length, 0.0f));
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += block)
    {
        const int n = std::min (block, length - start);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (buffer.getReadPointer (ch), n, out[(size_t) ch].begin() + start);
    }
    return out;
}

/** One silent block: an LV2 plug-in hears parameter changes and reports its own with the next block. */
void exchangeParameters (juce::AudioPluginInstance& plugin)
{
    run (plugin, Signal (2, std::vector<float> ((size_t) block, 0.0f)));
}

int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

using Settings = std::vector<std::pair<const char*, float>>;

void apply (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        setPlain (plugin, id, value);
}
}

TEST (Lv2Bundle, IsAFilterWithTheFactoryBankAsItsPresets)
{
    auto plugin = loadBuiltLv2();
    ASSERT_NE (plugin, nullptr);
    const auto d = plugin->getPluginDescription();
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_EQ (d.name, "Velmor Devuru VO");
    EXPECT_EQ (d.manufacturerName, "Velmor");
    EXPECT_TRUE (d.category.containsIgnoreCase ("Filter")) << d.category;
    EXPECT_FALSE (d.isInstrument);

    std::set<juce::String> published, bank;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        published.insert (plugin->getProgramName (i));
    for (const auto& record : createFactoryBank())
        bank.insert (record.name);
    EXPECT_EQ (plugin->getNumPrograms(), 41);
    EXPECT_EQ (published, bank);
    EXPECT_EQ (published.count ("Default"), 0u);
}

TEST (Lv2Bundle, TwentyParametersAsTheTableDescribesThem)
{
    auto plugin = loadBuiltLv2();
    ASSERT_NE (plugin, nullptr);
    const auto prefix = host::hostParameterIdFor (*plugin, {});

    int own = 0;
    for (auto* p : plugin->getParameters())
        own += host::hostParameterId (*p).startsWith (prefix) ? 1 : 0;
    EXPECT_EQ (own, params::count);

    for (const auto& row : params::table)
    {
        SCOPED_TRACE (row.id);
        auto* p = host::findParameter (*plugin, row.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (64), row.name);
        EXPECT_NEAR (plainValue (*plugin, row.id), row.defaultValue, 1e-4);

        // Choices and switches are ranged by their indices.
        const double last = row.kind == params::Kind::real     ? row.maximum
                            : row.kind == params::Kind::toggle ? 1.0
                                                               : params::numChoices (row) - 1;
        EXPECT_NEAR (p->getText (0.0f, 64).getDoubleValue(), row.kind == params::Kind::real ? row.minimum : 0.0, 1e-4);
        EXPECT_NEAR (p->getText (1.0f, 64).getDoubleValue(), last, 1e-4);
    }
}

// The same settings and the same input give the same samples in both formats, with the same
// reported latency. (Sample/Hold is left out: two instances of either format part ways after a
// silence, so it has nothing to compare against.)
TEST (Lv2Bundle, SoundsExactlyAsTheVst3)
{
    const Settings cases[] = {
        {},
        { { "mode", 2 }, { "filterType", 1 }, { "resonance", 6 }, { "otaModel", 1 }, { "quality", 3 } },
        { { "lfoWaveform", 2 }, { "speed", 4 }, { "cabinet", 2 }, { "cabinet2mic", 1 }, { "mix", 70 }, { "output", 60 } },
    };
    const auto input = noiseAfterSilence ((int) rate / 4, (int) rate);

    for (const auto& settings : cases)
    {
        SCOPED_TRACE ("case " + std::to_string (&settings - cases));
        auto lv2 = loadBuiltLv2();
        auto vst3 = loadBuiltPlugin (rate, block);
        ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

        Signal out[2];
        juce::AudioPluginInstance* plugins[] = { lv2.get(), vst3.get() };
        for (int i = 0; i < 2; ++i)
        {
            plugins[i]->prepareToPlay (rate, block);
            apply (*plugins[i], settings);
            exchangeParameters (*plugins[i]);
            out[i] = run (*plugins[i], input);
            EXPECT_EQ (plugins[i]->getLatencySamples(), latency);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < input[0].size(); ++k)
                ASSERT_EQ (out[0][(size_t) ch][k], out[1][(size_t) ch][k]) << "channel " << ch << " sample " << k;
    }
}

// Bypassed, by the plug-in's own switch or by the host's, the output is the input 64 samples late.
TEST (Lv2Bundle, BypassIsTheInputDelayedBySixtyFourSamples)
{
    for (const bool byHost : { false, true })
    {
        SCOPED_TRACE (byHost ? "host bypass" : "\"bypass\"");
        auto plugin = loadBuiltLv2();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, block);
        apply (*plugin, { { "mode", 2 }, { "resonance", 8 }, { "cabinet", 2 } });

        if (byHost)
        {
            auto* bypass = plugin->getBypassParameter();
            ASSERT_NE (bypass, nullptr);
            bypass->setValueNotifyingHost (1.0f);
        }
        else
        {
            setPlain (*plugin, "bypass", 1.0f);
        }

        // The 25 ms fade is long over by the time the noise starts.
        const auto input = noiseAfterSilence (8 * block, 40 * block);
        const auto out = run (*plugin, input);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t k = latency; k < input[0].size(); ++k)
                ASSERT_EQ (out[(size_t) ch][k], input[(size_t) ch][k - latency]) << "channel " << ch << " sample " << k;
    }
}

TEST (Lv2Bundle, StateRoundTripIntoAFreshInstance)
{
    auto first = loadBuiltLv2();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (rate, block);
    apply (*first, { { "mode", 1 }, { "speed", 3.25f }, { "range", 1500 }, { "resonance", 4.5f }, { "mix", 72.3f }, { "filterType", 4 }, { "quality", 3 }, { "cabinet", 2 }, { "cabinet2mic", 1 }, { "cabinetMicAngle", 123.4f }, { "otaModel", 1 }, { "output", 61.5f }, { "tempoSync", 6 }, { "lfoWaveform", 3 }, { "bypass", 1 } });
    exchangeParameters (*first);

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    ASSERT_GT (blob.getSize(), 8u);

    auto second = loadBuiltLv2();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (rate, block);
    second->setStateInformation (blob.getData(), (int) blob.getSize());
    exchangeParameters (*second);

    for (const auto& row : params::table)
        EXPECT_NEAR (plainValue (*second, row.id), plainValue (*first, row.id), 1e-3) << row.id;
}

// A preset chosen in the host sets what loading it in the plug-in's own browser sets: the sound,
// and neither "quality" nor "bypass".
TEST (Lv2Bundle, FactoryPresetSetsWhatTheBrowserSets)
{
    const Settings before { { "quality", 0 }, { "bypass", 1 }, { "cabinetMicAngle", 200 }, { "range", 2000 }, { "mode", 2 }, { "cabinet", 1 } };

    for (const auto* name : { "Sawtooth Wobble", "Envelope Classic", "Warm Synth Filter" })
    {
        SCOPED_TRACE (name);
        auto lv2 = loadBuiltLv2();
        auto fromBrowser = loadBuiltPlugin (rate, block); // the VST3, as the plug-in's browser loads presets
        ASSERT_TRUE (lv2 != nullptr && fromBrowser != nullptr);

        for (auto* plugin : { lv2.get(), fromBrowser.get() })
        {
            plugin->prepareToPlay (rate, block);
            apply (*plugin, before);
            exchangeParameters (*plugin);
        }

        const int program = programNamed (*lv2, name);
        ASSERT_GE (program, 0);
        lv2->setCurrentProgram (program);
        exchangeParameters (*lv2);

        juce::String error;
        ASSERT_TRUE (applyPresetByName (*fromBrowser, name, error)) << error;

        for (const auto& row : params::table)
            EXPECT_NEAR (plainValue (*lv2, row.id), plainValue (*fromBrowser, row.id), 1e-3) << row.id;
        EXPECT_EQ (plainValue (*lv2, "quality"), 0.0);
        EXPECT_EQ (plainValue (*lv2, "bypass"), 1.0);
    }
}
