// The built plug-in as a host sees it: identity, parameters, layouts, programs, state and audio.

#include "HostFixture.h"

#include "params/Parameters.h"

#include <cmath>

using namespace velmor;
using velmor::test::loadBuiltPlugin;
using velmor::test::plainValue;
using velmor::test::setPlain;

namespace
{
// One row per hosted parameter, in the order the host lists them.
struct Expected
{
    const char* id;
    const char* name;
    double defaultValue;
    int choices; // 0 for continuous
    // The half value checks the skew: range reads 369.70 Hz at 0.5, far below the linear midpoint
    // of 80 and 3000, which is 1540.
    double low, half, high; // plain values at 0, 0.5 and 1 normalised (continuous only): range and skew
};

// The order matters, because TwentyParametersInHostOrder compares entry i with host parameter i;
// choice rows leave low, half and high at zero.
const Expected expectedParameters[] = {
    { "bypass", "Bypass", 0, 2 },
    { "mode", "Mode", 0, 3 },
    { "speed", "Speed", 1.0, 0, 0.05, 1.5332, 15 },
    { "range", "Range", 500, 0, 80, 369.70, 3000 },
    { "resonance", "Resonance", 0.707, 0, 0.5, 2.875, 10 },
    { "sensitivity", "Envelope Sensitivity", 6.0, 0, 1, 3.75, 12 },
    { "attack", "Envelope Attack", 1.5, 0, 0.5, 9.2504, 50 },
    { "depth", "Depth", 2.0, 0, 0.5, 1.375, 4 },
    { "mix", "Mix", 50, 0, 0, 50, 100 },
    { "tempoSync", "Tempo Sync", 0, 8 },
    { "filterType", "Filter Type", 0, 5 },
    { "lfoWaveform", "LFO Waveform", 0, 5 },
    { "quality", "Quality", 2, 4 },
    { "cabinet", "Cabinet", 0, 3 },
    { "cabinet2mic", "Cabinet 2-Mic Stereo", 0, 2 },
    { "cabinetRate", "Cabinet Rotor Rate", 6.8, 0, 0.1, 1.8501, 10 },
    { "cabinetMicSpacing", "Cabinet Mic Spacing", 180, 0, 0, 90, 180 },
    { "cabinetMicAngle", "Cabinet Mic Angle", 0, 0, 0, 180, 360 },
    { "otaModel", "OTA Model", 0, 2 },
    { "output", "Output", 50, 0, 0, 50, 100 },
};

// Reads the plain value at a normalised position through the text conversion, without moving the
// parameter.
double plainAt (juce::AudioProcessorParameter& p, float normalised)
{
    return p.getText (normalised, 64).getDoubleValue();
}
}

TEST (HostedPlugin, IdentityAndPrograms)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto d = plugin->getPluginDescription();
    EXPECT_EQ (d.name, "Velmor Devuru VO");
    EXPECT_EQ (d.manufacturerName, "Velmor");
    EXPECT_EQ (d.version, "1.0.1");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx"));
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // A single program gives VST3 hosts no program list at all; presets are the plug-in's own.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    // No program list at all also passes; only a single program must carry the name "Default".
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "Default");
    }
}

