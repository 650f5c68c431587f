/*
 * Declares the plug-in processor, which owns the parameter tree, the cache the audio path reads,
 * the engine and the preset manager, and listens to its own tree. It reports no MIDI and a single
 * fixed program. Its accessors give other code the tree, the presets, the cache and the engine.
 * The two level getters forward live values straight from the engine.
 */
#pragma once

#include "engine/AudioEngine.h"
#include "presets/PresetManager.h"
#include "processor/ParameterCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{

/** The object the host talks to: parameters, buses, state, and the audio engine. */
class VelmorZUV1Processor : public juce::AudioProcessor,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    VelmorZUV1Processor();
    ~VelmorZUV1Processor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock; // single precision only

    /** The host's own bypass: the same latency-aligned, click-free fade as the "bypass" parameter. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override; // defined with the editor
    bool hasEditor() const override { return true; }
    // Program calls act on one fixed program and change nothing.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    const ParameterCache& getParameterCache() const noexcept { return cache; }
    const AudioEngine& getEngine() const noexcept { return engine; }

    float getEffectiveLfoHz() const noexcept { return engine.getEffectiveLfoHz(); }
    float getEnvelopeLevel() const noexcept { return engine.getEnvelopeLevel(); }

private:
    // Reached only through the tree's Listener interface; it converts the new value and stores it
    // in the cache.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void runEngine (juce::AudioBuffer<float>& buffer, bool hostBypass);

    // Members are built in declaration order, and presetManager is constructed from this tree, so
    // the tree must stay declared above it.
    juce::AudioProcessorValueTreeState parameters;
    ParameterCache cache;
    // Updated by prepareToPlay; these defaults hold until the first prepare.
    double currentSampleRate = 44100.0;
    int maxBlockSize = 512;
    AudioEngine engine;
    PresetManager presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorZUV1Processor)
};

} // namespace velmor
