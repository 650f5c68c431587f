// Cost of one stereo instance's block callback at 48 kHz with 512-sample blocks, for every quality,
// mode and OTA model, with the cabinet off and at Full. Reported as a realtime factor (seconds of
// audio per second of CPU) and as the percentage of one core that real-time playback takes. Also
// an idle instance (silence in, asleep) at each quality, one that hears one second of sound in
// ten, a fully bypassed one, blocks that switch quality, and the oversampling alone at each
// quality that has one: the framework's and our stages.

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

/** Times blocksPerIteration blocks of work per iteration on this thread's CPU clock and reports
        it as seconds of audio per second of CPU (realtime_x) and as the share of one core that
        real-time playback takes (core_pct). */
template <typename Work>
void timeBlocks (benchmark::State& state, Work&& work, const juce::String& label, int blocksPerIteration = 1)
{
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        work();
        benchmark::ClobberMemory();
    }
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    const double audioSeconds = blockSize / sampleRate * (double) blocksPerIteration * (double) state.iterations();
    state.counters["realtime_x"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
    state.counters["core_pct"] = audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0;
    state.SetLabel (label.toStdString());
}

/** One prepared stereo instance fed a few seconds of a chord with some noise (or silence),
        looped block by block. */
struct Instance
{
    static constexpr int loopBlocks = 64;
    std::unique_ptr<velmor::VelmorZUV1Processor> processor = std::make_unique<velmor::VelmorZUV1Processor>();
    juce::AudioBuffer<float> source { 2, loopBlocks* blockSize };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    int position = 0;
    int cycleBlocks = 0; // with soundBlocks, blocks beyond the first soundBlocks of each cycle are silent
    int soundBlocks = 0;
    int cyclePosition = 0;

    Instance (int quality, int mode, int ota, int cabinet, bool silent = false)
    {
        set ("quality", (float) quality);
        set ("mode", (float) mode);
        set ("otaModel", (float) ota);
        set ("cabinet", (float) cabinet);
        set ("resonance", 4.0f);
        set ("speed", 2.0f);
        set ("mix", 70.0f);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        source.clear();
        juce::Random random (1974);
        for (int k = 0; k < source.getNumSamples() && ! silent; ++k)
        {
            const double t = k / sampleRate;
            const float tone = (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                        + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t)
                                        + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 415.3 * t));
            source.setSample (0, k, tone + 0.02f * (random.nextFloat() - 0.5f));
            source.setSample (1, k, tone + 0.02f * (random.nextFloat() - 0.5f));
        }

        settle();
    }

    ~Instance() { processor->releaseResources(); }

    void set (const char* id, float value)
    {
        auto* parameter = processor->getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void runOne()
    {
        const bool quiet = cycleBlocks > 0 && cyclePosition >= soundBlocks;
        if (cycleBlocks > 0)
            cyclePosition = (cyclePosition + 1) % cycleBlocks;

        for (int ch = 0; ch < 2; ++ch)
        {
            if (quiet)
                buffer.clear (ch, 0, blockSize);
            else
                buffer.copyFrom (ch, 0, source, ch, position * blockSize, blockSize);
        }
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + 1) % loopBlocks;
    }

    /** Lets smoothers, fades and ramps come to rest. */
    void settle (int blocks = loopBlocks)
    {
        for (int i = 0; i < blocks; ++i)
            runOne();
    }

    bool asleep() const { return processor->getEngine().isAsleep(); }
};

void processBlockCost (benchmark::State& state)
{
    const int quality = (int) state.range (0);
    const int mode = (int) state.range (1);
    const int ota = (int) state.range (2);
    const int cabinet = (int) state.range (3);
    Instance instance (quality, mode, ota, cabinet);

    timeBlocks (
        state, [&]
        { instance.runOne(); },
        juce::String ("q") + juce::String (quality) + " mode" + juce::String (mode) + " ota" + juce::String (ota)
            + (cabinet > 0 ? " cabFull" : " cabOff"));
}

void allCases (benchmark::internal::Benchmark* b)
{
    for (int quality = 0; quality < 4; ++quality)
        for (int mode = 0; mode < 3; ++mode)
            for (int ota = 0; ota < 2; ++ota)
                for (int cabinet : { 0, 2 })
                    b->Args ({ quality, mode, ota, cabinet });
}

