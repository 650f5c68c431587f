// The render tool's preset selection: a preset's values reach the hosted plug-in exactly as the
// plug-in itself would set them.

#include "HostFixture.h"

#include "render/PresetLookup.h"

#include <cstdlib>

using namespace velmor;
using velmor::test::loadBuiltPlugin;
using velmor::test::plainValue;
using velmor::test::setPlain;

namespace
{
// Writes two user presets into a temp folder and points HOME at it for one test, restoring HOME
// afterwards.
struct TempHome
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-render-home-" + juce::Uuid().toString()); // unique: tests run in parallel
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    TempHome()
    {
        const auto presets = folder.getChildFile (".config/VELMOR/Devuru VO/Presets");
        presets.createDirectory();
        // "My Sweep" stores values the plug-in does not take as written (quality 5, angle -90, mix
        // 33.33, bypass on); "Funk Wah" shares a name with a factory preset.
        presets.getChildFile ("UserPresets.xml")
            .replaceWithText ("<UserPresets schemaVersion=\"3\"><Preset name=\"My Sweep\" range=\"2500\" mode=\"1\" "
                              "quality=\"5\" cabinetMicAngle=\"-90\" mix=\"33.33\" bypass=\"1\"/>"
                              "<Preset name=\"Funk Wah\" range=\"100\"/></UserPresets>");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
};
}

TEST (RenderPresetLookup, FactoryPresetSetsItsSoundAndLeavesQualityAndBypass)
{
    TempHome home;

    // Both formats: their hosts normalise the parameters differently.
    for (const auto& bundle : { host::defaultPluginBundle(), host::defaultLv2Bundle() })
    {
        SCOPED_TRACE (bundle.getFileName());
        auto loaded = host::loadPlugin (bundle, 48000.0, 512);
        ASSERT_TRUE (loaded) << loaded.error;
        auto* plugin = loaded.instance.get();
        // Non-default starting values: bypass and quality must survive the preset, and the mic
        // angle must be replaced by it.
        setPlain (*plugin, "bypass", 1);
        setPlain (*plugin, "quality", 0);
        setPlain (*plugin, "cabinetMicAngle", 200);

        juce::String error;
        ASSERT_TRUE (applyPresetByName (*plugin, "Sawtooth Wobble", error)) << error;

        const std::pair<const char*, double> expected[] = {
            { "mode", 0 },
            { "speed", 2 },
            { "range", 600 },
            { "resonance", 3 },
            { "mix", 85 },
            { "tempoSync", 0 },
            { "filterType", 1 },
            { "bypass", 1 },
            { "depth", 2.5 },
            { "sensitivity", 6 },
            { "attack", 1.5 },
            { "output", 52 },
            { "quality", 0 },
            { "lfoWaveform", 3 },
            { "cabinet", 0 },
            { "cabinet2mic", 0 },
            { "cabinetRate", 6.8 },
            { "cabinetMicSpacing", 180 },
            { "cabinetMicAngle", 0 },
            { "otaModel", 0 },
        };
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (plainValue (*plugin, id), value, 1e-3 * std::max (1.0, value)) << id;
    }
}

TEST (RenderPresetLookup, UserPresetsAreFoundAndSnappedFactoryNamesWin)
{
    TempHome home;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::String error;
    ASSERT_TRUE (applyPresetByName (*plugin, "My Sweep", error)) << error;
    EXPECT_NEAR (plainValue (*plugin, "range"), 2500, 0.01);
    EXPECT_NEAR (plainValue (*plugin, "mode"), 1, 1e-6);
    // The stored -90 reads back as 270, 360 higher.
    EXPECT_NEAR (plainValue (*plugin, "cabinetMicAngle"), 270, 1e-3);
    // The stored 33.33 reads back as 33.3 within 1e-3, so it is not kept as written.
    EXPECT_NEAR (plainValue (*plugin, "mix"), 33.3, 1e-3);
    // Stored "quality" 5 and "bypass" on stay in the file; loading leaves the plug-in's own.
    EXPECT_NEAR (plainValue (*plugin, "quality"), 2, 1e-6);
    EXPECT_NEAR (plainValue (*plugin, "bypass"), 0, 1e-6);

    ASSERT_TRUE (applyPresetByName (*plugin, "Funk Wah", error)) << error;
    // 700, not the file's 100: the factory preset of this name is the one applied.
    EXPECT_NEAR (plainValue (*plugin, "range"), 700, 0.01);

    // Lookup is case-sensitive, and the error quotes the name exactly as it was asked for.
    EXPECT_FALSE (applyPresetByName (*plugin, "funk wah", error));
    EXPECT_TRUE (error.startsWith ("unknown preset \"funk wah\""));
}