TEST (HostedPlugin, TwentyParametersInHostOrderWithNamesAndDefaults)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    // The plug-in's own parameters come first; anything after them is the wrapper's.
    const auto& params = plugin->getParameters();
    // This guarantees that indices 0 to 19 exist before the loop below reads them.
    ASSERT_GE (params.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        const auto& e = expectedParameters[i];
        auto* p = params[i];
        // A mismatch here means the parameter sits at the wrong position, not that it is missing.
        EXPECT_EQ (host::hostParameterId (*p), host::vst3IdFor (e.id)) << "index " << i << " should be " << e.id;
        EXPECT_EQ (p->getName (64), e.name) << e.id;
        EXPECT_NEAR (plainValue (*plugin, e.id), e.defaultValue, 1e-4) << e.id;

        if (e.choices > 0)
        {
            EXPECT_EQ (p->getNumSteps(), e.choices) << e.id;
        }
        else
        {
            EXPECT_NEAR (plainAt (*p, 0.0f), e.low, 1e-4) << e.id;
            // The tolerance is 0.1% of the half value because the table gives it to about four
            // digits, so range's 369.70 may be off by 0.37.
            EXPECT_NEAR (plainAt (*p, 0.5f), e.half, 1e-3 * e.half) << e.id;
            EXPECT_NEAR (plainAt (*p, 1.0f), e.high, 1e-4) << e.id;
        }
    }

    // Any wrapper parameters after the first twenty must not reuse one of the plug-in's own ids.
    for (int i = 20; i < params.size(); ++i)
        for (const auto& e : expectedParameters)
            EXPECT_NE (host::hostParameterId (*params[i]), host::vst3IdFor (e.id));

    // Index 12 is "quality", whose default of 2 shows as "Standard"; index 13 is "cabinet", whose
    // last choice sits at normalised 1.0.
    EXPECT_EQ (params[12]->getCurrentValueAsText(), "Standard");
    EXPECT_EQ (params[13]->getText (1.0f, 64), "Rotating (Full)");
}

// The parameter table is what a host reads back from the built plug-in, row for row.
TEST (HostedPlugin, HostReadsBackTheParameterTable)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& hosted = plugin->getParameters();
    // The loop indexes hosted[i] up to params::count, so at least that many parameters must exist.
    ASSERT_GE (hosted.size(), params::count);

    for (int i = 0; i < params::count; ++i)
    {
        const auto& row = params::table[(size_t) i];
        SCOPED_TRACE (row.id);
        auto& p = *hosted[i];
        EXPECT_EQ (host::hostParameterId (p), host::vst3IdFor (row.id));
        EXPECT_EQ (p.getName (64), row.name);
        EXPECT_NEAR (plainValue (*plugin, row.id), row.defaultValue, 1e-4);

        switch (row.kind)
        {
            case params::Kind::real:
                EXPECT_FALSE (p.isDiscrete());
                EXPECT_NEAR (plainAt (p, 0.0f), row.minimum, 1e-4);
                EXPECT_NEAR (plainAt (p, 1.0f), row.maximum, 1e-4);
                break;
            case params::Kind::choice:
                // ASSERT stops this row before the choice texts are indexed with a wrong count.
                ASSERT_EQ (p.getNumSteps(), params::numChoices (row));
                for (int k = 0; k < params::numChoices (row); ++k)
                    EXPECT_EQ (p.getText ((float) k / (float) (params::numChoices (row) - 1), 64), row.choices[(size_t) k]);
                break;
            case params::Kind::toggle:
                EXPECT_TRUE (p.isDiscrete() || p.isBoolean());
                EXPECT_EQ (p.getNumSteps(), 2);
                break;
        }
    }
}

TEST (HostedPlugin, SteppedParametersSnapToTenths)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        const char* id;
        float normalised;
        double expected;
    };
    for (const auto& c : { Case { "mix", 0.12345f, 12.3 }, Case { "output", 0.87777f, 87.8 },
                           Case { "cabinetMicSpacing", 0.5f, 90.0 }, Case { "cabinetMicAngle", 1.0f, 360.0 },
                           Case { "cabinetMicAngle", 0.0f, 0.0 } })
    {
        auto* p = host::findParameter (*plugin, c.id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (plainValue (*plugin, c.id), c.expected, 1e-4) << c.id;
    }

    // Continuous parameters keep what they are given.
    setPlain (*plugin, "range", 1234.5f);
    // Range is not snapped to tenths, so 1234.5 comes back within 0.01.
    EXPECT_NEAR (plainValue (*plugin, "range"), 1234.5, 0.01);
}