// Filter, Authentic, with silence in, effect on, at each quality, cabinet off or at Full: after
// a few seconds (the modulation rate's glide from its prepared value comes to rest) it sleeps.
// A cabinet that is heard keeps its rotor turning through the silence and costs what it costs.
void idleCost (benchmark::State& state)
{
    const int quality = (int) state.range (0);
    const int cabinet = (int) state.range (1);
    Instance instance (quality, 0, 0, cabinet, true);
    instance.settle (500);
    if (! instance.asleep())
        state.SkipWithError ("the idle instance did not fall asleep");

    timeBlocks (
        state, [&]
        { instance.runOne(); },
        "idle: silence in, q" + juce::String (quality) + " mode0 ota0" + (cabinet > 0 ? " cabFull" : " cabOff"));
}

// The default setting with one second of sound in every ten, silence between: each iteration
// is ten seconds of audio, so the cost is the average over the cycle, the ring-out and the
// wait before sleeping included.
void mostlyIdleCost (benchmark::State& state)
{
    constexpr int cycle = (int) (10.0 * sampleRate / blockSize);
    constexpr int sound = (int) (1.0 * sampleRate / blockSize);
    Instance instance (2, 0, 0, 0);
    instance.cycleBlocks = cycle;
    instance.soundBlocks = sound;
    instance.settle (cycle);

    timeBlocks (
        state, [&]
        {
            for (int i = 0; i < cycle; ++i)
                instance.runOne(); },
        "mostly idle: 1 s of sound in 10, q2 mode0 ota0 cabOff", cycle);
}

// Bypass on and its ramp finished: the engine has been reset and each block returns at once.
void bypassedCost (benchmark::State& state)
{
    Instance instance (2, 0, 0, 0);
    instance.set ("bypass", 1.0f);
    instance.settle();
    timeBlocks (
        state, [&]
        { instance.runOne(); },
        "fully bypassed");
}

// "Standard" to "High" and back, both chains running in every block: the way up completes in
// one block ("High" needs no compensation), the way back in two (five samples of compensation).
void qualitySwitchCost (benchmark::State& state)
{
    Instance instance (2, 0, 0, 0);
    timeBlocks (
        state, [&]
        {
            instance.set ("quality", 3.0f);
            instance.runOne();
            instance.set ("quality", 2.0f);
            instance.runOne();
            instance.runOne(); },
        "quality switch blocks, q2 <-> q3", 3);
}

// The oversampling alone, up and back down for one stereo block, built as a chain builds it:
// the framework's oversampler (ours = 0) and our stages with the same samples (ours = 1).
void oversamplerCost (benchmark::State& state)
{
    const int quality = (int) state.range (0);
    const bool ours = state.range (1) != 0;
    velmor::ProcessingChain chain;
    chain.prepare (static_cast<velmor::Quality> (quality), sampleRate, blockSize, 2);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1974);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < blockSize; ++k)
            buffer.setSample (ch, k, 0.3f * (random.nextFloat() - 0.5f));

    const auto label = (ours ? "half-band stages only, q" : "framework oversampler only, q") + juce::String (quality);

    if (ours)
    {
        timeBlocks (
            state, [&]
            {
                auto* const* up = chain.halfBand.processUp (buffer.getArrayOfWritePointers(), 2, blockSize);
                benchmark::DoNotOptimize (up[0]);
                chain.halfBand.processDown (buffer.getArrayOfWritePointers(), 2, blockSize);
                benchmark::DoNotOptimize (buffer.getReadPointer (0)); },
            label);
        return;
    }

    timeBlocks (
        state, [&]
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = chain.oversampler->processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            chain.oversampler->processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)); },
        label);
}
}

BENCHMARK (oversamplerCost)->ArgNames ({ "quality", "ours" })->ArgsProduct ({ { 1, 2, 3 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockCost)->ArgNames ({ "quality", "mode", "ota", "cabinet" })->Apply (allCases)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleCost)->ArgNames ({ "quality", "cabinet" })->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 2 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (mostlyIdleCost)->Unit (benchmark::kMillisecond);
BENCHMARK (bypassedCost)->Unit (benchmark::kMicrosecond);
BENCHMARK (qualitySwitchCost)->Unit (benchmark::kMicrosecond);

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
