#pragma once

#include "engine/OtaFilter.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define VELMOR_OTA_PAIR_SSE2 1
#endif

namespace velmor
{

/** Two Authentic-model filters (the two channels) advanced by one sample together. Each lane runs
    exactly the scalar operations of OtaFilter::process in the same order, so the results are the
    same bits; the Newton solve continues until both lanes have stopped, a stopped lane keeps its
    value. Without SSE2 the two filters run one after the other. */
inline void processAuthenticPair (OtaFilter& left, OtaFilter& right, float xLeft, float xRight,
                                  float& yLeft, float& yRight) noexcept
{
#if VELMOR_OTA_PAIR_SSE2
    using namespace otaDetail;

    const auto pair = [] (float a, float b) noexcept { return _mm_setr_ps (a, b, 0.0f, 0.0f); };
    const auto lane1 = [] (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); };
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const auto absolute = [signMask] (__m128 v) noexcept { return _mm_andnot_ps (signMask, v); };
    const auto select = [] (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept {
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    };

    const __m128 four = _mm_set1_ps (4.0f);
    const __m128 minusFour = _mm_set1_ps (-4.0f);
    const __m128 drive = _mm_set1_ps (otaDrive);
    const __m128 scale = _mm_set1_ps (otaScale);
    const __m128 one = _mm_set1_ps (1.0f);

    // The clamps, the flush and the lane selections test first and branch: values are nearly always
    // in range, and a predicted branch keeps these steps off the sample-to-sample dependency chain.
    // min/max reproduce the clamp's comparisons exactly (a NaN passes through as it does there).
    const auto clampToFour = [&] (__m128 v) noexcept {
        const __m128 outside = _mm_or_ps (_mm_cmplt_ps (v, minusFour), _mm_cmpgt_ps (v, four));
        if (_mm_movemask_ps (outside) == 0)
            return v;
        return _mm_max_ps (minusFour, _mm_min_ps (four, v));
    };
    const auto curve = [&] (__m128 v) noexcept {
        const __m128 u = clampToFour (_mm_mul_ps (drive, v));
        const __m128 u2 = _mm_mul_ps (u, u);
        return _mm_div_ps (_mm_mul_ps (u, _mm_add_ps (_mm_set1_ps (27.0f), u2)),
                           _mm_add_ps (_mm_set1_ps (27.0f), _mm_mul_ps (_mm_set1_ps (9.0f), u2)));
    };
    const auto flush = [&] (__m128 v) noexcept {
        const __m128 tiny = _mm_cmplt_ps (absolute (v), _mm_set1_ps (stateFloor));
        if ((_mm_movemask_ps (tiny) & 3) == 0)
            return v;
        return _mm_andnot_ps (tiny, v);
    };

    const __m128 x = pair (xLeft, xRight);
    const __m128 k = pair (left.k, right.k);
    const __m128 g1 = pair (left.g1, right.g1);
    const __m128 g2 = pair (left.g2, right.g2);
    const __m128 s1 = pair (left.s1, right.s1);
    const __m128 s2 = pair (left.s2, right.s2);
    const __m128 d = pair (left.d, right.d);

    const __m128 h0 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (_mm_add_ps (k, g2), s1)), s2), d);
    __m128 h = h0;
    __m128 converged = _mm_setzero_ps();
    const __m128 g1Scaled = _mm_mul_ps (g1, scale);
    const __m128 g2Scaled = _mm_mul_ps (g2, scale);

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
        const __m128 step = _mm_div_ps (f, _mm_add_ps (_mm_mul_ps (slopeB, slopeA), one));
        h = stopped == 0 ? _mm_sub_ps (h, step) : select (converged, h, _mm_sub_ps (h, step));
    }

    if ((_mm_movemask_ps (converged) & 3) != 3)
        h = select (converged, h, h0);

    const __m128 th = _mm_mul_ps (curve (h), scale);
    const __m128 bp = _mm_add_ps (_mm_mul_ps (g1, th), s1);
    const __m128 s1Next = flush (_mm_add_ps (s1, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), g1), th)));
    const __m128 tb = _mm_mul_ps (curve (bp), scale);
    const __m128 lp = _mm_add_ps (_mm_mul_ps (g2, tb), s2);
    const __m128 s2Next = flush (_mm_add_ps (s2, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), g2), tb)));

    left.bp = _mm_cvtss_f32 (bp);
    right.bp = lane1 (bp);
    left.s1 = _mm_cvtss_f32 (s1Next);
    right.s1 = lane1 (s1Next);
    left.lp = _mm_cvtss_f32 (lp);
    right.lp = lane1 (lp);
    left.s2 = _mm_cvtss_f32 (s2Next);
    right.s2 = lane1 (s2Next);
    left.hp = _mm_cvtss_f32 (h);
    right.hp = lane1 (h);

    yLeft = left.selectResponse();
    yRight = right.selectResponse();
#else
    yLeft = left.process (xLeft);
    yRight = right.process (xRight);
#endif
}

} // namespace velmor
