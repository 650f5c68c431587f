#pragma once

#include "engine/OtaFilter.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define VELMOR_OTA_FILTER_PAIR 1
#endif

#if VELMOR_OTA_FILTER_PAIR

namespace velmor
{

/** The running state of two filters of one model (the two channels), one per lane, advanced
    together. Each lane runs exactly the scalar operations of OtaFilter's model in the same order,
    so the results are the same bits. Lanes 2 and 3 are unused. Without SSE2 the filters run one
    by one through OtaFilter::process instead. */
struct OtaFilterPair
{
    __m128 s1, s2, bp, lp, hp;

    void load (const OtaFilter& left, const OtaFilter& right) noexcept
    {
        s1 = _mm_setr_ps (left.s1, right.s1, 0.0f, 0.0f);
        s2 = _mm_setr_ps (left.s2, right.s2, 0.0f, 0.0f);
        bp = _mm_setr_ps (left.bp, right.bp, 0.0f, 0.0f);
        lp = _mm_setr_ps (left.lp, right.lp, 0.0f, 0.0f);
        hp = _mm_setr_ps (left.hp, right.hp, 0.0f, 0.0f);
    }

    void store (OtaFilter& left, OtaFilter& right) const noexcept
    {
        storeLanes (s1, left.s1, right.s1);
        storeLanes (s2, left.s2, right.s2);
        storeLanes (bp, left.bp, right.bp);
        storeLanes (lp, left.lp, right.lp);
        storeLanes (hp, left.hp, right.hp);
    }

    /** The node a response reads, as OtaFilter::selectResponse. */
    __m128 response (int type) const noexcept
    {
        switch (type)
        {
            case OtaFilter::bandpass: return bp;
            case OtaFilter::highpass: return hp;
            case OtaFilter::notch:    return _mm_add_ps (lp, hp);
            case OtaFilter::peak:     return _mm_sub_ps (lp, hp);
            default:                  return lp;
        }
    }

    /** One sample with each lane's coefficients k, g1, g2 and d. */
    void process (__m128 x, __m128 k, __m128 g1, __m128 g2, __m128 d) noexcept
    {
        // Newton's method on the high-pass node, at most four residual checks; a lane that has
        // stopped keeps its value while the other goes on. The clamps, the flushes and the lane
        // selections test first and branch: they nearly never apply, and a predicted branch keeps
        // them off the sample-to-sample dependency chain.
        const __m128 h0 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (_mm_add_ps (k, g2), s1)), s2), d);
        __m128 h = h0;
        __m128 converged = _mm_setzero_ps();
        const __m128 g1Scaled = _mm_mul_ps (g1, _mm_set1_ps (otaDetail::otaScale));
        const __m128 g2Scaled = _mm_mul_ps (g2, _mm_set1_ps (otaDetail::otaScale));
        const __m128 one = _mm_set1_ps (1.0f);

        for (int i = 0; i < 4; ++i)
        {
            const __m128 a = curve (h);
            const __m128 b = _mm_add_ps (_mm_mul_ps (g1Scaled, a), s1);
            const __m128 c = curve (b);
            const __m128 f = _mm_add_ps (_mm_add_ps (_mm_mul_ps (k, b), _mm_sub_ps (h, x)),
                                         _mm_add_ps (_mm_mul_ps (g2Scaled, c), s2));

            converged = _mm_or_ps (converged, _mm_cmplt_ps (absolute (f), _mm_set1_ps (1.0e-6f)));
            const int stopped = _mm_movemask_ps (converged) & 3;
            if (stopped == 3)
                break;

            const __m128 slopeB = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (c, c)), g2), k);
            const __m128 slopeA = _mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (a, a)), g1);
            const __m128 next = _mm_sub_ps (h, _mm_div_ps (f, _mm_add_ps (_mm_mul_ps (slopeB, slopeA), one)));
            h = stopped == 0 ? next : select (converged, h, next);
        }

        // A lane whose residual would not settle falls back to the linear estimate.
        if ((_mm_movemask_ps (converged) & 3) != 3)
            h = select (converged, h, h0);

        const __m128 scale = _mm_set1_ps (otaDetail::otaScale);
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 th = _mm_mul_ps (curve (h), scale);
        bp = _mm_add_ps (_mm_mul_ps (g1, th), s1);
        s1 = flush (_mm_add_ps (s1, _mm_mul_ps (_mm_mul_ps (two, g1), th)));
        const __m128 tb = _mm_mul_ps (curve (bp), scale);
        lp = _mm_add_ps (_mm_mul_ps (g2, tb), s2);
        s2 = flush (_mm_add_ps (s2, _mm_mul_ps (_mm_mul_ps (two, g2), tb)));
        hp = h;
    }

    /** One sample of the Smooth model's linear filter, from each lane's saturated input xs; the
        integrators are bounded by each lane's bound (4 / q + 2). */
    void processSmooth (__m128 xs, __m128 k, __m128 g1, __m128 g2, __m128 d, __m128 bound) noexcept
    {
        hp = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (xs, _mm_mul_ps (_mm_add_ps (k, g2), s1)), s2), d);
        const __m128 v = _mm_mul_ps (g1, hp);
        bp = _mm_add_ps (v, s1);
        s1 = _mm_add_ps (bp, v);
        const __m128 w = _mm_mul_ps (g2, bp);
        lp = _mm_add_ps (w, s2);
        s2 = _mm_add_ps (lp, w);

        const __m128 lower = _mm_xor_ps (bound, _mm_set1_ps (-0.0f));
        s1 = _mm_max_ps (lower, _mm_min_ps (bound, flush (s1)));
        s2 = _mm_max_ps (lower, _mm_min_ps (bound, flush (s2)));
    }

    static float lane0 (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
    static float lane1 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }

private:
    static void storeLanes (__m128 v, float& left, float& right) noexcept
    {
        left = lane0 (v);
        right = lane1 (v);
    }

    static __m128 absolute (__m128 v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v); }

    static __m128 select (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    }

    /** otaCurve: clampValue (drive v, -4, 4) through padeTanh. min/max reproduce the clamp's
        comparisons exactly, a NaN passing through as it does there. */
    static __m128 curve (__m128 v) noexcept
    {
        const __m128 four = _mm_set1_ps (4.0f);
        const __m128 minusFour = _mm_set1_ps (-4.0f);
        __m128 u = _mm_mul_ps (_mm_set1_ps (otaDetail::otaDrive), v);

        if (_mm_movemask_ps (_mm_or_ps (_mm_cmplt_ps (u, minusFour), _mm_cmpgt_ps (u, four))) != 0)
            u = _mm_max_ps (minusFour, _mm_min_ps (four, u));

        const __m128 u2 = _mm_mul_ps (u, u);
        const __m128 twentySeven = _mm_set1_ps (27.0f);
        return _mm_div_ps (_mm_mul_ps (u, _mm_add_ps (twentySeven, u2)),
                           _mm_add_ps (twentySeven, _mm_mul_ps (_mm_set1_ps (9.0f), u2)));
    }

    /** flushTiny per lane. */
    static __m128 flush (__m128 v) noexcept
    {
        const __m128 tiny = _mm_cmplt_ps (absolute (v), _mm_set1_ps (otaDetail::stateFloor));
        return _mm_movemask_ps (tiny) == 0 ? v : _mm_andnot_ps (tiny, v);
    }
};

} // namespace velmor

#endif
