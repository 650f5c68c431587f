#include "engine/AudioEngine.h"

#include "dsp/TempoSync.h"

#include <cmath>

namespace velmor
{

namespace
{
    bool sameSteppedSettings (const DiscreteSettings& a, const DiscreteSettings& b) noexcept
    {
        return a.mode == b.mode && a.response == b.response && a.waveform == b.waveform;
    }

    void ensureSize (juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        // keepExisting = false, clearExtraSpace = true, avoidReallocating = true
        buffer.setSize (channels, samples, false, true, true);
    }
}

void crossfadeFromDry (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                       const juce::AudioBuffer<float>& dry,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp) noexcept
{
    const auto& table = EqualPowerTable::get();
    const int channels = juce::jmin (numChannels, dry.getNumChannels());
    const int samples = juce::jmin (n, dry.getNumSamples());

    // A settled ramp gives the same position for every sample: look its gains up once.
    if (! ramp.isSmoothing())
    {
        const auto g = table.lookup (ramp.getTargetValue());

        for (int ch = 0; ch < channels; ++ch)
        {
            const float* dryChannel = dry.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch);

            for (int k = 0; k < samples; ++k)
                out[k] = g.cosGain * dryChannel[k] + g.sinGain * out[k];
        }

        return;
    }

    for (int k = 0; k < samples; ++k)
    {
        const float x = ramp.getNextValue();

        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            out[k] = table.crossfade (dry.getSample (ch, k), out[k], x);
        }
    }
}

AudioEngine::AudioEngine()
{
    for (int q = 0; q < numChains; ++q)
    {
        chains[(size_t) q].factor = 1 << q;
    }

    publishTail();
}

int AudioEngine::prepare (double fs, int maxBlockSize, int numOutputChannels, int numMainInputChannels,
                          const BlockSettings& cached, Quality quality)
{
    sampleRate = fs;
    const int blockSize = juce::jmax (1, maxBlockSize);
    preparedBlockSize = blockSize;
    const int channels = juce::jmax (1, numOutputChannels);

    maxLatency = 0;
    for (int q = 0; q < numChains; ++q)
    {
        chains[(size_t) q].prepare (static_cast<Quality> (q), fs, blockSize, channels);
        maxLatency = juce::jmax (maxLatency, chains[(size_t) q].latency);
    }

    for (auto& chain : chains)
        chain.prepareCompensation (maxLatency);

    currentChain = pendingChain = juce::jlimit (0, numChains - 1, static_cast<int> (quality));
    qualityFadeLength = qualityFadePosition = qualityFadeStart = 0;

    ensureSize (fadeBufferA, channels, blockSize);
    ensureSize (fadeBufferB, channels, blockSize);
    ensureSize (shadowScratch, channels, blockSize);
    ensureSize (oversampledShadowScratch, channels, 8 * blockSize);

    previousSettings = {};
    settingsFadeLength = settingsFadePosition = 0;

    outputRamp.reset (fs, 0.03);
    outputRamp.setCurrentAndTargetValue (1.0f);

    bypassRamp.reset (fs, 0.025);
    bypassRamp.setCurrentAndTargetValue (cached.bypass ? 0.0f : 1.0f);
    fullyBypassed = cached.bypass;
    const int dryChannels = juce::jmax (2, numMainInputChannels);
    ensureSize (bypassDryBuffer, dryChannels, blockSize);
    bypassDelays.resize ((size_t) dryChannels);
    for (auto& line : bypassDelays)
        line.prepare (maxLatency);

    cabinetRamp.reset (fs, 0.02);
    cabinetRamp.setCurrentAndTargetValue (cached.cabinet != Cabinet::direct ? 1.0f : 0.0f);
    previousCabinetChoice = cached.cabinet;
    ensureSize (cabinetDryBuffer, dryChannels, blockSize);

    sleep.reset();
    publishTail();

    return maxLatency;
}

void AudioEngine::release() noexcept
{
    for (auto& chain : chains)
        chain.reset();

    sleep.reset();

    for (auto& line : bypassDelays)
        line.reset();
}

