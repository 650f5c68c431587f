#include "dsp/FilterCore.h"

#include "dsp/ChunkPipeline.h"
#include "dsp/Lanes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/SmoothInputStage.h"

#include <cmath>
#include <type_traits>

namespace velmor
{

namespace
{
    /** Non-finite input becomes silence; anything else is limited to +-10. */
    template <typename T>
    inline T conditionInput (T x) noexcept
    {
        return select (finiteLanes (x), clampLanes (x, T (-10.0f), T (10.0f)), T (0.0f));
    }

    template <typename T>
    constexpr bool twoLanes = std::is_same_v<T, SimdFloat>;

    constexpr int chunkSize = SmoothInputStage::maxCount;

    /** The voices' values as lanes of T: one voice's for float, two side by side for SimdFloat. */
    template <typename T>
    inline T lanePairOf (const float* values) noexcept
    {
        if constexpr (twoLanes<T>)
            return SimdFloat::stereo (values[0], values[1]);
        else
            return values[0];
    }

    /** What the preparing stage leaves for the filter, four lanes per sample: the channels' lanes,
        and for two channels their copies in lanes 2 and 3. Every lane a sample reads is written
        before it, so a chunk needs no clearing. */
    struct PreparedChunk
    {
        alignas (16) float input[chunkSize][4];
        alignas (16) float aligned[chunkSize][4];
        alignas (16) float k[chunkSize][4];
        alignas (16) float g1[chunkSize][4];
        alignas (16) float g2[chunkSize][4];
        alignas (16) float d[chunkSize][4];
        alignas (16) float bound[chunkSize][4]; // Smooth model only
        alignas (16) float saturated[chunkSize][4]; // Smooth model only: the filter's inputs
    };

    /** Lanes 2 and 3 repeat the channels in lanes 0 and 1, so every lane-wide decision is the
        channels' own. */
    inline void repeatChannels (float (*lanes)[4], int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            lanes[k][2] = lanes[k][0];
            lanes[k][3] = lanes[k][1];
        }
    }

    /** A prepared chunk's input, lined up with the Smooth model's saturated path (the lines take
        every input whichever model runs, so a change of model finds their history); and the Smooth
        model's input saturation, which never reads the filter, a whole chunk at a time. */
    template <typename T, bool smooth, typename Delays, typename Voices>
    void prepareChunkInputs (Delays& inputDelays, Voices& voices, PreparedChunk& p, int count) noexcept
    {
        constexpr int numVoices = twoLanes<T> ? 2 : 1;
        for (int j = 0; j < numVoices; ++j)
            inputDelays[(size_t) j].process (&p.input[0][j], &p.aligned[0][j], 4, count);
        if constexpr (twoLanes<T>)
            repeatChannels (p.aligned, count);

        if constexpr (smooth)
        {
            for (int j = 0; j < numVoices; ++j)
                SmoothInputStage::run (voices[(size_t) j].filter, &p.input[0][j], &p.aligned[0][j], &p.saturated[0][j], 4, count);
            if constexpr (twoLanes<T>)
                repeatChannels (p.saturated, count);
        }
    }

    /** The filter's tuning for sample i of a prepared chunk. */
    template <bool smooth, typename Tuning>
    inline void keepTuning (PreparedChunk& p, int i, const Tuning& tuning) noexcept
    {
        storeLanes (tuning.k, p.k[i]);
        storeLanes (tuning.g1, p.g1[i]);
        storeLanes (tuning.g2, p.g2[i]);
        storeLanes (tuning.d, p.d[i]);
        if constexpr (smooth)
            storeLanes (ota::smoothBound (tuning.q), p.bound[i]);
    }

    /** In Filter mode the two voices normally hold the same modulation state, and then compute
        the same coefficients: the first voice's serve both, four samples at a time (sweepSteps),
        and the second takes its state at the end. Kept apart from the rest of the call's state:
        sweepSteps takes its address. */
    struct SharedSweep
    {
        VoiceSweep<float> sweep;
        alignas (16) float values[4] {}; // the samples' values until their group is complete
        OtaTuning<float> tunings[4];

