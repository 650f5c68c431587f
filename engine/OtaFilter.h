#pragma once

#include "engine/NumericHelpers.h"
#include "engine/SaturatorFir.h"

#include <cmath>

namespace velmor
{

/** Resonant two-integrator state-variable filter (trapezoidal) with two OTA saturation models. */
struct OtaFilter
{
    enum Response { lowpass = 0, bandpass = 1, highpass = 2, notch = 3, peak = 4 };
    enum Model { authentic = 0, smooth = 1 };

    /** sqrt (30) in single precision: the ratio between the two integrator gains. */
    static constexpr float gainRatio = 5.47722578f;

    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float q = 0.707f;
    int response = lowpass;
    int model = authentic;
    float g = 0.0f;
    float g1 = 0.0f;
    float g2 = 0.0f;
    float k = 1.0f;
    float d = 1.0f;
    float lastCutoff = -1.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;
    float lp = 0.0f;
    float bp = 0.0f;
    float hp = 0.0f;
    SaturatorFir upSampler;
    SaturatorFir downSampler;
    SaturatorFir linearDownSampler;   // the down-sampler's twin fed without the curve

    /** Core samples by which the Smooth model's saturated path lags its input: each filter delays
        by 11 samples of twice the rate, and the second push of each sample is the one read. */
    static constexpr double smoothStageDelay = 10.5;

    /** The share of the curve's deviation from straight in the Smooth model's input: the 0.3 x
        1.8181818 blend share over the blend's small-signal gain (0.7 + 0.54545 x 1.05571), so
        that the stage passes small signals at unity, as the Authentic model does. */
    static constexpr float smoothCurveShare = 0.4275253f;

    /** Full coefficient update from cutoff and Q. */
    void recompute() noexcept;

    /** Clears the integrators, the saturator histories and the gain cache. */
    void reset() noexcept;

    /** Takes a new resonance only when it moved by more than 0.05. */
    void updateResonance (float resonance) noexcept
    {
        if (std::abs (resonance - q) > 0.05f)
        {
            q = resonance;
            recompute();
        }
    }

    /** Takes a new cutoff (prewarped gain) only when it moved by more than 1 Hz. */
    inline void updateCutoff (float hz) noexcept;

    /** Switches the saturation model; the gain is recomputed with its own prewarping on the next sample. */
    void setModel (int newModel) noexcept;

    /** One sample; aligned is x as many core samples late as the Smooth model's saturated path
        (the Authentic model ignores it). */
    float process (float x, float aligned) noexcept
    {
        return model == smooth ? processSmooth (smoothInput (x, aligned)) : processAuthentic (x);
    }

    /** One sample with no alignment delay. */
    float process (float x) noexcept { return process (x, x); }

    /** The Smooth model's input stage: the input, lined up with the saturated path, plus the
        share of what the two-times oversampled curve adds to it. */
    inline float smoothInput (float x, float aligned) noexcept;

    /** The Smooth model's linear filter, from the stage's output. */
    inline float processSmooth (float xs) noexcept;

    void copyRunningState (const OtaFilter& other) noexcept;

    /** The selected response from the node values of the last sample. */
    inline float selectResponse() const noexcept;

private:
    inline float processAuthentic (float x) noexcept;

    void setGain (float newG) noexcept
    {
        g = clampValue (newG, 1.0e-4f, 4.0f);
        g1 = g * gainRatio;
        g2 = g / gainRatio;
    }
};

/** The Authentic model's rational prewarping, w (945 - 105 w^2 + w^4) / (945 - 420 w^2 + 15 w^4). */
inline float rationalTan (float w) noexcept
{
    const float w2 = w * w;
    const float w4 = w2 * w2;
    return w * (945.0f - 105.0f * w2 + w4) / (945.0f - 420.0f * w2 + 15.0f * w4);
}

// The per-sample kernels live here so the voice loop can inline them.

namespace otaDetail
{
    constexpr float otaScale = 1.6083498f;   // the saturating integrator's output limit at unity slope
    constexpr float otaDrive = 0.6217553f;   // 1 / otaScale
    constexpr float stateFloor = 1.0e-15f;

