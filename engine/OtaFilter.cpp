#include "engine/OtaFilter.h"

#include "engine/NumericHelpers.h"

#include <cmath>

namespace velmor
{

namespace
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

float rationalTan (float w) noexcept
{
    const float w2 = w * w;
    const float w4 = w2 * w2;
    return w * (945.0f - 105.0f * w2 + w4) / (945.0f - 420.0f * w2 + 15.0f * w4);
}

void OtaFilter::setGain (float newG) noexcept
{
    g = clampValue (newG, 1.0e-4f, 4.0f);
    g1 = g * gainRatio;
    g2 = g / gainRatio;
}

void OtaFilter::recompute() noexcept
{
    const double fc = clampValue (static_cast<double> (cutoff), 20.0, 0.4 * sampleRate);
    const double w = fc * 3.141592653589793 / sampleRate;

    if (model == smooth)
        setGain (static_cast<float> (std::tan (w)));
    else
        setGain (rationalTan (static_cast<float> (w)));

    lastCutoff = cutoff;
    k = 1.0f / (q > 0.5f ? q : 0.5f);
    d = 1.0f / (1.0f + k * g1 + g1 * g2);
}

void OtaFilter::reset() noexcept
{
    s1 = s2 = 0.0f;
    lp = bp = hp = 0.0f;
    upSampler.reset();
    downSampler.reset();
    lastCutoff = -1.0f;
}

void OtaFilter::updateResonance (float resonance) noexcept
{
    if (std::abs (resonance - q) > 0.05f)
    {
        q = resonance;
        recompute();
    }
}

void OtaFilter::updateCutoff (float hz) noexcept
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

void OtaFilter::setModel (int newModel) noexcept
{
    model = newModel;
    lastCutoff = -1.0f;
}

float OtaFilter::process (float x) noexcept
{
    return model == smooth ? processSmooth (x) : processAuthentic (x);
}

float OtaFilter::selectResponse() const noexcept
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

float OtaFilter::processAuthentic (float x) noexcept
{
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

float OtaFilter::processSmooth (float x) noexcept
{
    // Two-times oversampled soft saturation of the input, then a linear filter.
    const float u0 = upSampler.push (2.0f * x);
    const float u1 = upSampler.push (0.0f);
    const float a = clampValue (1.1f * u0, -4.0f, 4.0f);
    const float b = clampValue (1.1f * u1, -4.0f, 4.0f);
    downSampler.push (padeTanh (a));
    const float y = downSampler.push (padeTanh (b));
    const float xs = x + 0.3f * (1.8181818f * y - x);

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

void OtaFilter::copyRunningState (const OtaFilter& other) noexcept
{
    s1 = other.s1;
    s2 = other.s2;
    lp = other.lp;
    bp = other.bp;
    hp = other.hp;
    upSampler.copyRunningState (other.upSampler);
    downSampler.copyRunningState (other.downSampler);
}

} // namespace velmor
