/*
 * Runs the two voices' per-sample modulation side by side in four-lane SSE vectors, with lanes 0
 * and 1 for the left and right voices and lanes 2 and 3 copying them. load() gathers each voice's
 * smoother targets and coefficients, cutoff limits and running filter values. step() is then
 * called once per sample, and store() writes the running values back. Between load() and store()
 * the voices' own fields are stale, so anything that reads or writes them must be bracketed by
 * store() and loadRunning(), as step() does for a resonance step.
 */
#pragma once

#include "engine/ChannelVoice.h"
#include "engine/OtaFilterPair.h"

#if VELMOR_OTA_FILTER_PAIR

namespace velmor
{

/** The two voices' ChannelVoice::modulate() after the modulation source, one voice per lane (lanes
    2 and 3 repeat them): smoothers, cutoff mapping, resonance scaling and the filter's coefficient
    updates, each lane with exactly the scalar operations, thresholds and order, so the results are
    the same bits. The state lives here from load() to store(). A resonance step, which takes the
    filter's full double-precision recompute, is handed to the voices themselves. */
struct VoiceModulationPair
{
    // Set by load(). lanes() and store() dereference them, so neither may run before load().
    ChannelVoice* voices[2] = { nullptr, nullptr };
    // Each smoother keeps its current value, target and glide coefficient, and so do the next two
    // lines.
    __m128 centre {}, centreTarget {}, centreCoefficient {};
    __m128 resonance {}, resonanceTarget {}, resonanceCoefficient {};
    __m128 depth {}, depthTarget {}, depthCoefficient {};
    // voiceCutoff mirrors the voice's own lastCutoff, the modulated cutoff before the filter's
    // clamp. lastCutoff mirrors the filter's, the last cutoff its coefficients were computed for.
    __m128 voiceCutoff {}, cutoff {}, q {}, g {}, g1 {}, g2 {}, k {}, d {}, lastCutoff {};
    // upperCutoff is the smaller of 0.4 times the voice rate and 5000 Hz, so 48 kHz gives 5000 and
    // 11025 Hz gives 4410.
    __m128 upperCutoff {}, filterCeiling {}, rate {};
    bool smooth = false;

    void load (ChannelVoice& left, ChannelVoice& right) noexcept
    {
        voices[0] = &left;
        voices[1] = &right;
        // Only the left voice's model is read, so both lanes take the same tangent choice.
        smooth = left.filter.model == OtaFilter::smooth;

        centreTarget = lanes ([] (const ChannelVoice& v) { return v.centre.target; });
        centreCoefficient = lanes ([] (const ChannelVoice& v) { return v.centre.coefficient; });
        resonanceTarget = lanes ([] (const ChannelVoice& v) { return v.resonance.target; });
        resonanceCoefficient = lanes ([] (const ChannelVoice& v) { return v.resonance.coefficient; });
        depthTarget = lanes ([] (const ChannelVoice& v) { return v.depth.target; });
        depthCoefficient = lanes ([] (const ChannelVoice& v) { return v.depth.coefficient; });
        upperCutoff = lanes ([] (const ChannelVoice& v) {
            return static_cast<float> (0.4 * v.sampleRate < 5000.0 ? 0.4 * v.sampleRate : 5000.0);
        });
        filterCeiling = lanes ([] (const ChannelVoice& v) { return static_cast<float> (0.4 * v.filter.sampleRate); });
        rate = lanes ([] (const ChannelVoice& v) { return static_cast<float> (v.filter.sampleRate); });
        // The running values come last; loadRunning() is also reused after a resonance recompute.
        loadRunning();
    }

    /** Writes the running state back to the voices. */
    void store() noexcept
    {
        alignas (16) float values[12][4];
        // The order here fixes the indices read below, so adding a field means changing both.
        const __m128 all[12] = { centre, resonance, depth, voiceCutoff, cutoff, q, g, g1, g2, k, d, lastCutoff };

        for (int i = 0; i < 12; ++i)
            _mm_store_ps (values[i], all[i]);

        // Only lanes 0 and 1 go back; lanes 2 and 3 are copies.
        for (int j = 0; j < 2; ++j)
        {
            auto& v = *voices[j];
            v.centre.current = values[0][j];
            v.resonance.current = values[1][j];
            v.depth.current = values[2][j];
            v.lastCutoff = values[3][j];
            v.filter.cutoff = values[4][j];
            v.filter.q = values[5][j];
            v.filter.g = values[6][j];
            v.filter.g1 = values[7][j];
            v.filter.g2 = values[8][j];
            v.filter.k = values[9][j];
            v.filter.d = values[10][j];
            v.filter.lastCutoff = values[11][j];
        }
    }

