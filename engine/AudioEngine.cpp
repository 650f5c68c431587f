#include "engine/AudioEngine.h"

#include "dsp/TempoSync.h"
#include "engine/StageBuffer.h"

#include <cmath>

namespace velmor
{

AudioEngine::AudioEngine()
{
    for (size_t q = 0; q < chains.size(); ++q)
        chains[q].factor = 1 << q;

    publishTail();
}

int AudioEngine::prepare (double fs, int maxBlockSize, int numOutputChannels, int numMainInputChannels,
                          const BlockSettings& cached, Quality initialQuality)
{
    sampleRate = fs;
    const int blockSize = juce::jmax (1, maxBlockSize);
    preparedBlockSize = blockSize;
    const int channels = juce::jmax (1, numOutputChannels);

    maxLatency = 0;
    for (size_t q = 0; q < chains.size(); ++q)
    {
        chains[q].prepare (static_cast<Quality> (q), fs, blockSize, channels);
        maxLatency = juce::jmax (maxLatency, chains[q].latency);
    }

    for (auto& chain : chains)
        chain.prepareCompensation (maxLatency);

    quality.prepare (initialQuality, channels, blockSize);
    ensureSize (shadowScratch, channels, blockSize);
    ensureSize (oversampledShadowScratch, channels, 8 * blockSize);
    settingsFade.prepare (fs);

    outputRamp.reset (fs, 0.03);
    outputRamp.setCurrentAndTargetValue (1.0f);

    const int dryChannels = juce::jmax (2, numMainInputChannels);
    bypass.prepare (fs, dryChannels, blockSize, maxLatency, cached.bypass);
    cabinetStage.prepare (fs, dryChannels, blockSize, cached.cabinet);

    sleep.reset();
    publishTail();

    return maxLatency;
}

void AudioEngine::release() noexcept
{
    for (auto& chain : chains)
        chain.reset();

    sleep.reset();
    bypass.reset();
}

void AudioEngine::resetAllCores() noexcept
{
    // Oversamplers and compensation delays too: they hold up to 64 samples of the audio from
    // before the bypass, which would otherwise play again when the effect fades back in.
    for (auto& chain : chains)
        chain.reset();

    sleep.reset();
}

namespace
{
    // Below these the filters' and blockers' states and the envelope levels have died away: the
    // states sit up to the resonance (10) above the output they make, and an envelope level of
    // 1e-8 moves the cutoff by less than a thousandth of an octave.
    constexpr float restingState = 10.0f * IdleSleep::threshold;
    constexpr float restingLevel = 1.0e-8f;
}

bool AudioEngine::atRest() const noexcept
{
    return ! quality.isSwitching() && settingsFade.isIdle()
           && ! outputRamp.isSmoothing() && ! cabinetStage.isFading() && bypass.isEffectAlone()
           && chains[(size_t) quality.current()].mainCore.isAtRest (restingState, restingLevel);
}

std::int64_t AudioEngine::sleepHoldSamples() const noexcept
{
    // The filter's ring-out (the tail the host is told), the latency and alignment delays and
    // 10 ms for the rest of what the chain holds (the oversampler's and the Smooth model's FIR
    // histories, the cabinet's lines).
    const double seconds = getTailLengthSeconds() + 0.01;
    return static_cast<std::int64_t> (std::ceil (seconds * sampleRate)) + maxLatency;
}

void AudioEngine::fallAsleep (const BlockSettings& s, float rate) noexcept
{
    sleep.fallAsleep (s, rate);

    // What is left of a following envelope is below anything the meter or the cutoff shows; in
    // the other modes the level stands still, asleep as awake.
    for (auto& voice : chains[(size_t) quality.current()].mainCore.voices)
        if (voice.mode == Mode::envelope)
            voice.envelope.reset();
}

void AudioEngine::publishEnvelopeLevel (int chain) noexcept
{
    // The editor's meter shows the louder voice of the chain heard at the block's start.
    float level = 0.0f;
    for (const auto& voice : chains[(size_t) chain].mainCore.voices)
        level = juce::jmax (level, fastSqrt (juce::jlimit (0.0f, 1.0f, voice.getEnvelopeLevel())));
    envelopeLevel.store (level, std::memory_order_relaxed);
}

void AudioEngine::sleepThrough (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                                const BlockSettings& s, float rate) noexcept
{
    effectiveLfoHz.store (rate, std::memory_order_relaxed);
    publishEnvelopeLevel (quality.current());

    // The lines for a later bypass fade keep the input's last samples, as they do awake.
    bypass.rememberInput (buffer, n);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    // The modulation keeps time: all it owes but the window run one by one at waking.
    auto& chain = chains[(size_t) quality.current()];
    const std::int64_t skipNow = sleep.sleepThrough (n, chain.factor, chain.mainCore.modulationMemory());
    if (skipNow > 0)
        chain.mainCore.skipSilence (skipNow);

    // A rotor that is heard keeps turning over the silence; it costs what the cabinet costs.
    if (s.cabinet != Cabinet::direct)
    {
        cabinetStage.run (buffer, numChannels, n, s, chain.cabinet);
        applyOutputGain (buffer, numChannels, n);
    }
}

void AudioEngine::wake() noexcept
{
    auto& chain = chains[(size_t) quality.current()];
    const bool stopped = sleep.hasStopped();
    const std::int64_t owed = sleep.wake();

    if (stopped)
    {
        chain.mainCore.runSilentModulation (owed);

        // The shadow continues from the main core, as at the end of every block that runs.
        chain.shadowCore.copyRunningState (chain.mainCore);
    }

    // Which coefficients the filters hold depends on every cutoff they passed through (they are
    // only remade after a move of 1 Hz or a resonance step of 0.05), and over a silence that is
    // history nothing can hear: the sound that returns meets filters tuned afresh, the same
    // whether the chains stopped over the silence or ran on.
    chain.mainCore.forgetTuning();
    chain.shadowCore.forgetTuning();
}

void AudioEngine::publishTail() noexcept
{
    const auto& voice = chains[(size_t) quality.current()].mainCore.voices[0];
    const double q = voice.getResonanceTarget();
    const double fc = voice.getLastCutoff();
    const double t = fc < 1.0 ? 0.001 : 6.907755278982137 * q / (juce::MathConstants<double>::pi * fc);
    tailSeconds.store (juce::jlimit (0.001, 2.0, t), std::memory_order_relaxed);
}

void AudioEngine::runChains (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s, float rate) noexcept
{
    // Envelope mode takes its release from the modulation rate, a quarter cycle within 5..500 ms.
    const float releaseMs = juce::jlimit (5.0f, 500.0f, 1000.0f / (4.0f * rate));
    const int heard = quality.current();
    const int pending = quality.pending();
    const bool switching = quality.isSwitching();

    const CrossfadeSpan span = settingsFade.begin (s, n, switching, chains[(size_t) heard].factor < 8);

    // During a quality switch both chains run, so both take the settings.
    const DiscreteSettings now = discreteOf (s);
    for (int index : { heard, pending })
    {
        auto& core = chains[(size_t) index].mainCore;
        core.applySettings (coreSettingsOf (s, rate, now));
        if (now.mode == Mode::envelope)
            core.setRelease (releaseMs);
        if (! switching)
            break;
    }

    quality.run (chains, buffer, numChannels, n, span, shadowScratch, oversampledShadowScratch);

    // The shadow cores continue from the main cores with the settings being faded from, ready for
    // the next change.
    const DiscreteSettings& shadowSettings = settingsFade.shadowSettings (now);
    for (int index : { heard, pending })
    {
        chains[(size_t) index].refreshShadow (s, rate, shadowSettings, shadowSettings.mode == Mode::envelope, releaseMs);
        if (! switching)
            break;
    }

    settingsFade.end (s, n);
}

void AudioEngine::runCabinet (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s,
                              int heardChain) noexcept
{
    cabinetStage.run (buffer, numChannels, n, s, chains[(size_t) heardChain].cabinet);

    // A switch that completed in this block hands the cabinet over as it is now; the state copied at
    // the request is a block or more behind, and resuming from it would jump the rotor and the
    // delay lines back in time (an audible step in level and phase).
    if (quality.current() != heardChain)
        chains[(size_t) quality.current()].cabinet.copyRunningState (chains[(size_t) heardChain].cabinet);
}

void AudioEngine::applyOutputGain (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    if (! outputRamp.isSmoothing() && outputRamp.getCurrentValue() == 1.0f)
        return;

    for (int k = 0; k < n; ++k)
    {
        const float g = outputRamp.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.getWritePointer (ch)[k] *= g;
    }
}

void AudioEngine::process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                           const BlockSettings& s, std::optional<double> bpm) noexcept
{
    const int total = buffer.getNumSamples();

    // An empty block (hosts send them to flush parameters) leaves everything for the next real one;
    // a quality request taken here would get a fade of zero length, an audible jump.
    if (total <= 0)
        return;

    if (total <= preparedBlockSize)
    {
        processPreparedBlock (buffer, numInputChannels, numOutputChannels, s, bpm);
        return;
    }

    // Unprepared, or a host breaking its block-size promise: every buffer is sized for the prepared
    // block, so anything longer is run in slices of that size (the view uses the buffer's built-in
    // channel pointer space, no allocation).
    if (preparedBlockSize <= 0 || buffer.getNumChannels() >= 32)
        return;

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int n = juce::jmin (preparedBlockSize, total - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processPreparedBlock (slice, numInputChannels, numOutputChannels, s, bpm);
    }
}

