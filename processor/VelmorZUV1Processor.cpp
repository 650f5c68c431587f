/*
 * Implements the host-facing processor, where parameter values reach the engine only through the
 * cache. The listener fills the cache, and prepareToPlay and every block read it as a snapshot.
 * prepareToPlay also reports the latency the engine returns. Both process callbacks share
 * runEngine, with the host's bypass folded into the bypass setting. State save and load go through
 * the PluginState functions.
 */
#include "processor/VelmorZUV1Processor.h"

#include "params/Parameters.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginState.h"

namespace velmor
{

VelmorZUV1Processor::VelmorZUV1Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      presetManager (parameters)
{
    // A listener is added only for an ID the tree actually has.
    for (const auto* id : params::listenerOrder)
        if (parameters.getParameter (id) != nullptr)
            parameters.addParameterListener (id, this);

    // Each value is pushed through parameterChanged once, so the cache holds the tree's values and
    // not just the defaults the cache constructor converted.
    for (const auto* id : params::listenerOrder)
        if (auto* raw = parameters.getRawParameterValue (id))
            parameterChanged (id, raw->load());
}

VelmorZUV1Processor::~VelmorZUV1Processor()
{
    for (const auto* id : params::listenerOrder)
        parameters.removeParameterListener (id, this);
}

const juce::String VelmorZUV1Processor::getName() const
{
    return "Velmor Devuru VO";
}

void VelmorZUV1Processor::parameterChanged (const juce::String& parameterID, float newValue)
{
    cache.update (parameterID.toRawUTF8(), newValue);
}

void VelmorZUV1Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxBlockSize = maximumExpectedSamplesPerBlock;

    const auto settings = cache.snapshot();
    // The width of the main input, or 0 when there is no input bus; a mono-in layout passes 1
    // while the outputs stay at 2.
    const int mainInputs = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    const int latency = engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels(),
                                        mainInputs, settings, settings.quality);

    // Compared first, so an unchanged latency makes no call.
    if (getLatencySamples() != latency)
        setLatencySamples (latency);
}

void VelmorZUV1Processor::releaseResources()
{
    engine.release();
}

void VelmorZUV1Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runEngine (buffer, false);
}

void VelmorZUV1Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runEngine (buffer, true);
}

void VelmorZUV1Processor::runEngine (juce::AudioBuffer<float>& buffer, bool hostBypass)
{
    const juce::ScopedNoDenormals noDenormals;

    // Tempo stays empty unless a play head exists and its position reports a BPM.
    std::optional<double> bpm;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto tempo = position->getBpm())
                bpm = *tempo;

    auto settings = cache.snapshot();
    // Either the parameter or the host's bypass turns bypass on; neither can cancel the other.
    settings.bypass = settings.bypass || hostBypass;
    engine.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), settings, bpm);
}

double VelmorZUV1Processor::getTailLengthSeconds() const
{
    return engine.getTailLengthSeconds();
}

void VelmorZUV1Processor::getStateInformation (juce::MemoryBlock& destData)
{
    writePluginState (parameters, presetManager, destData);
}

void VelmorZUV1Processor::setStateInformation (const void* data, int sizeInBytes)
{
    restorePluginState (parameters, presetManager, data, sizeInBytes);
}

bool VelmorZUV1Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // Accepts only a stereo output with a mono or stereo input; a disabled bus on either side is
    // refused.
    if (in == juce::AudioChannelSet::disabled() || out == juce::AudioChannelSet::disabled())
        return false;

    if (out != juce::AudioChannelSet::stereo())
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

} // namespace velmor

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new velmor::VelmorZUV1Processor();
}