    /** One sample with each voice's modulation value. */
    void step (float left, float right) noexcept
    {
        // The smoothers advance on every call, whether or not the cutoff moves.
        const __m128 c = glide (centre, centreTarget, centreCoefficient);
        __m128 r = glide (resonance, resonanceTarget, resonanceCoefficient);
        const __m128 dp = glide (depth, depthTarget, depthCoefficient);

        const __m128 m = _mm_setr_ps (left, right, left, right);
        // The exponent is kept to [-10, 10], the range exp2() is written for. With a modulation of
        // 0.5, a depth of 4 and a centre of 1000 Hz, e is 2 and the cutoff is 4000 Hz before the
        // clamp.
        const __m128 e = clamp (_mm_mul_ps (m, dp), _mm_set1_ps (-10.0f), _mm_set1_ps (10.0f));
        const __m128 fc = clamp (_mm_mul_ps (exp2 (e), c), _mm_set1_ps (20.0f), upperCutoff);
        voiceCutoff = fc;

        // cutoffScaledResonance
        const __m128 above = _mm_cmpgt_ps (fc, _mm_set1_ps (1000.0f));
        // The branch only saves work, since the select below keeps r where fc is at most 1000.
        // Between 1000 and 4000 Hz, r is scaled by 1 - 0.4 * (fc - 1000) / 3000, so 2500 Hz gives
        // 0.8 of r; from 4000 Hz up it is 0.6 of r.
        if (_mm_movemask_ps (above) != 0)
        {
            const __m128 top = _mm_mul_ps (r, _mm_set1_ps (0.6f));
            const __m128 share = _mm_mul_ps (_mm_div_ps (_mm_sub_ps (fc, _mm_set1_ps (1000.0f)), _mm_set1_ps (3000.0f)),
                                             _mm_set1_ps (0.4f));
            const __m128 fade = _mm_sub_ps (_mm_set1_ps (1.0f), share);
            const __m128 scaled = select (_mm_cmpge_ps (fc, _mm_set1_ps (4000.0f)), top, _mm_mul_ps (r, fade));
            r = select (above, scaled, r);
        }
        r = clamp (r, _mm_set1_ps (0.5f), _mm_set1_ps (10.0f));

        // OtaFilter::updateResonance: a step takes the filter's own recompute.
        const __m128 resonanceStep = _mm_cmpgt_ps (absolute (_mm_sub_ps (r, q)), _mm_set1_ps (0.05f));
        // Only the voices' lanes count. A difference of at most 0.05 leaves q and k untouched
        // here.
        if ((_mm_movemask_ps (resonanceStep) & 3) != 0)
        {
            // The store must come first: loadRunning() rereads the smoothers from the voices, and
            // without it this sample's glide would be lost.
            store();
            alignas (16) float values[4];
            _mm_store_ps (values, r);
            voices[0]->filter.updateResonance (values[0]);
            voices[1]->filter.updateResonance (values[1]);
            // The reload picks up q, k, d and whatever else updateResonance() changed, so the
            // cutoff update below uses the new k.
            loadRunning();
        }

        // OtaFilter::updateCutoff
        const __m128 limited = clamp (fc, _mm_set1_ps (20.0f), filterCeiling);
        const __m128 moved = _mm_cmpgt_ps (absolute (_mm_sub_ps (limited, lastCutoff)), _mm_set1_ps (1.0f));
        // When neither voice moved more than 1 Hz since its last applied cutoff, every coefficient
        // stays as it is.
        if ((_mm_movemask_ps (moved) & 3) == 0)
            return;

        // For example, 1000 Hz at a 48 kHz filter rate gives w of about 0.0654.
        const __m128 w = _mm_div_ps (_mm_mul_ps (limited, _mm_set1_ps (3.14159274f)), rate);
        __m128 newG = smooth ? tangent (w) : rationalTan (w);
        newG = clamp (newG, _mm_set1_ps (1.0e-4f), _mm_set1_ps (4.0f));
        const __m128 newG1 = _mm_mul_ps (newG, _mm_set1_ps (OtaFilter::gainRatio));
        const __m128 newG2 = _mm_div_ps (newG, _mm_set1_ps (OtaFilter::gainRatio));
        const __m128 one = _mm_set1_ps (1.0f);
        // d is 1 / (1 + k * g1 + g1 * g2).
        const __m128 newD = _mm_div_ps (one, _mm_add_ps (_mm_add_ps (one, _mm_mul_ps (k, newG1)), _mm_mul_ps (newG1, newG2)));

        // Both lanes are computed, but a lane that did not move keeps all its old coefficients.
        cutoff = select (moved, limited, cutoff);
        g = select (moved, newG, g);
        g1 = select (moved, newG1, g1);
        g2 = select (moved, newG2, g2);
        lastCutoff = select (moved, limited, lastCutoff);
        d = select (moved, newD, d);
    }

private:
    template <typename Field>
    __m128 lanes (Field field) const noexcept
    {
        // Lanes 2 and 3 repeat the two voices, so four-wide loads and stores stay valid.
        const float a = field (*voices[0]);
        const float b = field (*voices[1]);
        return _mm_setr_ps (a, b, a, b);
    }