void AudioEngine::delayDry (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), (int) bypassDelays.size());
    for (int ch = 0; ch < channels; ++ch)
        bypassDelays[(size_t) ch].process (buffer.getWritePointer (ch), n);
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
    return currentChain == pendingChain && settingsFadeLength == 0
        && ! outputRamp.isSmoothing() && ! cabinetRamp.isSmoothing()
        && ! bypassRamp.isSmoothing() && bypassRamp.getCurrentValue() == 1.0f
        && chains[(size_t) currentChain].mainCore.isAtRest (restingState, restingLevel);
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
    for (auto& voice : chains[(size_t) currentChain].mainCore.voices)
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
    publishEnvelopeLevel (currentChain);

    // The lines for a later bypass fade keep the input's last samples, as they do awake.
    const int dryChannels = juce::jmin (buffer.getNumChannels(), bypassDryBuffer.getNumChannels(), (int) bypassDelays.size());
    const int drySamples = juce::jmin (n, bypassDryBuffer.getNumSamples());
    for (int ch = 0; ch < dryChannels; ++ch)
        bypassDelays[(size_t) ch].remember (buffer.getReadPointer (ch), drySamples);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    // The modulation keeps time: all it owes but the window run one by one at waking.
    auto& chain = chains[(size_t) currentChain];
    const std::int64_t skipNow = sleep.sleepThrough (n, chain.factor, chain.mainCore.modulationMemory());
    if (skipNow > 0)
        chain.mainCore.skipSilence (skipNow);

    // A rotor that is heard keeps turning over the silence; it costs what the cabinet costs.
    if (s.cabinet != Cabinet::direct)
    {
        runCabinetStage (buffer, numChannels, n, s, chain.cabinet);
        applyOutputGain (buffer, numChannels, n);
    }
}

void AudioEngine::wake() noexcept
{
    auto& chain = chains[(size_t) currentChain];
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
    const auto& voice = chains[(size_t) currentChain].mainCore.voices[0];
    const double q = voice.getResonanceTarget();
    const double fc = voice.getLastCutoff();
    const double t = fc < 1.0 ? 0.001 : 6.907755278982137 * q / (juce::MathConstants<double>::pi * fc);
    tailSeconds.store (juce::jlimit (0.001, 2.0, t), std::memory_order_relaxed);
}

void AudioEngine::requestQuality (Quality quality, int n) noexcept
{
    // One chain per quality, in the choices' order.
    const int requested = juce::jlimit (0, numChains - 1, static_cast<int> (quality));
    if (requested == currentChain || requested == pendingChain)
        return;

    auto& from = chains[(size_t) currentChain];
    auto& to = chains[(size_t) requested];
    to.mainCore.copyRunningState (from.mainCore);
    to.shadowCore.copyRunningState (from.shadowCore);
    to.cabinet.copyRunningState (from.cabinet);

    pendingChain = requested;
    qualityFadeStart = to.compensation;
    qualityFadeLength = n + qualityFadeStart;
    qualityFadePosition = 0;
}

CrossfadeSpan AudioEngine::settingsCrossfadeSpan (const BlockSettings& s, int n, bool& fading) noexcept
{
    const auto now = discreteOf (s);

    // Nothing played before the first block after a prepare, so there is nothing to fade from.
    if (! previousSettings.known)
        previousSettings = now;

    const bool switching = currentChain != pendingChain;
    const bool otaChanged = now.model != previousSettings.model;
    const bool belowHigh = chains[(size_t) currentChain].factor < 8;

    if (switching && settingsFadePosition < settingsFadeLength)
    {
        previousSettings.model = now.model;
        settingsFadePosition = settingsFadeLength = 0;
    }

    if (otaChanged && settingsFadePosition == 0 && ! switching && belowHigh)
    {
        settingsFadeLength = juce::jmax (n, (int) std::floor (sampleRate * 0.025));
        settingsFadePosition = 0;
    }

    fading = settingsFadePosition < settingsFadeLength;
    const bool stepChange = ! sameSteppedSettings (now, previousSettings) || (otaChanged && ! belowHigh);

    if (fading)
        return { true, (float) settingsFadePosition / (float) settingsFadeLength, (float) n / (float) settingsFadeLength };

    if (stepChange)
        return { true, 0.0f, 1.0f };

    return {};
}

void AudioEngine::advanceSettingsCrossfade (const BlockSettings& s, int n, bool fading) noexcept
{
    if (fading)
    {
        settingsFadePosition += n;

        if (settingsFadePosition < settingsFadeLength)
            return;

        settingsFadePosition = settingsFadeLength = 0;
    }

    previousSettings = discreteOf (s);
}

