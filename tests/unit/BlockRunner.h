#pragma once

#include "ProcessorFixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace velmor::test
{

/** Two channels of test audio as plain vectors. */
struct StereoSignal
{
    std::vector<float> left, right;

    explicit StereoSignal (int length = 0) : left ((size_t) length, 0.0f), right ((size_t) length, 0.0f) {}
    int length() const { return (int) left.size(); }
    std::vector<float>& channel (int ch) { return ch == 0 ? left : right; }
    const std::vector<float>& channel (int ch) const { return ch == 0 ? left : right; }
};

/** A sine in each channel; the right one may have its own frequency and phase. */
inline StereoSignal sineSignal (int length, double sampleRate, double hzLeft, double hzRight, float amplitude,
                                double phaseRight = 0.0)
{
    StereoSignal s (length);
    for (int k = 0; k < length; ++k)
    {
        s.left[(size_t) k] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hzLeft * k / sampleRate);
        s.right[(size_t) k] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hzRight * k / sampleRate + phaseRight);
    }
    return s;
}

/** Runs a signal through the processor in blocks; beforeBlock (index) may change parameters. */
inline StereoSignal runBlocks (PreparedProcessor& fx, const StereoSignal& input, int blockSize,
                               const std::function<void (int)>& beforeBlock = {})
{
    StereoSignal out (input.length());
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0, index = 0; start < input.length(); start += blockSize, ++index)
    {
        const int n = juce::jmin (blockSize, input.length() - start);
        if (beforeBlock)
            beforeBlock (index);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < n; ++k)
                view.setSample (ch, k, input.channel (ch)[(size_t) (start + k)]);

        fx.process (view);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < n; ++k)
                out.channel (ch)[(size_t) (start + k)] = view.getSample (ch, k);
    }

    return out;
}

/** The framework's linear ramp, as the engine uses it, for expected values. */
using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

inline LinearRamp makeRamp (double sampleRate, double seconds, float current)
{
    LinearRamp ramp;
    ramp.reset (sampleRate, seconds);
    ramp.setCurrentAndTargetValue (current);
    return ramp;
}

} // namespace velmor::test
