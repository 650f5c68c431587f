#pragma once

// Reference transcription of the parameter smoother, the saturator FIR and the
// OTA state-variable filter (both saturation models, five responses).

#include "ReferenceNumeric.h"

namespace velmor::reference
{
inline constexpr float sqrt30 = 5.47722578f;
inline constexpr float piF = 3.14159265358979323846f;
inline constexpr double piD = 3.14159265358979323846;

struct ParamSmoother
{
    double rate = 44100.0;
    float timeMs = 5.0f;
    float coefficient = 1.0f;
    float current = 0.0f;
    float target = 0.0f;

    void prepare (double fs)
    {
        rate = fs;
        if (timeMs <= 0.0f || fs <= 0.0)
            coefficient = 1.0f;
        else
            coefficient = static_cast<float> (1.0 - std::exp (-2.2 / (0.005 * fs)));
    }

    float step()
    {
        if (std::abs (current - target) < 1e-8f)
            current = target;
        else
            current = current + (target - current) * coefficient;
        return current;
    }
};

struct SaturatorFir
{
    float ring[32] {};
    int pos = 0;

    void reset()
    {
        for (auto& v : ring)
            v = 0.0f;
        pos = 0;
    }

    float push (float x)
    {
        ring[pos] = x;
        auto h = [this] (int k)
        { return ring[(pos - k + 32) & 31]; };
        const float y = 0.39989f * h (11)
                        + 0.251200944f * (h (10) + h (12))
                        + 0.0721016675f * (h (8) + h (14))
                        - 0.0335874557f * (h (6) + h (16))
                        + 0.0140516348f * (h (4) + h (18))
                        - 0.00477657886f * (h (2) + h (20))
                        + 0.00100979849f * (h (0) + h (22));
        pos = (pos + 1) & 31;
        return y;
    }
};

// Rational prewarp used by the saturating model, in single precision; w^4 is (w^2)^2 and
// 15 w^4 is 15 * (w^2)^2.
inline float rationalTan (float w)
{
    const float w2 = w * w;
    const float w4 = w2 * w2;
    return w * (945.0f - 105.0f * w2 + w4) / (945.0f - 420.0f * w2 + 15.0f * w4);
}

struct OtaFilter
{
    double fs = 44100.0;
    float cutoff = 1000.0f;
    float Q = 0.707f;
    int response = 0;
    int model = 0;
    float g = 0.0f, g1 = 0.0f, g2 = 0.0f;
    float k = 1.0f;
    float d = 0.0f;
    float lastCutoff = -1.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float lp = 0.0f, bp = 0.0f, hp = 0.0f;
    SaturatorFir up, down, linearDown;

    // Test coverage counters: how often the rare branches were taken.
    long newtonFallbacks = 0;
    long stateBoundHits = 0;

    void recompute()
    {
        const double fc = clampD (static_cast<double> (cutoff), 20.0, 0.4 * fs);
        const double w = fc * piD / fs;
        float gg = (model == 1) ? static_cast<float> (std::tan (w))
                                : rationalTan (static_cast<float> (w));
        g = clampF (gg, 1e-4f, 4.0f);
        g1 = g * sqrt30;
        g2 = g / sqrt30;
        lastCutoff = cutoff;
        k = 1.0f / std::max (0.5f, Q);
        d = 1.0f / (1.0f + k * g1 + g1 * g2);
    }

    // The per-sample gain update of the voice (cache on the last cutoff).
    void updateGain (float fc)
    {
        const float fc2 = clampF (fc, 20.0f, static_cast<float> (0.4 * fs));
        if (std::abs (fc2 - lastCutoff) > 1.0f)
        {
            cutoff = fc2;
            // (fc2 * pi) / fs, all in float: pi and fs rounded to single precision first.
            const float w = fc2 * piF / static_cast<float> (fs);
            float gg = (model == 1) ? std::tan (w) : rationalTan (w);
            g = clampF (gg, 1e-4f, 4.0f);
            g1 = g * sqrt30;
            g2 = g / sqrt30;
            lastCutoff = fc2;
            d = 1.0f / (1.0f + k * g1 + g1 * g2);
        }
    }

    float select() const
    {
        switch (response)
        {
            case 1: return bp;
            case 2: return hp;
            case 3: return lp + hp;
            case 4: return lp - hp;
            default: return lp;
        }
    }

    static float A (float v) { return padeTanh (clampF (0.6217553f * v, -4.0f, 4.0f)); }
    static float T (float v) { return A (v) * 1.6083498f; }

    static float flush (float v) { return std::abs (v) < 1e-15f ? 0.0f : v; }

    float processAuthentic (float x)
    {
        // At most four residual evaluations, each followed by a Newton step when it has not
        // converged; after the fourth step the linear estimate is used without a fifth check.
        const float h0 = (x - (k + g2) * s1 - s2) * d;
        float h = h0;
        bool converged = false;
        for (int i = 0; i < 4; ++i)
        {
            const float a = A (h);
            const float b = g1 * 1.6083498f * a + s1;
            const float c = A (b);
            const float F = k * b + (h - x) + (g2 * 1.6083498f * c + s2);
            if (std::abs (F) < 1e-6f)
            {
                converged = true;
                break;
            }
            h = h - F / (((1.0f - c * c) * g2 + k) * ((1.0f - a * a) * g1) + 1.0f);
        }
        if (! converged)
        {
            h = h0;
            ++newtonFallbacks;
        }

        const float th = T (h);
        bp = g1 * th + s1;
        s1 = flush (s1 + 2.0f * g1 * th);
        const float tb = T (bp);
        lp = g2 * tb + s2;
        s2 = flush (s2 + 2.0f * g2 * tb);
        hp = h;
        return select();
    }

    // aligned: x delayed by the core's alignment. The curve's linear part, through the same two
    // filters, is taken off; 0.4275253 = 0.3 * 1.8181818 / (0.7 + 0.3 * 1.8181818 * 1.05571).
    float processSmooth (float x, float aligned)
    {
        const float u0 = up.push (2.0f * x);
        const float u1 = up.push (0.0f);
        const float a = clampF (1.1f * u0, -4.0f, 4.0f);
        const float b = clampF (1.1f * u1, -4.0f, 4.0f);
        down.push (padeTanh (a));
        const float y = down.push (padeTanh (b));
        linearDown.push (1.1f * u0);
        const float yLinear = linearDown.push (1.1f * u1);
        const float xs = aligned + 0.4275253f * (y - yLinear);

        hp = (xs - (k + g2) * s1 - s2) * d;
        const float v = g1 * hp;
        bp = v + s1;
        s1 = bp + v;
        const float w = g2 * bp;
        lp = w + s2;
        s2 = lp + w;

        s1 = flush (s1);
        s2 = flush (s2);
        const float bound = 4.0f / Q + 2.0f;
        if (std::abs (s1) > bound || std::abs (s2) > bound)
            ++stateBoundHits;
        s1 = clampF (s1, -bound, bound);
        s2 = clampF (s2, -bound, bound);
        return select();
    }

    float process (float x, float aligned) { return model == 1 ? processSmooth (x, aligned) : processAuthentic (x); }
    float process (float x) { return process (x, x); }
};
} // namespace velmor::reference
