#include "processor/ParameterLayout.h"

#include "processor/ParameterIDs.h"

namespace velmor
{

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::ParameterID pid (const char* id) { return { id, 1 }; }

    void addFloat (Layout& layout, const char* id, const char* name, float lo, float hi, float step, float skew, float def)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name,
                                                                 juce::NormalisableRange<float> (lo, hi, step, skew, false),
                                                                 def));
    }

    void addChoice (Layout& layout, const char* id, const char* name, juce::StringArray choices, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, def));
    }

    void addSwitch (Layout& layout, const char* id, const char* name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, false));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    addSwitch (layout, ids::bypass, "Bypass");
    addChoice (layout, ids::mode, "Mode", { "Filter", "Sample/Hold", "Envelope" }, 0);
    addFloat (layout, ids::speed, "Speed", 0.05f, 15.0f, 0.0f, 0.3f, 1.0f);
    addFloat (layout, ids::range, "Range", 80.0f, 3000.0f, 0.0f, 0.3f, 500.0f);
    addFloat (layout, ids::resonance, "Resonance", 0.5f, 10.0f, 0.0f, 0.5f, 0.707f);
    addFloat (layout, ids::sensitivity, "Envelope Sensitivity", 1.0f, 12.0f, 0.0f, 0.5f, 6.0f);
    addFloat (layout, ids::attack, "Envelope Attack", 0.5f, 50.0f, 0.0f, 0.4f, 1.5f);
    addFloat (layout, ids::depth, "Depth", 0.5f, 4.0f, 0.0f, 0.5f, 2.0f);
    addFloat (layout, ids::mix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f);
    addChoice (layout, ids::tempoSync, "Tempo Sync", { "Off", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16" }, 0);
    addChoice (layout, ids::filterType, "Filter Type", { "Lowpass", "Bandpass", "Highpass", "Notch", "Peak" }, 0);
    addChoice (layout, ids::lfoWaveform, "LFO Waveform", { "Triangle", "Sine", "Square", "Sawtooth", "Random" }, 0);
    addChoice (layout, ids::quality, "Quality", { "Off", "Eco", "Standard", "High" }, 2);
    addChoice (layout, ids::cabinet, "Cabinet", { "Direct", "Rotating (Subtle)", "Rotating (Full)" }, 0);
    addSwitch (layout, ids::cabinet2mic, "Cabinet 2-Mic Stereo");
    addFloat (layout, ids::cabinetRate, "Cabinet Rotor Rate", 0.1f, 10.0f, 0.0f, 0.4f, 6.8f);
    addFloat (layout, ids::cabinetMicSpacing, "Cabinet Mic Spacing", 0.0f, 180.0f, 0.1f, 1.0f, 180.0f);
    addFloat (layout, ids::cabinetMicAngle, "Cabinet Mic Angle", 0.0f, 360.0f, 0.1f, 1.0f, 0.0f);
    addChoice (layout, ids::otaModel, "OTA Model", { "Authentic", "Smooth" }, 0);
    addFloat (layout, ids::output, "Output", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f);
    return layout;
}

} // namespace velmor