    // These are the values that change per sample; load() and the resonance step both use this.
    void loadRunning() noexcept
    {
        centre = lanes ([] (const ChannelVoice& v) { return v.centre.current; });
        resonance = lanes ([] (const ChannelVoice& v) { return v.resonance.current; });
        depth = lanes ([] (const ChannelVoice& v) { return v.depth.current; });
        voiceCutoff = lanes ([] (const ChannelVoice& v) { return v.lastCutoff; });
        cutoff = lanes ([] (const ChannelVoice& v) { return v.filter.cutoff; });
        q = lanes ([] (const ChannelVoice& v) { return v.filter.q; });
        g = lanes ([] (const ChannelVoice& v) { return v.filter.g; });
        g1 = lanes ([] (const ChannelVoice& v) { return v.filter.g1; });
        g2 = lanes ([] (const ChannelVoice& v) { return v.filter.g2; });
        k = lanes ([] (const ChannelVoice& v) { return v.filter.k; });
        d = lanes ([] (const ChannelVoice& v) { return v.filter.d; });
        lastCutoff = lanes ([] (const ChannelVoice& v) { return v.filter.lastCutoff; });
    }

    /** ParamSmoother::step */
    static __m128 glide (__m128& current, __m128 target, __m128 coefficient) noexcept
    {
        // Within 1e-8 of the target, the smoother snaps onto it instead of gliding on.
        const __m128 settled = _mm_cmplt_ps (absolute (_mm_sub_ps (current, target)), _mm_set1_ps (1.0e-8f));
        const __m128 glided = _mm_add_ps (current, _mm_mul_ps (_mm_sub_ps (target, current), coefficient));
        current = select (settled, target, glided);
        return current;
    }

    /** fastExp2 for exponents within [-10, 10]: floor by truncation, one lower for a negative fraction. */
    static __m128 exp2 (__m128 e) noexcept
    {
        const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (e));
        // Truncation rounds towards zero, so a negative non-integer needs one subtracted. For e =
        // -2.5 the truncated value is -2, which is above e, so i is -3 and f is 0.5.
        const __m128 i = _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, e), _mm_set1_ps (1.0f)));
        const __m128 f = _mm_sub_ps (e, i);
        __m128 poly = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.055504f), f), _mm_set1_ps (0.240226f));
        poly = _mm_add_ps (_mm_mul_ps (poly, f), _mm_set1_ps (0.693147f));
        poly = _mm_add_ps (_mm_mul_ps (poly, f), _mm_set1_ps (1.0f));
        // Adding the bias of 127 and shifting into the exponent field gives 2 to the power i; in
        // the example, poly is about 1.4136 and the result about 0.1767.
        const __m128i bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (i), _mm_set1_epi32 (127)), 23);
        return _mm_mul_ps (poly, _mm_castsi128_ps (bits));
    }

    // Used for the non-Smooth models. The clamp on the cutoff keeps w above zero and at most 0.4
    // pi.
    static __m128 rationalTan (__m128 w) noexcept
    {
        const __m128 w2 = _mm_mul_ps (w, w);
        const __m128 w4 = _mm_mul_ps (w2, w2);
        const __m128 numerator = _mm_add_ps (_mm_sub_ps (_mm_set1_ps (945.0f), _mm_mul_ps (_mm_set1_ps (105.0f), w2)), w4);
        const __m128 denominator = _mm_add_ps (_mm_sub_ps (_mm_set1_ps (945.0f), _mm_mul_ps (_mm_set1_ps (420.0f), w2)),
                                               _mm_mul_ps (_mm_set1_ps (15.0f), w4));
        return _mm_div_ps (_mm_mul_ps (w, numerator), denominator);
    }

    /** std::tan on the two voices' lanes. */
    static __m128 tangent (__m128 w) noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, w);
        // Only the voices' lanes are evaluated, then copied into lanes 2 and 3.
        const float a = std::tan (values[0]);
        const float b = std::tan (values[1]);
        return _mm_setr_ps (a, b, a, b);
    }

    /** clampValue: min/max reproduce its comparisons, a NaN passing through. */
    static __m128 clamp (__m128 v, __m128 lo, __m128 hi) noexcept
    {
        return _mm_max_ps (lo, _mm_min_ps (hi, v));
    }

    // Clearing the sign bit leaves the magnitude.
    static __m128 absolute (__m128 v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v); }

    static __m128 select (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
    {
        // The masks come from comparisons, so each lane is all ones or all zeros and takes one
        // operand whole.
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    }
};

} // namespace velmor

#endif