        /** Sample index of count with its modulation value; tune (i, tuning) takes the filter's
            tuning for sample i once the group of four (or the chunk) is complete. */
        template <typename Tune>
        VELMOR_INLINE_STEP void step (float value, int index, int count, double rate, OtaModel model, Tune&& tune) noexcept
        {
            values[index & 3] = value;
            if ((index & 3) != 3 && index != count - 1)
                return;

            const int first = index & ~3;
            sweepSteps (sweep, values, index - first + 1, rate, model, tunings);
            for (int i = first; i <= index; ++i)
            {
                const auto& t = tunings[i - first];
                tune (i, OtaTuning<SimdFloat> { t.cutoff, t.q, t.g, t.g1, t.g2, t.k, t.d, t.lastCutoff });
            }
        }
    };

    /** The voices' modulation states as lanes of T, each voice's in its own lane, and back. */
    template <typename T>
    inline VoiceSweep<T> sweepLanes (const std::array<ChannelVoice, 2>& voices) noexcept
    {
        if constexpr (twoLanes<T>)
            return stereoOf (voices[0].sweep(), voices[1].sweep());
        else
            return voices[0].sweep();
    }

    template <typename T>
    inline void keepSweepLanes (std::array<ChannelVoice, 2>& voices, const VoiceSweep<T>& sweep) noexcept
    {
        if constexpr (twoLanes<T>)
        {
            voices[0].takeSweep (channelOf (sweep, 0));
            voices[1].takeSweep (channelOf (sweep, 1));
        }
        else
        {
            voices[0].takeSweep (sweep);
        }
    }
}

void FilterCore::prepare (double rate) noexcept
{
    sampleRate = rate;
    oscillator.prepare (rate);

    for (auto& v : voices)
        v.prepare (rate);

    for (auto& b : inputBlockers)
        b.prepare (rate);

    for (auto& b : outputBlockers)
        b.prepare (rate);

    reset();
}

void FilterCore::reset() noexcept
{
    oscillator.reset();

    for (auto& v : voices)
        v.reset();

    for (auto& b : inputBlockers)
        b.reset();

    for (auto& b : outputBlockers)
        b.reset();

    for (auto& line : inputDelays)
        line.reset();

    mixSettled = false;
}

void FilterCore::setAlignment (int coreSamples) noexcept
{
    for (auto& line : inputDelays)
        line.setDelay (coreSamples);
}

void FilterCore::applySettings (const Settings& s) noexcept
{
    pendingMode = s.mode;
    hasPendingMode = true;
    oscillator.setTargetRate (s.lfoRate);

    const float centre = clampValue (s.range, 80.0f, 3000.0f);
    const float q = clampValue (s.resonance, 0.5f, 10.0f);
    const float octaves = clampValue (s.depth, 0.5f, 4.0f);

    for (auto& v : voices)
    {
        v.setCentreTarget (centre);
        v.setResonanceTarget (q);
        v.setDepthTarget (octaves);
        v.setSensitivity (s.sensitivity);
        v.setAttack (s.attack);

        // Only a real change invalidates the gain cache; the integrator states carry over.
        if (v.getModel() != s.model)
            v.setModel (s.model);
    }

    mix = clampValue (s.mix, 0.0f, 1.0f);
    pendingResponse = s.response;
    hasPendingResponse = true;
    oscillator.setWaveform (s.waveform);
}

void FilterCore::setRelease (float ms) noexcept
{
    for (auto& v : voices)
        v.setRelease (ms);
}

void FilterCore::copyRunningState (const FilterCore& other, bool filters) noexcept
{
    oscillator.copyRunningState (other.oscillator);
    mixInForce = other.mixInForce;
    mixSettled = other.mixSettled;

    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i].copyRunningState (other.voices[i], filters);
        inputBlockers[i].copyRunningState (other.inputBlockers[i]);
        if (filters)
            outputBlockers[i].copyRunningState (other.outputBlockers[i]);
        inputDelays[i].copyRunningState (other.inputDelays[i]);
    }
}