// Mono or stereo input is accepted only with stereo output.
TEST (HostedPlugin, BusLayouts)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    for (const auto& c : { Case { Set::mono(), Set::stereo(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (HostedPlugin, StateRoundTripIntoAFreshInstance)
{
    auto first = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);
    const std::pair<const char*, float> values[] = {
        { "mode", 1 },
        { "speed", 3.25f },
        { "range", 1500 },
        { "resonance", 4.5f },
        { "mix", 72.3f },
        { "filterType", 4 },
        { "quality", 3 },
        { "cabinet", 2 },
        { "cabinet2mic", 1 },
        { "cabinetMicAngle", 123.4f },
        { "otaModel", 1 },
        { "output", 61.5f },
        { "tempoSync", 6 },
        { "lfoWaveform", 3 },
    };
    for (const auto& [id, v] : values)
        setPlain (*first, id, v);

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    // A blob of eight bytes or fewer fails the test before the second instance reads it.
    ASSERT_GT (blob.getSize(), 8u);

    auto second = loadBuiltPlugin();
    ASSERT_NE (second, nullptr);
    // The second instance starts at its defaults, so every value that matches has come from the
    // blob.
    second->setStateInformation (blob.getData(), (int) blob.getSize());

    // All twenty parameters are compared, including the ones not set above, so the defaults must
    // survive the round trip as well.
    for (const auto& e : expectedParameters)
        EXPECT_NEAR (plainValue (*second, e.id), plainValue (*first, e.id), 1e-3) << e.id;
}

TEST (HostedPlugin, GarbageStateChangesNothing)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "range", 2000.0f);

    const char garbage[] = "VC2!\xff\xff\xff\x7fnot xml at all";
    // The same bytes are passed once whole and once cut to their first four; neither call may
    // change a parameter.
    plugin->setStateInformation (garbage, (int) sizeof (garbage));
    plugin->setStateInformation (garbage, 4);
    EXPECT_NEAR (plainValue (*plugin, "range"), 2000.0, 0.01);
}

TEST (HostedPlugin, MonoInputReachesBothOutputs)
{
    auto plugin = loadBuiltPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto layout = plugin->getBusesLayout();
    // Only the input bus becomes mono; the output stays as loaded, stereo by default.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    setPlain (*plugin, "mix", 0.0f);
    plugin->prepareToPlay (48000.0, 256);
    EXPECT_EQ (plugin->getLatencySamples(), 64);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        for (int k = 0; k < 256; ++k)
            buffer.setSample (0, k, 0.5f * std::sin (0.02f * (float) (block * 256 + k)));
        plugin->processBlock (buffer, midi);

        for (int k = 0; k < 256; ++k)
        {
            // The single input channel must come out identically on both outputs, sample for
            // sample.
            ASSERT_EQ (buffer.getSample (0, k), buffer.getSample (1, k));
            energy += buffer.getSample (1, k) * buffer.getSample (1, k);
        }
    }
    // A 0.5-amplitude sine has a mean square of 0.125, so about 1984 samples after the 64-sample
    // latency hold roughly 248; 10 only rules out near silence.
    EXPECT_GT (energy, 10.0);
    plugin->releaseResources();
}

// The host is told 64 samples of latency at every rate and every quality, and a quality change
// while playing never changes it.
TEST (HostedPlugin, ReportsSixtyFourSamplesAtEveryRateAndQuality)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    juce::MidiBuffer midi;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int quality = 0; quality < 4; ++quality)
        {
            // Quality is set before prepareToPlay so that each pass starts from that quality.
            setPlain (*plugin, "quality", (float) quality);
            plugin->prepareToPlay (rate, 512);
            EXPECT_EQ (plugin->getLatencySamples(), 64) << rate << " quality " << quality;

            juce::AudioBuffer<float> buffer (2, 512);
            for (int block = 0; block < 8; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int k = 0; k < 512; ++k)
                        buffer.setSample (ch, k, 0.3f * std::sin (0.01f * (float) (block * 512 + k)));
                // Quality changes on every block: starting at quality 1, the blocks run 1, 2, 3,
                // 0, 1 and so on, and the reported latency must stay 64 throughout.
                setPlain (*plugin, "quality", (float) ((quality + block) % 4));
                plugin->processBlock (buffer, midi);
                EXPECT_EQ (plugin->getLatencySamples(), 64) << rate << " quality " << quality << " block " << block;
            }

            // Resources are released before the next rate or quality prepares again.
            plugin->releaseResources();
        }
    }
}