void AudioEngine::runChains (juce::AudioBuffer<float>& buffer, int numChannels, int n, const CrossfadeSpan& span) noexcept
{
    if (currentChain == pendingChain)
    {
        chains[(size_t) currentChain].process (buffer, numChannels, n, span, shadowScratch, oversampledShadowScratch);
        return;
    }

    const int channels = juce::jmin (numChannels, fadeBufferA.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
    {
        fadeBufferA.copyFrom (ch, 0, buffer, ch, 0, n);
        fadeBufferB.copyFrom (ch, 0, buffer, ch, 0, n);
    }

    chains[(size_t) currentChain].process (fadeBufferA, channels, n, span, shadowScratch, oversampledShadowScratch);
    chains[(size_t) pendingChain].process (fadeBufferB, channels, n, span, shadowScratch, oversampledShadowScratch);

    const auto& table = EqualPowerTable::get();
    const int span2 = juce::jmax (1, juce::jmax (1, qualityFadeLength) - qualityFadeStart);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* a = fadeBufferA.getReadPointer (ch);
        const float* b = fadeBufferB.getReadPointer (ch);
        float* out = buffer.getWritePointer (ch);

        for (int k = 0; k < n; ++k)
        {
            const int t = qualityFadePosition + k;

            if (t < qualityFadeStart)
                out[k] = a[k];
            else
                out[k] = table.crossfade (a[k], b[k], ((float) (t - qualityFadeStart) + 0.5f) / (float) span2);
        }
    }

    qualityFadePosition += n;

    if (qualityFadePosition >= qualityFadeLength)
    {
        currentChain = pendingChain;
        qualityFadeLength = qualityFadePosition = qualityFadeStart = 0;
    }
}

