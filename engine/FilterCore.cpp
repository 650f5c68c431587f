/*
 * Runs the filter effect on at most two channels. Each sample is conditioned, passed through an
 * input blocker, delayed for alignment, filtered by its channel's modulated voice, passed through
 * an output blocker, and mixed with dry by equal-power gains. applySettings writes continuous
 * targets straight into the voices, but mode and filter type wait as pending values until the next
 * process(), so they change only at block boundaries. With the pair flag on, two channels with the
 * same response and the same Smooth-or-not model go through processPair instead. processPair runs
 * both filters as SIMD lanes and prepares coefficients one chunk ahead. copyRunningState lets this
 * core continue another's sound.
 */
#include "engine/FilterCore.h"

#include "engine/NumericHelpers.h"
#include "engine/OtaFilterPair.h"
#include "engine/SmoothInputStage.h"
#include "engine/VoiceModulationPair.h"

#include <cmath>

namespace velmor
{

namespace
{
    /** Non-finite input becomes silence; anything else is limited to +-10. */
    inline float conditionInput (float x) noexcept
    {
        // NaN or infinity never enters the filter state; for example, 12.0 becomes 10.0 and NaN
        // becomes 0.
        return std::isfinite (x) ? clampValue (x, -10.0f, 10.0f) : 0.0f;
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

    // prepare ends in reset, so the first block after it uses the set mix without gliding.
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

    // With mixSettled false, the next beginMix starts at the current mix instead of gliding from a
    // stale one.
    mixSettled = false;
}

void FilterCore::setAlignment (int coreSamples) noexcept
{
    for (auto& line : inputDelays)
        line.setDelay (coreSamples);
}

void FilterCore::applySettings (int newMode, float rate, float range, float resonance, float depth,
                                float sensitivity, float attack, float newMix, int newFilterType,
                                int waveform, int otaModel) noexcept
{
    pendingMode = newMode;
    // The mode takes effect at the start of the next process(), never mid-block.
    hasPendingMode = true;
    oscillator.setTargetRate (rate);

    // Out-of-range values are clamped; a range of 5000 becomes a 3000 Hz centre, and a depth of
    // 0.2 becomes 0.5 octaves.
    const float centre = clampValue (range, 80.0f, 3000.0f);
    const float q = clampValue (resonance, 0.5f, 10.0f);
    const float octaves = clampValue (depth, 0.5f, 4.0f);

    for (auto& v : voices)
    {
        v.setCentreTarget (centre);
        v.setResonanceTarget (q);
        v.setDepthTarget (octaves);
        v.setSensitivity (sensitivity);
        v.setAttack (attack);

        // Only a real change invalidates the gain cache; the integrator states carry over.
        if (v.getModel() != otaModel)
            v.setModel (otaModel);
    }

    // The mix is read by beginMix at the next block, which may glide towards it.
    mix = clampValue (newMix, 0.0f, 1.0f);
    pendingFilterType = newFilterType;
    hasPendingFilterType = true;
    oscillator.setWaveform (waveform);
}

void FilterCore::applySettings (const BlockSettings& s, float rate, const DiscreteSettings& discrete) noexcept
{
    // Continuous values come from the block snapshot, and the discrete ones from the given set.
    applySettings (discrete.mode, rate, s.range, s.resonance, s.depth, s.sensitivity, s.attack,
                   s.mix, discrete.filterType, discrete.waveform, discrete.otaModel);
}

void FilterCore::setRelease (float ms) noexcept
{
    for (auto& v : voices)
        v.setRelease (ms);
}

void FilterCore::copyRunningState (const FilterCore& other, bool filters) noexcept
{
    oscillator.copyRunningState (other.oscillator);
    // Taking the mix state lets this core glide from the mix the other one last used.
    mixInForce = other.mixInForce;
    mixSettled = other.mixSettled;

    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i].copyRunningState (other.voices[i], filters);
        inputBlockers[i].copyRunningState (other.inputBlockers[i]);
        // Without filters, the output blockers also stay this core's own, matching the voice
        // integrators that were kept.
        if (filters)
            outputBlockers[i].copyRunningState (other.outputBlockers[i]);
        inputDelays[i].copyRunningState (other.inputDelays[i]);
    }
}