bool AudioEngine::sleptThrough (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s,
                                std::optional<double> bpm, bool inputSilent) noexcept
{
    if (! sleep.isIdle())
        return false;

    const float asleepRate = effectiveModulationRate (s.speed, s.tempoSync, s.mode, bpm);
    const bool staysAsleep = sleep.staysAsleep (s, asleepRate, inputSilent);

    if (staysAsleep && sleep.isEnabled())
    {
        sleepThrough (buffer, numChannels, n, s, asleepRate);
        return true;
    }

    if (! staysAsleep || sleep.hasStopped())
        wake();

    return false;
}

void AudioEngine::processPreparedBlock (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                                        const BlockSettings& s, std::optional<double> bpm) noexcept
{
    const int n = buffer.getNumSamples();

    // A mono input feeds both outputs; outputs without an input start silent.
    if (numInputChannels == 1 && numOutputChannels >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
    else
        for (int ch = numInputChannels; ch < numOutputChannels; ++ch)
            buffer.clear (ch, 0, n);

    bypass.setBypassed (s.bypass);
    if (bypass.isFullyBypassed())
    {
        bypass.delayInput (buffer, n);
        return;
    }

    const int numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, numOutputChannels));

    // Silence in, nothing changed: an instance asleep writes silence and only keeps time. Any
    // sound or change wakes it, and this block then runs in full from its first sample.
    // With sleeping disabled the chains run on, but the instance still wakes where it would.
    const bool inputSilent = IdleSleep::isSilent (buffer, numChannels, n);
    if (sleptThrough (buffer, numChannels, n, s, bpm, inputSilent))
        return;

    bypass.keepInput (buffer, n);
    quality.request (chains, s.quality, n);

    // The oscillator follows "speed" or the host tempo.
    const float rate = effectiveModulationRate (s.speed, s.tempoSync, s.mode, bpm);
    effectiveLfoHz.store (rate, std::memory_order_relaxed);
    outputRamp.setTargetValue (s.outputGain);

    // The chain heard at the block's start is the one the editor's meter and the cabinet follow.
    const int heard = quality.current();
    runChains (buffer, numChannels, n, s, rate);
    publishEnvelopeLevel (heard);
    runCabinet (buffer, numChannels, n, s, heard);
    applyOutputGain (buffer, numChannels, n);

    if (bypass.apply (buffer, numChannels, n))
        resetAllCores();

    publishTail();

    if (! bypass.isFullyBypassed()
        && sleep.shouldSleep (
            inputSilent, n, sleepHoldSamples(),
            [&]
            { return IdleSleep::isSilent (buffer, numChannels, n); },
            [this]
            { return atRest(); }))
        fallAsleep (s, rate);
}

} // namespace velmor