bool FilterCore::isAtRest (float stateLimit, float levelLimit) const noexcept
{
    const auto small = [stateLimit] (float v) noexcept
    { return absolute (v) < stateLimit; };

    if (! oscillator.rateSettled() || (mixSettled && ! sameBits (mixInForce, mix)))
        return false;

    if ((hasPendingMode && pendingMode != mode) || (hasPendingResponse && pendingResponse != response))
        return false;

    for (size_t i = 0; i < voices.size(); ++i)
    {
        const auto& v = voices[i];
        const OtaNodes<float>& n = v.filter;

        if (! v.centre.resting() || ! v.resonance.resting() || ! v.depth.resting())
            return false;

        if (! small (n.s1) || ! small (n.s2) || (v.mode == Mode::envelope && ! (v.envelope.level < levelLimit)))
            return false;

        if (! small (inputBlockers[i].x1) || ! small (inputBlockers[i].y1)
            || ! small (outputBlockers[i].x1) || ! small (outputBlockers[i].y1))
            return false;
    }

    return true;
}

void FilterCore::skipSilence (std::int64_t samples) noexcept
{
    // Each voice's sample-and-hold steps after the oscillator in every sample, and only a clock
    // (the oscillator's trigger) draws from its noise.
    std::int64_t accounted = 0;

    oscillator.skip (samples, [this, &accounted] (std::int64_t index) noexcept
                     {
        for (auto& v : voices)
        {
            if (v.mode != Mode::sampleHold)
                continue;
            v.sampleHold.skip (index - accounted);
            v.sampleHold.step (true);
        }
        accounted = index + 1; });

    for (auto& v : voices)
        if (v.mode == Mode::sampleHold)
            v.sampleHold.skip (samples - accounted);
}

void FilterCore::runSilentModulation (std::int64_t samples) noexcept
{
    for (std::int64_t k = 0; k < samples; ++k)
    {
        oscillator.step();
        for (auto& v : voices)
            v.modulationValue (0.0f, oscillator.smoothedOutput, oscillator.trigger);
    }
}

void FilterCore::forgetTuning() noexcept
{
    for (auto& v : voices)
        v.filter.forgetTuning();
}

std::int64_t FilterCore::modulationMemory() const noexcept
{
    return static_cast<std::int64_t> (std::ceil (25.0 / static_cast<double> (oscillator.outputCoefficient)));
}

FilterCore::MixGains FilterCore::beginMix (int m) noexcept
{
    const float angle = mix * 1.5707963705062866f;
    MixGains gains { std::sin (angle), std::cos (angle), false, mix, 0.0f, m - 1, &EqualPowerTable::get() };

    // "mix" moves in block steps; gliding across the block keeps it from zippering. A steady mix
    // (the same bits) costs nothing and gives the same samples as ever.
    if (mixSettled && mixInForce != mix && m > 1)
    {
        gains.gliding = true;
        gains.from = mixInForce;
        gains.step = (mix - mixInForce) / (float) m;
    }

    mixInForce = mix;
    mixSettled = true;
    return gains;
}

void FilterCore::process (float* const* channels, int numChannels, int m) noexcept
{
    if (hasPendingMode)
    {
        mode = pendingMode;
        for (auto& v : voices)
            v.setMode (mode);
        hasPendingMode = false;
    }

    if (hasPendingResponse)
    {
        response = pendingResponse;
        for (auto& v : voices)
            v.setResponse (response);
        hasPendingResponse = false;
    }

    const MixGains gains = beginMix (m);
    const bool smooth = voices[0].filter.model == OtaModel::smooth;

    // Both voices always hold the same mode, response and model (applySettings sets them
    // together), so two channels run side by side through one kernel.
    if (numChannels >= 2)
    {
        if (smooth)
            run<SimdFloat, true> (channels, m, gains);
        else
            run<SimdFloat, false> (channels, m, gains);
    }
    else if (numChannels == 1)
    {
        if (smooth)
            run<float, true> (channels, m, gains);
        else
            run<float, false> (channels, m, gains);
    }
    else
    {
        for (int k = 0; k < m; ++k)
            oscillator.step();
    }
}