FilterCore::MixGains FilterCore::beginMix (int m) noexcept
{
    const float angle = mix * 1.5707963705062866f;
    // The angle is mix × π/2, so mix 0.5 gives wet and dry gains of about 0.707 each, and mix 1
    // gives wet only.
    MixGains gains { std::sin (angle), std::cos (angle), false, mix, 0.0f, m - 1, &EqualPowerTable::get() };

    // "mix" moves in block steps; gliding across the block keeps it from zippering. A steady mix
    // (the same bits) costs nothing and gives the same samples as ever.
    if (mixSettled && mixInForce != mix && m > 1)
    {
        gains.gliding = true;
        gains.from = mixInForce;
        // The change spreads over the block; going from 0.2 to 0.6 with m = 64 moves 0.00625 per
        // sample.
        gains.step = (mix - mixInForce) / (float) m;
    }

    // The target is recorded as already reached, so the next block glides from here.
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

    // The filter type is also applied only at block start, to every voice at once.
    if (hasPendingFilterType)
    {
        filterType = pendingFilterType;
        for (auto& v : voices)
            v.setFilterType (filterType);
        hasPendingFilterType = false;
    }

    const MixGains gains = beginMix (m);
    // Channels past the second are left exactly as they came in.
    const int channelsToRun = numChannels < 2 ? numChannels : 2;

#if VELMOR_OTA_FILTER_PAIR
    // Two channels through one model with one response: both filters side by side.
    if (channelsToRun == 2 && voices[0].filter.response == voices[1].filter.response)
    {
        const bool leftSmooth = voices[0].filter.model == OtaFilter::smooth;

        // Both Smooth or both not: one template instance handles both lanes. A mixed pair falls
        // back to the per-sample loop below.
        if (leftSmooth == (voices[1].filter.model == OtaFilter::smooth))
        {
            if (leftSmooth)
                processPair<true> (channels, m, gains);
            else
                processPair<false> (channels, m, gains);

            return;
        }
    }
#endif

    for (int k = 0; k < m; ++k)
    {
        oscillator.step();
        // One oscillator value and trigger serve both channels for this sample.
        const float modulation = oscillator.smoothedOutput;
        const bool trigger = oscillator.trigger;
        float wetGain, dryGain;
        gains.at (k, wetGain, dryGain);

        for (int j = 0; j < channelsToRun; ++j)
        {
            const float d = inputBlockers[(size_t) j].process (conditionInput (channels[j][k]));
            const float aligned = inputDelays[(size_t) j].push (d);
            auto& voice = voices[(size_t) j];
            const bool smooth = voice.filter.model == OtaFilter::smooth;
            // aligned is the input delayed to match the Smooth model's saturated path.
            float w = voice.process (d, aligned, modulation, trigger);
            w = outputBlockers[(size_t) j].process (w);
            // The Smooth model's output lines up with the delayed dry signal, other models with
            // the undelayed one. The sum is then limited to ±1.5.
            channels[j][k] = clampValue (w * wetGain + (smooth ? aligned : d) * dryGain, -1.5f, 1.5f);
        }
    }
}

} // namespace velmor