    inline float otaCurve (float v) noexcept
    {
        return padeTanh (clampValue (otaDrive * v, -4.0f, 4.0f));
    }

    inline float otaIntegrator (float v) noexcept
    {
        return otaCurve (v) * otaScale;
    }

    inline float flushTiny (float v) noexcept
    {
        return std::abs (v) < stateFloor ? 0.0f : v;
    }
}

inline void OtaFilter::updateCutoff (float hz) noexcept
{
    const float fc = clampValue (hz, 20.0f, static_cast<float> (0.4 * sampleRate));

    if (! (std::abs (fc - lastCutoff) > 1.0f))
        return;

    cutoff = fc;
    // Per-sample update in single precision: (fc * pi) / fs with pi and fs rounded to float.
    const float w = fc * 3.14159274f / static_cast<float> (sampleRate);
    setGain (model == smooth ? std::tan (w) : rationalTan (w));
    lastCutoff = fc;
    d = 1.0f / (1.0f + k * g1 + g1 * g2);
}

inline float OtaFilter::selectResponse() const noexcept
{
    switch (response)
    {
        case bandpass: return bp;
        case highpass: return hp;
        case notch:    return lp + hp;
        case peak:     return lp - hp;
        default:       return lp;
    }
}

inline float OtaFilter::processAuthentic (float x) noexcept
{
    using namespace otaDetail;

    // Both integrators saturate: solve the implicit high-pass node by Newton's method, with at
    // most four residual checks; a step after the fourth check is never checked itself.
    const float h0 = (x - (k + g2) * s1 - s2) * d;
    float h = h0;
    bool converged = false;

    for (int i = 0; i < 4; ++i)
    {
        const float a = otaCurve (h);
        const float b = g1 * otaScale * a + s1;
        const float c = otaCurve (b);
        const float f = k * b + (h - x) + (g2 * otaScale * c + s2);

        if (std::abs (f) < 1.0e-6f)
        {
            converged = true;
            break;
        }

        h = h - f / (((1.0f - c * c) * g2 + k) * ((1.0f - a * a) * g1) + 1.0f);
    }

    // A residual that will not settle falls back to the linear estimate rather than diverge.
    if (! converged)
        h = h0;

    const float th = otaIntegrator (h);
    bp = g1 * th + s1;
    s1 = flushTiny (s1 + 2.0f * g1 * th);
    const float tb = otaIntegrator (bp);
    lp = g2 * tb + s2;
    s2 = flushTiny (s2 + 2.0f * g2 * tb);
    hp = h;

    return selectResponse();
}

inline float OtaFilter::smoothInput (float x, float aligned) noexcept
{
    // Two-times oversampled soft saturation. The curve's straight part, taken through the same
    // filters, is removed again: it would arrive 10.5 samples late and rolled off at the top, a
    // comb against the aligned input.
    const float u0 = upSampler.push (2.0f * x);
    const float u1 = upSampler.push (0.0f);
    const float a = clampValue (1.1f * u0, -4.0f, 4.0f);
    const float b = clampValue (1.1f * u1, -4.0f, 4.0f);
    downSampler.push (padeTanh (a));
    const float y = downSampler.push (padeTanh (b));
    linearDownSampler.push (1.1f * u0);
    const float straight = linearDownSampler.push (1.1f * u1);
    return aligned + smoothCurveShare * (y - straight);
}

inline float OtaFilter::processSmooth (float xs) noexcept
{
    using namespace otaDetail;

    hp = (xs - (k + g2) * s1 - s2) * d;
    const float v = g1 * hp;
    bp = v + s1;
    s1 = bp + v;
    const float w = g2 * bp;
    lp = w + s2;
    s2 = lp + w;

    // Linear integrators cannot limit themselves: bound them so high resonance cannot run away.
    const float bound = 4.0f / q + 2.0f;
    s1 = clampValue (flushTiny (s1), -bound, bound);
    s2 = clampValue (flushTiny (s2), -bound, bound);

    return selectResponse();
}

} // namespace velmor