void AudioEngine::runCabinetStage (juce::AudioBuffer<float>& buffer, int numChannels, int n,
                                   const BlockSettings& s, RotaryCabinet& cabinet) noexcept
{
    if (s.cabinet != previousCabinetChoice)
    {
        cabinetRamp.setTargetValue (s.cabinet != Cabinet::direct ? 1.0f : 0.0f);
        previousCabinetChoice = s.cabinet;
    }

    if (s.cabinet == Cabinet::direct && ! cabinetRamp.isSmoothing())
        return;

    const int channels = juce::jmin (numChannels, cabinetDryBuffer.getNumChannels());
    const int samples = juce::jmin (n, cabinetDryBuffer.getNumSamples());

    for (int ch = 0; ch < channels; ++ch)
        cabinetDryBuffer.copyFrom (ch, 0, buffer, ch, 0, samples);

    // While it fades out to "Direct", the rotor runs at the Subtle depth.
    const Cabinet stage = s.cabinet == Cabinet::direct ? Cabinet::subtle : s.cabinet;
    const float angle = wrapDegrees (s.cabinetMicAngle);

    // Rate and spacing arrive within their parameters' ranges (the cache holds them there).
    cabinet.configure (stage, s.cabinet2mic, s.cabinetRate, s.cabinetMicSpacing / 360.0f, angle / 360.0f);
    cabinet.process (buffer.getArrayOfWritePointers(), numChannels, n);

    crossfadeFromDry (buffer, numChannels, n, cabinetDryBuffer, cabinetRamp);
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

void AudioEngine::applyBypass (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    if (bypassRamp.isSmoothing() || bypassRamp.getCurrentValue() < 1.0f)
        crossfadeFromDry (buffer, numChannels, n, bypassDryBuffer, bypassRamp);

    if (! bypassRamp.isSmoothing() && bypassRamp.getCurrentValue() == 0.0f)
    {
        resetAllCores();
        fullyBypassed = true;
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

    // A new bypass state starts the 25 ms fade; only a fade that has finished skips the effect.
    const float bypassTarget = s.bypass ? 0.0f : 1.0f;
    if (bypassTarget != bypassRamp.getTargetValue())
    {
        bypassRamp.setTargetValue (bypassTarget);
        fullyBypassed = false;
    }

    // Bypassed, the input plays as late as the effect would (the latency the host compensates):
    // a short delay line and nothing else.
    if (fullyBypassed)
    {
        delayDry (buffer, n);
        return;
    }

    const int numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, numOutputChannels));

    // Silence in, nothing changed: an instance asleep writes silence and only keeps time. Any
    // sound or change wakes it, and this block then runs in full from its first sample.
    // With sleeping disabled the chains run on, but the instance still wakes where it would.
    const bool inputSilent = IdleSleep::isSilent (buffer, numChannels, n);
    if (sleep.isIdle())
    {
        const float asleepRate = effectiveModulationRate (s.speed, s.tempoSync, s.mode, bpm);
        const bool staysAsleep = sleep.staysAsleep (s, asleepRate, inputSilent);

        if (staysAsleep && sleep.isEnabled())
        {
            sleepThrough (buffer, numChannels, n, s, asleepRate);
            return;
        }

        if (! staysAsleep || sleep.hasStopped())
            wake();
    }

    // The bypass fade needs the input as late as the effect, so it is copied before any processing.
    // While the effect plays alone the delay lines only keep the input's last samples.
    const int dryChannels = juce::jmin (buffer.getNumChannels(), bypassDryBuffer.getNumChannels());
    const int drySamples = juce::jmin (n, bypassDryBuffer.getNumSamples());
    if (bypassRamp.isSmoothing() || bypassRamp.getCurrentValue() < 1.0f)
    {
        for (int ch = 0; ch < dryChannels; ++ch)
            bypassDryBuffer.copyFrom (ch, 0, buffer, ch, 0, drySamples);
        delayDry (bypassDryBuffer, drySamples);
    }
    else
    {
        for (int ch = 0; ch < juce::jmin (dryChannels, (int) bypassDelays.size()); ++ch)
            bypassDelays[(size_t) ch].remember (buffer.getReadPointer (ch), drySamples);
    }

    // A new quality starts a crossfade to its chain (the block that asks is already part of it).
    requestQuality (s.quality, n);

    // The oscillator follows "speed" or the host tempo; Envelope mode takes its release from the
    // same rate, a quarter cycle within 5..500 ms.
    const float rate = effectiveModulationRate (s.speed, s.tempoSync, s.mode, bpm);
    effectiveLfoHz.store (rate, std::memory_order_relaxed);
    outputRamp.setTargetValue (s.outputGain);
    const float releaseMs = juce::jlimit (5.0f, 500.0f, 1000.0f / (4.0f * rate));

    // A change of mode, response, waveform or OTA model cannot glide: the shadow cores keep the
    // old settings and the block crossfades to the new ones.
    bool fading = false;
    const CrossfadeSpan span = settingsCrossfadeSpan (s, n, fading);

    // During a quality switch both chains run, so both take the settings.
    const int chainAtStart = currentChain;
    const int pendingAtStart = pendingChain;
    const bool switching = chainAtStart != pendingAtStart;
    const DiscreteSettings now = discreteOf (s);

    for (int index : { chainAtStart, pendingAtStart })
    {
        auto& core = chains[(size_t) index].mainCore;
        core.applySettings (coreSettingsOf (s, rate, now));
        if (now.mode == Mode::envelope)
            core.setRelease (releaseMs);
        if (! switching)
            break;
    }

    runChains (buffer, numChannels, n, span);

    // The shadow cores continue from the main cores with the settings being faded from, ready for
    // the next change.
    const DiscreteSettings shadowSettings = fading ? previousSettings : now;
    for (int index : { chainAtStart, pendingAtStart })
    {
        chains[(size_t) index].refreshShadow (s, rate, shadowSettings, shadowSettings.mode == Mode::envelope, releaseMs);
        if (! switching)
            break;
    }

    advanceSettingsCrossfade (s, n, fading);

    publishEnvelopeLevel (chainAtStart);

    // The cabinet runs at the host rate after the filter, on whichever chain is heard.
    runCabinetStage (buffer, numChannels, n, s, chains[(size_t) chainAtStart].cabinet);

    // A switch that completed in this block hands the cabinet over as it is now; the state copied at
    // the request is a block or more behind, and resuming from it would jump the rotor and the
    // delay lines back in time (an audible step in level and phase).
    if (currentChain != chainAtStart)
        chains[(size_t) currentChain].cabinet.copyRunningState (chains[(size_t) chainAtStart].cabinet);

    applyOutputGain (buffer, numChannels, n);
    applyBypass (buffer, numChannels, n);
    publishTail();

    if (! fullyBypassed
        && sleep.shouldSleep (inputSilent, n, sleepHoldSamples(),
                              [&] { return IdleSleep::isSilent (buffer, numChannels, n); },
                              [this] { return atRest(); }))
        fallAsleep (s, rate);
}

} // namespace velmor
