#pragma once

#include "engine/OtaFilterPair.h"
#include "engine/SaturatorFir.h"

#if VELMOR_OTA_FILTER_PAIR

namespace velmor
{

/** The Smooth model's input stage (OtaFilter::smoothInput) for a run of one channel's samples. It
    never reads the filter state, so a whole run can go at once: each FIR output is computed for
    four consecutive pushes side by side, every lane with exactly the operations of
    SaturatorFir::push in the same order, so the results are the same bits. The rings end as the
    per-sample pushes would leave them. */
struct SmoothInputStage
{
    static constexpr int maxCount = 32;

    /** Reads count inputs x[i * stride] and their aligned copies aligned[i * stride], and writes the
        stage's outputs to out[i * stride]. */
    static void run (OtaFilter& filter, const float* x, const float* aligned, float* out, int stride, int count) noexcept
    {
        const int pushes = 2 * count;
        alignas (16) float up[oldestTap + 2 * maxCount + 4];
        alignas (16) float down[oldestTap + 2 * maxCount + 4];
        alignas (16) float straight[oldestTap + 2 * maxCount + 4];
        alignas (16) float filtered[2 * maxCount + 4];
        alignas (16) float straightFiltered[2 * maxCount + 4];

        loadHistory (filter.upSampler, up);
        loadHistory (filter.downSampler, down);
        loadHistory (filter.linearDownSampler, straight);

        // Each input is pushed doubled, then a zero.
        float* const upPushes = up + oldestTap;
        for (int i = 0; i < count; ++i)
        {
            upPushes[2 * i] = 2.0f * x[i * stride];
            upPushes[2 * i + 1] = 0.0f;
        }

        // The last group of four may reach past the run: those lanes read zeros and are never used.
        for (int t = pushes; t < pushes + 4; ++t)
            upPushes[t] = 0.0f;

        const __m128 four = _mm_set1_ps (4.0f);
        const __m128 minusFour = _mm_set1_ps (-4.0f);
        float* const downPushes = down + oldestTap;
        float* const straightPushes = straight + oldestTap;

        for (int t = 0; t < pushes; t += 4)
        {
            const __m128 u = _mm_mul_ps (_mm_set1_ps (1.1f), fir (upPushes + t));
            _mm_storeu_ps (downPushes + t, padeTanh (_mm_max_ps (minusFour, _mm_min_ps (four, u))));
            _mm_storeu_ps (straightPushes + t, u);
        }

        for (int t = 0; t < pushes; t += 4)
        {
            _mm_store_ps (filtered + t, fir (downPushes + t));
            _mm_store_ps (straightFiltered + t, fir (straightPushes + t));
        }

        // The second push of each sample gives its saturated value.
        for (int i = 0; i < count; ++i)
            out[i * stride] = aligned[i * stride] + OtaFilter::smoothCurveShare * (filtered[2 * i + 1] - straightFiltered[2 * i + 1]);

        storePushes (filter.upSampler, upPushes, pushes);
        storePushes (filter.downSampler, downPushes, pushes);
        storePushes (filter.linearDownSampler, straightPushes, pushes);
    }

private:
    static constexpr int oldestTap = 22;

    /** The pushes before the run, oldest first, so that push t of the run sits at oldestTap + t. */
    static void loadHistory (const SaturatorFir& fir, float* history) noexcept
    {
        for (int i = 0; i < oldestTap; ++i)
            history[i] = fir.ring[(std::size_t) ((fir.position - oldestTap + i) & 31)];
    }

    static void storePushes (SaturatorFir& fir, const float* pushes, int count) noexcept
    {
        for (int t = 0; t < count; ++t)
            fir.ring[(std::size_t) ((fir.position + t) & 31)] = pushes[t];

        fir.position = (fir.position + count) & 31;
    }

    /** SaturatorFir::push's sum for the pushes at p[0..3], each lane reading its own history. */
    static __m128 fir (const float* p) noexcept
    {
        const auto h = [p] (int ago) noexcept { return _mm_loadu_ps (p - ago); };
        const auto c = [] (float v) noexcept { return _mm_set1_ps (v); };

        __m128 y = _mm_mul_ps (c (0.39989f), h (11));
        y = _mm_add_ps (y, _mm_mul_ps (c (0.251200944f), _mm_add_ps (h (10), h (12))));
        y = _mm_add_ps (y, _mm_mul_ps (c (0.0721016675f), _mm_add_ps (h (8), h (14))));
        y = _mm_sub_ps (y, _mm_mul_ps (c (0.0335874557f), _mm_add_ps (h (6), h (16))));
        y = _mm_add_ps (y, _mm_mul_ps (c (0.0140516348f), _mm_add_ps (h (4), h (18))));
        y = _mm_sub_ps (y, _mm_mul_ps (c (0.00477657886f), _mm_add_ps (h (2), h (20))));
        return _mm_add_ps (y, _mm_mul_ps (c (0.00100979849f), _mm_add_ps (h (0), h (22))));
    }

    /** padeTanh per lane. */
    static __m128 padeTanh (__m128 v) noexcept
    {
        const __m128 v2 = _mm_mul_ps (v, v);
        const __m128 twentySeven = _mm_set1_ps (27.0f);
        return _mm_div_ps (_mm_mul_ps (v, _mm_add_ps (twentySeven, v2)),
                           _mm_add_ps (twentySeven, _mm_mul_ps (_mm_set1_ps (9.0f), v2)));
    }
};

} // namespace velmor

#endif
