#pragma once

#include "processor/VelmorZUV1Processor.h"

#include <memory>

namespace velmor::test
{

/** A prepared processor with helpers to set parameters in their own units and run blocks. */
struct PreparedProcessor
{
    std::unique_ptr<VelmorZUV1Processor> processor = std::make_unique<VelmorZUV1Processor>();
    juce::MidiBuffer midi;

    void set (const juce::String& id, float plainValue)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    void prepare (double rate = 48000.0, int block = 512)
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }
};

} // namespace velmor::test
