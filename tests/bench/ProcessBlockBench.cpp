// Cost of one stereo instance's block callback at 48 kHz with 512-sample blocks, for every quality,
// mode and OTA model, with the cabinet off and at Full. Reported as a realtime factor (seconds of
// audio per second of CPU) and as the percentage of one core that real-time playback takes. Also
// the framework's oversampler on its own at each quality that has one.

#include "engine/ProcessingChain.h"
#include "processor/VelmorZUV1Processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** Times one block of work per iteration on this thread's CPU clock and reports it as seconds
        of audio per second of CPU (realtime_x) and as the share of one core that real-time playback
        takes (core_pct). */
    template <typename Work>
    void timeBlocks (benchmark::State& state, Work&& oneBlock, const juce::String& label)
    {
        const double cpuStart = threadCpuSeconds();
        for (auto _ : state)
        {
            oneBlock();
            benchmark::ClobberMemory();
        }
        const double cpuSeconds = threadCpuSeconds() - cpuStart;

        const double audioSeconds = blockSize / sampleRate * (double) state.iterations();
        state.counters["realtime_x"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
        state.counters["core_pct"] = audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0;
        state.SetLabel (label.toStdString());
    }

    void setPlain (VelmorZUV1Processor& p, const char* id, float value)
    {
        auto* parameter = p.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void processBlockCost (benchmark::State& state)
    {
        const int quality = (int) state.range (0);
        const int mode = (int) state.range (1);
        const int ota = (int) state.range (2);
        const int cabinet = (int) state.range (3);

        auto processor = std::make_unique<VelmorZUV1Processor>();
        setPlain (*processor, "quality", (float) quality);
        setPlain (*processor, "mode", (float) mode);
        setPlain (*processor, "otaModel", (float) ota);
        setPlain (*processor, "cabinet", (float) cabinet);
        setPlain (*processor, "resonance", 4.0f);
        setPlain (*processor, "speed", 2.0f);
        setPlain (*processor, "mix", 70.0f);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        // A few seconds of a chord with some noise, looped block by block.
        constexpr int loopBlocks = 64;
        juce::AudioBuffer<float> source (2, loopBlocks * blockSize);
        juce::Random random (1974);
        for (int k = 0; k < source.getNumSamples(); ++k)
        {
            const double t = k / sampleRate;
            const float tone = (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                        + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t)
                                        + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 415.3 * t));
            source.setSample (0, k, tone + 0.02f * (random.nextFloat() - 0.5f));
            source.setSample (1, k, tone + 0.02f * (random.nextFloat() - 0.5f));
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        const auto runOne = [&] {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, position * blockSize, blockSize);
            processor->processBlock (buffer, midi);
            position = (position + 1) % loopBlocks;
        };

        for (int i = 0; i < loopBlocks; ++i) // settle smoothers and fades
            runOne();

        timeBlocks (state, [&] {
            runOne();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }, juce::String ("q") + juce::String (quality) + " mode" + juce::String (mode) + " ota" + juce::String (ota)
               + (cabinet > 0 ? " cabFull" : " cabOff"));

        processor->releaseResources();
    }

    void allCases (benchmark::internal::Benchmark* b)
    {
        for (int quality = 0; quality < 4; ++quality)
            for (int mode = 0; mode < 3; ++mode)
                for (int ota = 0; ota < 2; ++ota)
                    for (int cabinet : { 0, 2 })
                        b->Args ({ quality, mode, ota, cabinet });
    }

    // The framework's oversampler alone, built as a chain builds it: up and back down for one
    // stereo block. Its per-sample FIR loops are a floor under the whole callback at each quality.
    void oversamplerCost (benchmark::State& state)
    {
        const int quality = (int) state.range (0);
        velmor::ProcessingChain chain;
        chain.prepare (quality, sampleRate, blockSize, 2);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1974);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < blockSize; ++k)
                buffer.setSample (ch, k, 0.3f * (random.nextFloat() - 0.5f));

        timeBlocks (state, [&] {
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = chain.oversampler->processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            chain.oversampler->processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }, "oversampler only, q" + juce::String (quality));
    }
}

BENCHMARK (oversamplerCost)->ArgName ("quality")->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockCost)->ArgNames ({ "quality", "mode", "ota", "cabinet" })->Apply (allCases)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
