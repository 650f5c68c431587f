#pragma once

#include "dsp/Lanes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/OtaFilter.h"
#include "dsp/SaturatorFir.h"

namespace velmor
{

/** The Smooth model's input stage for a run of one channel's samples: each input is pushed
    doubled and then a zero through the up-sampler (two-times oversampling), the curve
    tanh (1.1 u) saturates both pushes, and the down-sampler brings them back; the second push of
    each sample is the one read. The curve's straight part, taken through the same filters, is
    removed again: it would arrive 10.5 samples late and rolled off at the top, a comb against the
    aligned input. What remains, scaled by OtaFilter::smoothCurveShare, is added to the aligned
    input.

    The stage never reads the filter state, so a whole run goes at once, four consecutive pushes
    side by side in the lanes of one FIR sum. The rings end as the pushes one by one would leave
    them. */
struct SmoothInputStage
{
    static constexpr int maxCount = 32;

    /** Reads count inputs x[i * stride] and their aligned copies aligned[i * stride], and writes the
        stage's outputs to out[i * stride]. */
    static void run (OtaFilter& filter, const float* x, const float* aligned, float* out, int stride, int count) noexcept
    {
        constexpr int oldestTap = SaturatorFir::oldestTap;
        const int pushes = 2 * count;
        alignas (16) float up[oldestTap + 2 * maxCount + 4];
        alignas (16) float down[oldestTap + 2 * maxCount + 4];
        alignas (16) float straight[oldestTap + 2 * maxCount + 4];
        alignas (16) float filtered[2 * maxCount + 4];
        alignas (16) float straightFiltered[2 * maxCount + 4];

        loadHistory (filter.upSampler, up);
        loadHistory (filter.downSampler, down);
        loadHistory (filter.linearDownSampler, straight);

        float* const upPushes = up + oldestTap;
        for (int i = 0; i < count; ++i)
        {
            upPushes[2 * i] = 2.0f * x[i * stride];
            upPushes[2 * i + 1] = 0.0f;
        }

        // The last group of four may reach past the run: those lanes read zeros and are never used.
        for (int t = pushes; t < pushes + 4; ++t)
            upPushes[t] = 0.0f;

        float* const downPushes = down + oldestTap;
        float* const straightPushes = straight + oldestTap;

        for (int t = 0; t < pushes; t += 4)
        {
            const SimdFloat u = SimdFloat (1.1f) * fir (upPushes + t);
            padeTanh (clampLanes (u, SimdFloat (-4.0f), SimdFloat (4.0f))).storeUnaligned (downPushes + t);
            u.storeUnaligned (straightPushes + t);
        }

        for (int t = 0; t < pushes; t += 4)
        {
            fir (downPushes + t).store (filtered + t);
            fir (straightPushes + t).store (straightFiltered + t);
        }

        for (int i = 0; i < count; ++i)
            out[i * stride] = aligned[i * stride] + OtaFilter::smoothCurveShare * (filtered[2 * i + 1] - straightFiltered[2 * i + 1]);

        storePushes (filter.upSampler, upPushes, pushes);
        storePushes (filter.downSampler, downPushes, pushes);
        storePushes (filter.linearDownSampler, straightPushes, pushes);
    }

private:
    /** The pushes before the run, oldest first, so that push t of the run sits at oldestTap + t. */
    static void loadHistory (const SaturatorFir& fir, float* history) noexcept
    {
        for (int i = 0; i < SaturatorFir::oldestTap; ++i)
            history[i] = fir.ring[(std::size_t) ((fir.position - SaturatorFir::oldestTap + i) & 31)];
    }

    static void storePushes (SaturatorFir& fir, const float* pushes, int count) noexcept
    {
        for (int t = 0; t < count; ++t)
            fir.ring[(std::size_t) ((fir.position + t) & 31)] = pushes[t];

        fir.position = (fir.position + count) & 31;
    }

    /** The FIR's outputs for the pushes at p[0..3], each lane reading its own history. */
    static SimdFloat fir (const float* p) noexcept
    {
        return saturatorFirSum<SimdFloat> ([p] (int ago) noexcept
                                           { return SimdFloat::loadUnaligned (p - ago); });
    }
};

} // namespace velmor