#if VELMOR_OTA_FILTER_PAIR
namespace velmor
{

template <bool smooth>
void FilterCore::processPair (float* const* channels, int m, const MixGains& gains) noexcept
{
    // Software-pipelined in chunks: while the two filters run through one chunk, the oscillator,
    // the input stages and the voices' modulation (none of which reads the filter state) prepare
    // the next one. The filter's sample-to-sample dependency chain then never waits for its
    // coefficients, and the independent work fills the time the chain leaves idle.
    constexpr int chunk = 32;

    struct Prepared
    {
        // Each row has four lanes for aligned SSE loads; lanes 0 and 1 hold left and right.
        alignas (16) float input[chunk][4] = {};
        alignas (16) float aligned[chunk][4] = {};
        alignas (16) float k[chunk][4] = {};
        alignas (16) float g1[chunk][4] = {};
        alignas (16) float g2[chunk][4] = {};
        alignas (16) float d[chunk][4] = {};
        alignas (16) float bound[chunk][4] = {};   // Smooth model only
    };

    // Two buffers alternate: one feeds the filters while the other is filled for the next chunk.
    Prepared prepared[2];
    alignas (16) float saturated[chunk][4] = {};   // the Smooth model's filter inputs

    // In Filter mode the two voices normally hold the same modulation state, and then compute the
    // same coefficients: the first voice's serve both, and the second takes its state at the end.
    const bool shared = voices[1].sharesFilterModulationWith (voices[0]);

    // Otherwise (Sample/Hold and Envelope modes, or voices apart) both voices' modulation runs side by side.
    VoiceModulationPair modulationPair;
    // The pair is loaded only when it will be stepped, and its state goes back through store() at
    // the end.
    if (! shared)
        modulationPair.load (voices[0], voices[1]);

    // Each call advances the oscillator, blockers and delays by one sample, so calls must run in
    // sample order. index selects the slot and at selects the block sample.
    const auto prepareSample = [this, channels, shared, &modulationPair] (Prepared& p, int index, int at) noexcept {
        oscillator.step();
        const float modulation = oscillator.smoothedOutput;
        const bool trigger = oscillator.trigger;

        if (! shared)
        {
            float values[2];

            for (int j = 0; j < 2; ++j)
            {
                const float dry = inputBlockers[(size_t) j].process (conditionInput (channels[j][at]));
                p.input[index][j] = dry;
                p.aligned[index][j] = inputDelays[(size_t) j].push (dry);

                auto& voice = voices[(size_t) j];
                // Each voice picks its modulation source by its own mode, as modulate() does.
                values[j] = voice.mode == ChannelVoice::sampleHoldMode ? voice.sampleHold.step (trigger)
                          : voice.mode == ChannelVoice::envelopeMode   ? voice.envelope.step (dry)
                                                                       : modulation;
            }

            modulationPair.step (values[0], values[1]);
            _mm_store_ps (p.k[index], modulationPair.k);
            _mm_store_ps (p.g1[index], modulationPair.g1);
            _mm_store_ps (p.g2[index], modulationPair.g2);
            _mm_store_ps (p.d[index], modulationPair.d);

            // bound is 4/q + 2; q = 0.5 gives 10, and q = 10 gives 2.4.
            if constexpr (smooth)
                _mm_store_ps (p.bound[index], _mm_add_ps (_mm_div_ps (_mm_set1_ps (4.0f), modulationPair.q), _mm_set1_ps (2.0f)));

            return;
        }

        for (int j = 0; j < 2; ++j)
        {
            const float dry = inputBlockers[(size_t) j].process (conditionInput (channels[j][at]));
            p.input[index][j] = dry;
            p.aligned[index][j] = inputDelays[(size_t) j].push (dry);

            // When shared, voice 1 reads the coefficients voice 0 has just computed. Voice 1's own
            // smoothers are not stepped here and are copied at the end.
            const auto& filter = voices[(size_t) (shared ? 0 : j)].filter;
            if (j == 0 || ! shared)
                voices[(size_t) j].modulate (dry, modulation, trigger);

            p.k[index][j] = filter.k;
            p.g1[index][j] = filter.g1;
            p.g2[index][j] = filter.g2;
            p.d[index][j] = filter.d;

            if constexpr (smooth)
                p.bound[index][j] = 4.0f / filter.q + 2.0f;
        }
    };

    OtaFilterPair pair;
    pair.load (voices[0].filter, voices[1].filter);
    // One response serves both lanes, as the caller checked the two were equal.
    const int response = voices[0].filter.response;
    float* const left = channels[0];
    float* const right = channels[1];

    // Primes the first chunk; every later chunk is prepared inside the previous chunk's loop.
    const int first = m < chunk ? m : chunk;
    for (int k = 0; k < first; ++k)
        prepareSample (prepared[0], k, k);

    // current flips between 0 and 1, so now and next swap buffers each chunk.
    for (int start = 0, current = 0; start < m; start += chunk, current ^= 1)
    {
        // For m = 80 the chunks are 32, 32 and 16. The second chunk prepares 16 samples for the
        // third, and the third prepares none.
        const int count = m - start < chunk ? m - start : chunk;
        const int nextStart = start + chunk;
        // Only the last chunk can be short, so the next one always fits in this one's loop.
        const int nextCount = m - nextStart < chunk ? (m - nextStart > 0 ? m - nextStart : 0) : chunk;
        const Prepared& now = prepared[current];
        Prepared& next = prepared[current ^ 1];

        // The Smooth model's input saturation never reads the filter: a whole chunk at a time.
        if constexpr (smooth)
            for (int j = 0; j < 2; ++j)
                SmoothInputStage::run (voices[(size_t) j].filter, &now.input[0][j], &now.aligned[0][j], &saturated[0][j], 4, count);

        // A stride of 4 in the call above walks one lane of the interleaved rows.
        for (int k = 0; k < count; ++k)
        {
            if constexpr (smooth)
                pair.processSmooth (_mm_load_ps (saturated[k]), _mm_load_ps (now.k[k]), _mm_load_ps (now.g1[k]),
                                    _mm_load_ps (now.g2[k]), _mm_load_ps (now.d[k]), _mm_load_ps (now.bound[k]));
            else
                pair.process (_mm_load_ps (now.input[k]), _mm_load_ps (now.k[k]), _mm_load_ps (now.g1[k]),
                              _mm_load_ps (now.g2[k]), _mm_load_ps (now.d[k]));

            // Both lanes are filtered together, and response picks which filter output is heard.
            const __m128 y = pair.response (response);

            const float (&dry)[4] = smooth ? now.aligned[k] : now.input[k];
            float wetGain, dryGain;
            // The gains are indexed by block sample, so a mix glide stays continuous across
            // chunks.
            gains.at (start + k, wetGain, dryGain);
            const float wLeft = outputBlockers[0].process (voices[0].output (OtaFilterPair::lane0 (y)));
            left[start + k] = clampValue (wLeft * wetGain + dry[0] * dryGain, -1.5f, 1.5f);
            const float wRight = outputBlockers[1].process (voices[1].output (OtaFilterPair::lane1 (y)));
            right[start + k] = clampValue (wRight * wetGain + dry[1] * dryGain, -1.5f, 1.5f);

            // Preparing the next chunk here fills the time the filter chain leaves idle; nextCount
            // is 0 in the last chunk.
            if (k < nextCount)
                prepareSample (next, k, nextStart + k);
        }
    }

    // The integrators are written back, so the next block continues from them on either path.
    pair.store (voices[0].filter, voices[1].filter);

    // Hands the stepped modulation back, since load took it from the two voices.
    if (! shared)
        modulationPair.store();

    // Voice 1 takes voice 0's modulation state, so its smoothers stand where its own steps would
    // have left them and the next sharing check can pass again.
    if (shared)
        voices[1].copyModulationState (voices[0]);
}

} // namespace velmor
#endif