template <typename T, bool smooth>
void FilterCore::run (float* const* channels, int m, const MixGains& gains) noexcept
{
    constexpr int numVoices = twoLanes<T> ? 2 : 1;
    const double rate = voices[0].filter.sampleRate;
    const OtaModel model = voices[0].filter.model;
    const Response heard = voices[0].filter.response;

    // Each voice's modulation runs in its own lane, unless the two share theirs.
    const bool shared = twoLanes<T> && voices[1].sharesFilterModulationWith (voices[0]);
    SharedSweep sharedSweep { voices[0].sweep() };
    VoiceSweep<T> sweep {};
    if (! shared)
        sweep = sweepLanes<T> (voices);
    DcBlockerState<T> inputBlock = stateLanes<T> (inputBlockers[0].state(), inputBlockers[1].state());
    DcBlockerState<T> outputBlock = stateLanes<T> (outputBlockers[0].state(), outputBlockers[1].state());
    OtaNodes<T> nodes = stateLanes<T> (voices[0].filter.nodes(), voices[1].filter.nodes());

    // Software-pipelined in chunks: while the filter runs through one chunk, the oscillator, the
    // input stages and the voices' modulation (none of which reads the filter state) prepare the
    // next one. The filter's sample-to-sample dependency chain then never waits for its
    // coefficients, and the independent work fills the time the chain leaves idle.
    const auto prepareSample = [&] (PreparedChunk& p, int index, int at, int count) noexcept VELMOR_INLINE_STEP
    {
        oscillator.step();

        T x;
        if constexpr (twoLanes<T>)
            x = SimdFloat::stereo (channels[0][at], channels[1][at]);
        else
            x = channels[0][at];

        const T dry = dcBlockStep (inputBlock, conditionInput (x));
        storeLanes (dry, p.input[index]);

        float values[numVoices];
        for (int j = 0; j < numVoices; ++j)
            values[j] = voices[(size_t) j].modulationValue (laneOf (dry, j), oscillator.smoothedOutput, oscillator.trigger);

        const auto keep = [&p] (int i, const auto& tuning) noexcept
        { keepTuning<smooth> (p, i, tuning); };
        if constexpr (twoLanes<T>)
        {
            if (shared)
            {
                sharedSweep.step (values[0], index, count, rate, model, keep);
                return;
            }
        }

        sweepStep (sweep, lanePairOf<T> (values), rate, model);
        keep (index, sweep.filter);
    };

    const auto prepareChunk = [this] (PreparedChunk& p, int count) noexcept
    { prepareChunkInputs<T, smooth> (inputDelays, voices, p, count); };

    const auto filterSample = [&] (const PreparedChunk& p, int k, int at) noexcept VELMOR_INLINE_STEP
    {
        OtaTuning<T> tuning;
        tuning.k = loadLanes<T> (p.k[k]);
        tuning.g1 = loadLanes<T> (p.g1[k]);
        tuning.g2 = loadLanes<T> (p.g2[k]);
        tuning.d = loadLanes<T> (p.d[k]);

        if constexpr (smooth)
            ota::smoothStep (nodes, loadLanes<T> (p.saturated[k]), tuning, loadLanes<T> (p.bound[k]));
        else
            ota::authenticStep (nodes, loadLanes<T> (p.input[k]), tuning);

        // The voices share their mode, so the first voice's output level serves both lanes.
        const T w = dcBlockStep (outputBlock, voices[0].output (ota::response (nodes, heard)));

        const T dry = loadLanes<T> (smooth ? p.aligned[k] : p.input[k]);
        float wetGain, dryGain;
        gains.at (at, wetGain, dryGain);
        const T out = clampLanes (w * T (wetGain) + dry * T (dryGain), T (-1.5f), T (1.5f));

        for (int j = 0; j < numVoices; ++j)
            channels[j][at] = laneOf (out, j);
    };

    PreparedChunk prepared[2];
    runChunkPipeline (prepared, m, chunkSize, prepareSample, prepareChunk, filterSample);

    keepStateLanes (inputBlock, inputBlockers[0].state(), inputBlockers[1].state());
    keepStateLanes (outputBlock, outputBlockers[0].state(), outputBlockers[1].state());
    keepStateLanes (nodes, voices[0].filter.nodes(), voices[1].filter.nodes());

    if (shared)
    {
        voices[0].takeSweep (sharedSweep.sweep);
        voices[1].takeSweep (sharedSweep.sweep);
    }
    else
    {
        keepSweepLanes (voices, sweep);
    }
}

} // namespace velmor
