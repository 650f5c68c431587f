// The host-visible layout must never drift: hosts store automation and sessions by these IDs,
// ranges and choice positions. The expectations here are written out, not taken from the table.

#include "processor/VelmorZUV1Processor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One host parameter as a host sees it: plain minimum and maximum, step interval (0 for a
// continuous range), skew, and plain default.
struct Expected
{
    const char* id;
    const char* name;
    float minimum, maximum, step, skew, defaultValue;
    std::vector<const char*> choices; // empty for a real parameter; "Off", "On" for a switch
};

// The loop tells a switch from a choice list by comparing the row's choices with this exact list.
const std::vector<const char*> toggle { "Off", "On" };

// Rows are in host order. The test pairs expected[i] with parameters[i], so reordering the layout
// fails even when every row is still present.
const Expected expected[] = {
    { "bypass", "Bypass", 0, 1, 1, 1, 0, toggle },
    { "mode", "Mode", 0, 2, 1, 1, 0, { "Filter", "Sample/Hold", "Envelope" } },
    { "speed", "Speed", 0.05f, 15.0f, 0, 0.3f, 1.0f, {} },
    { "range", "Range", 80, 3000, 0, 0.3f, 500, {} },
    { "resonance", "Resonance", 0.5f, 10, 0, 0.5f, 0.707f, {} },
    { "sensitivity", "Envelope Sensitivity", 1, 12, 0, 0.5f, 6, {} },
    { "attack", "Envelope Attack", 0.5f, 50, 0, 0.4f, 1.5f, {} },
    { "depth", "Depth", 0.5f, 4, 0, 0.5f, 2, {} },
    { "mix", "Mix", 0, 100, 0.1f, 1, 50, {} },
    { "tempoSync", "Tempo Sync", 0, 7, 1, 1, 0, { "Off", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16" } },
    { "filterType", "Filter Type", 0, 4, 1, 1, 0, { "Lowpass", "Bandpass", "Highpass", "Notch", "Peak" } },
    { "lfoWaveform", "LFO Waveform", 0, 4, 1, 1, 0, { "Triangle", "Sine", "Square", "Sawtooth", "Random" } },
    { "quality", "Quality", 0, 3, 1, 1, 2, { "Off", "Eco", "Standard", "High" } },
    { "cabinet", "Cabinet", 0, 2, 1, 1, 0, { "Direct", "Rotating (Subtle)", "Rotating (Full)" } },
    { "cabinet2mic", "Cabinet 2-Mic Stereo", 0, 1, 1, 1, 0, toggle },
    { "cabinetRate", "Cabinet Rotor Rate", 0.1f, 10, 0, 0.4f, 6.8f, {} },
    { "cabinetMicSpacing", "Cabinet Mic Spacing", 0, 180, 0.1f, 1, 180, {} },
    { "cabinetMicAngle", "Cabinet Mic Angle", 0, 360, 0.1f, 1, 0, {} },
    { "otaModel", "OTA Model", 0, 1, 1, 1, 0, { "Authentic", "Smooth" } },
    { "output", "Output", 0, 100, 0.1f, 1, 50, {} },
};
}

TEST (ParameterLayout, HostLayoutIsUnchanged)
{
    velmor::VelmorZUV1Processor processor;
    const auto& parameters = processor.getParameters();
    // This is checked first so the loop can index expected by the host index without running past
    // its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        // Every parameter must be ranged, which supplies both the ID and the normalisable range
        // checked below.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->paramID, e.id);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (64), e.name);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.minimum);
        EXPECT_EQ (range.end, e.maximum);
        EXPECT_EQ (range.interval, e.step);
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // The default goes through the normalised range, a rounding away from the plain value.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);

        if (e.choices.empty())
        {
            auto* real = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (real, nullptr);
            // For a float, get returns the plain value, so it is compared directly with the plain
            // default.
            EXPECT_EQ (real->get(), e.defaultValue);
            continue;
        }

        if (e.choices == toggle)
        {
            auto* toggled = dynamic_cast<juce::AudioParameterBool*> (p);
            ASSERT_NE (toggled, nullptr);
            EXPECT_EQ (toggled->get() ? 1.0f : 0.0f, e.defaultValue);
            // For a bool, the normalised values 0 and 1 are its two states, and their texts must
            // read Off and On.
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ (p->getText ((float) k, 64), e.choices[(size_t) k]);
            continue;
        }

        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
        ASSERT_NE (choice, nullptr);
        // The index is the default's position in the choice list, for example 2 for Quality's
        // Standard.
        EXPECT_EQ ((float) choice->getIndex(), e.defaultValue);
        ASSERT_EQ (choice->choices.size(), (int) e.choices.size());
        for (int k = 0; k < choice->choices.size(); ++k)
            EXPECT_EQ (choice->choices[k], e.choices[(size_t) k]) << k;
    }
}

// The processor listens in its own order, which is not the host order; every parameter is heard.
TEST (ParameterLayout, EveryHostParameterReachesTheEngine)
{
    velmor::VelmorZUV1Processor processor;
    auto& state = processor.getValueTreeState();

    // auto copies the snapshot out, so before keeps the defaults after the parameters change.
    const auto before = processor.getParameterCache().snapshot();
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    const auto after = processor.getParameterCache().snapshot();

    EXPECT_NE (after.bypass, before.bypass);
    EXPECT_NE (after.mode, before.mode);
    EXPECT_NE (after.speed, before.speed);
    EXPECT_NE (after.range, before.range);
    EXPECT_NE (after.resonance, before.resonance);
    EXPECT_NE (after.sensitivity, before.sensitivity);
    EXPECT_NE (after.attack, before.attack);
    EXPECT_NE (after.depth, before.depth);
    EXPECT_NE (after.mix, before.mix);
    EXPECT_NE (after.tempoSync, before.tempoSync);
    EXPECT_NE (after.filterType, before.filterType);
    EXPECT_NE (after.lfoWaveform, before.lfoWaveform);
    EXPECT_NE (after.quality, before.quality);
    EXPECT_NE (after.cabinet, before.cabinet);
    EXPECT_NE (after.cabinet2mic, before.cabinet2mic);
    EXPECT_NE (after.cabinetRate, before.cabinetRate);
    EXPECT_NE (after.cabinetMicSpacing, before.cabinetMicSpacing);
    // The angle is left out of this list. Its default 0 is normalised 0, so it goes to 1, which is
    // 360 degrees and wraps back to 0, so it cannot differ. The lines below check it instead.
    EXPECT_NE (after.otaModel, before.otaModel);
    EXPECT_NE (after.outputGain, before.outputGain);
    // A full turn is no turn: the angle's top end reaches the engine as zero, a quarter as 90 degrees.
    auto* angle = state.getParameter ("cabinetMicAngle");
    EXPECT_EQ (angle->convertFrom0to1 (1.0f), 360.0f);
    EXPECT_EQ (after.cabinetMicAngle, 0.0f);
    // Normalised 0.25 over a linear 0 to 360 range is 90 degrees.
    angle->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (processor.getParameterCache().snapshot().cabinetMicAngle, 90.0f);
}
