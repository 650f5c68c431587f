#pragma once

#include "dsp/Lanes.h"
#include "dsp/Modes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/SaturatorFir.h"

#include <cmath>

namespace velmor
{

// A two-integrator state-variable filter solved with the trapezoidal rule:
//
//   hp = (x - (k + g2) s1 - s2) d,   d = 1 / (1 + k g1 + g1 g2)
//   bp = g1 hp + s1,   s1' = bp + g1 hp
//   lp = g2 bp + s2,   s2' = lp + g2 bp
//
// with k = 1 / Q and the two integrators' gains g1 = g sqrt(30) and g2 = g / sqrt(30) around the
// prewarped g = tan (pi fc / fs). The pedal's integrators are transconductance stages; the
// Authentic model saturates both of them, the Smooth model saturates the input instead.

/** The integrators' states and the node values of the last sample. */
template <typename T>
struct OtaNodes
{
    T s1 { 0.0f }, s2 { 0.0f }, bp { 0.0f }, lp { 0.0f }, hp { 0.0f };
};

/** The cutoff and Q the filter is tuned to and the coefficients derived from them. lastCutoff is
    the cutoff of the last gain update (-1 forces the next one). */
template <typename T>
struct OtaTuning
{
    T cutoff { 1000.0f }, q { 0.707f }, g { 0.0f }, g1 { 0.0f }, g2 { 0.0f }, k { 1.0f }, d { 1.0f }, lastCutoff { -1.0f };
};

namespace ota
{
    /** sqrt (30) in single precision: the ratio between the two integrator gains. */
    constexpr float gainRatio = 5.47722578f;
    constexpr float outputLimit = 1.6083498f; // the saturating integrator's output limit at unity slope
    constexpr float drive = 0.6217553f; // 1 / outputLimit
    constexpr float stateFloor = 1.0e-15f;

    /** The stage's transfer curve: tanh (drive v), its argument held within [-4, 4] where the
        rational tanh is accurate. The limit nearly never applies, so it is tested first. */
    template <typename T>
    inline T curve (T v) noexcept
    {
        T u = T (drive) * v;
        const auto outside = (u < T (-4.0f)) | (u > T (4.0f));
        if (anyLane (outside))
            u = clampLanes (u, T (-4.0f), T (4.0f));
        return padeTanh (u);
    }

    /** A state this small is zero: keeps the integrators out of denormals when the input stops. */
    template <typename T>
    inline T flushTiny (T v) noexcept
    {
        const auto tiny = absolute (v) < T (stateFloor);
        return anyLane (tiny) ? select (tiny, T (0.0f), v) : v;
    }

    /** The Authentic model's rational prewarping, w (945 - 105 w^2 + w^4) / (945 - 420 w^2 + 15 w^4):
        tan (w) to within 0.1 % up to 0.4 fs, without the library call. */
    template <typename T>
    inline T rationalTan (T w) noexcept
    {
        const T w2 = w * w;
        const T w4 = w2 * w2;
        return w * (T (945.0f) - T (105.0f) * w2 + w4) / (T (945.0f) - T (420.0f) * w2 + T (15.0f) * w4);
    }

    /** The node a response reads. */
    template <typename T>
    inline T response (const OtaNodes<T>& n, Response type) noexcept
    {
        switch (type)
        {
            case Response::bandpass: return n.bp;
            case Response::highpass: return n.hp;
            case Response::notch: return n.lp + n.hp;
            case Response::peak: return n.lp - n.hp;
            case Response::lowpass:
            default: return n.lp;
        }
    }

    /** One sample of the Authentic model: both integrators saturate, so the high-pass node is
        implicit. Newton's method solves f (h) = k b + (h - x) + (g2 L c + s2) = 0 with
        a = tanh' (h), b = g1 L a + s1, c = tanh' (b) (L the output limit), at most four residual
        checks; a step after the fourth check is never checked itself. A lane whose residual will not
        settle falls back to the linear estimate rather than diverge; a lane that has settled keeps
        its value while the other goes on. */
    template <typename T>
    inline void authenticStep (OtaNodes<T>& n, T x, const OtaTuning<T>& t) noexcept
    {
        const T h0 = (x - (t.k + t.g2) * n.s1 - n.s2) * t.d;
        const T g1Limit = t.g1 * T (outputLimit);
        const T g2Limit = t.g2 * T (outputLimit);
        T h = h0;
        T a { 0.0f };
        auto converged = noLanes<T>();

        for (int i = 0; i < 4; ++i)
        {
            a = curve (h);
            const T b = g1Limit * a + n.s1;
            const T c = curve (b);
            const T f = t.k * b + (h - x) + (g2Limit * c + n.s2);

            converged = converged | (absolute (f) < T (1.0e-6f));
            if (allLanes (converged))
                break;

            const T next = h - f / (((T (1.0f) - c * c) * t.g2 + t.k) * ((T (1.0f) - a * a) * t.g1) + T (1.0f));
            h = anyLane (converged) ? select (converged, h, next) : next;
        }

        // Once every lane has settled, a is the curve at each lane's h (a settled lane's h has not
        // moved since), so the first integrator's output needs no second evaluation.
        T th;
        if (allLanes (converged))
        {
            th = a * T (outputLimit);
        }
        else
        {
            h = select (converged, h, h0);
            th = curve (h) * T (outputLimit);
        }

        n.bp = t.g1 * th + n.s1;
        n.s1 = flushTiny (n.s1 + T (2.0f) * t.g1 * th);
        const T tb = curve (n.bp) * T (outputLimit);
        n.lp = t.g2 * tb + n.s2;
        n.s2 = flushTiny (n.s2 + T (2.0f) * t.g2 * tb);
        n.hp = h;
    }

    /** One sample of the Smooth model's linear filter from its saturated input xs. Linear
        integrators cannot limit themselves: they are bounded (bound = 4 / Q + 2) so that high
        resonance cannot run away. */
    template <typename T>
    inline void smoothStep (OtaNodes<T>& n, T xs, const OtaTuning<T>& t, T bound) noexcept
    {
        n.hp = (xs - (t.k + t.g2) * n.s1 - n.s2) * t.d;
        const T v = t.g1 * n.hp;
        n.bp = v + n.s1;
        n.s1 = n.bp + v;
        const T w = t.g2 * n.bp;
        n.lp = w + n.s2;
        n.s2 = n.lp + w;

        n.s1 = clampLanes (flushTiny (n.s1), -bound, bound);
        n.s2 = clampLanes (flushTiny (n.s2), -bound, bound);
    }

    /** The Smooth model's integrator bound for a Q. */
    template <typename T>
    inline T smoothBound (T q) noexcept
    {
        return T (4.0f) / q + T (2.0f);
    }

    /** The full update from cutoff and Q, in double precision; a resonance change takes it. */
    OtaTuning<float> retuned (OtaTuning<float> t, double sampleRate, OtaModel model) noexcept;

    /** Takes a new resonance r in every lane where it moved by more than 0.05. */
    template <typename T>
    inline void updateResonance (OtaTuning<T>& t, T r, double sampleRate, OtaModel model) noexcept
    {
        const auto step = absolute (r - t.q) > T (0.05f);
        if (! anyLane (step))
            return;

        if constexpr (std::is_same_v<T, float>)
        {
            t.q = r;
            t = retuned (t, sampleRate, model);
        }
        else
        {
            OtaTuning<float> channels[2];
            for (int j = 0; j < 2; ++j)
            {
                channels[j] = channelOf (t, j);
                if (laneIsSet (step, j))
                {
                    channels[j].q = laneOf (r, j);
                    channels[j] = retuned (channels[j], sampleRate, model);
                }
            }
            t = stereoOf (channels[0], channels[1]);
        }
    }

    /** Takes a new cutoff in every lane where it moved by more than 1 Hz: held within
        [20, ceiling] (0.4 fs), prewarped in single precision as (fc pi) / fs. */
    template <typename T>
    inline void updateCutoff (OtaTuning<T>& t, T hz, T ceiling, T rate, OtaModel model) noexcept
    {
        const T fc = clampLanes (hz, T (20.0f), ceiling);
        const auto moved = absolute (fc - t.lastCutoff) > T (1.0f);
        if (! anyLane (moved))
            return;

        const T w = fc * T (3.14159274f) / rate;
        T g = model == OtaModel::smooth ? perLane (w, [] (float x) noexcept
                                                   { return std::tan (x); })
                                        : rationalTan (w);
        g = clampLanes (g, T (1.0e-4f), T (4.0f));
        const T g1 = g * T (gainRatio);
        const T g2 = g / T (gainRatio);
        const T d = T (1.0f) / (T (1.0f) + t.k * g1 + g1 * g2);

        t.cutoff = select (moved, fc, t.cutoff);
        t.g = select (moved, g, t.g);
        t.g1 = select (moved, g1, t.g1);
        t.g2 = select (moved, g2, t.g2);
        t.lastCutoff = select (moved, fc, t.lastCutoff);
        t.d = select (moved, d, t.d);
    }
}

/** One channel's filter: its tuning and nodes, the selected response and model, and the Smooth
    model's input stage (a two-times oversampled saturator). */
struct OtaFilter : OtaTuning<float>, OtaNodes<float>
{
    /** Core samples by which the Smooth model's saturated path lags its input: each FIR delays
        by 11 samples of twice the rate, and the second push of each sample is the one read. */
    static constexpr double smoothStageDelay = 10.5;

    /** The share of the curve's deviation from straight in the Smooth model's input: the 0.3 x
        1.8181818 blend share over the blend's small-signal gain (0.7 + 0.54545 x 1.05571), so
        that the stage passes small signals at unity, as the Authentic model does. */
    static constexpr float smoothCurveShare = 0.4275253f;

    double sampleRate = 44100.0;
    Response response = Response::lowpass;
    OtaModel model = OtaModel::authentic;
    SaturatorFir upSampler;
    SaturatorFir downSampler;
    SaturatorFir linearDownSampler; // the down-sampler's twin fed without the curve

    OtaTuning<float>& tuning() noexcept { return *this; }
    const OtaTuning<float>& tuning() const noexcept { return *this; }
    OtaNodes<float>& nodes() noexcept { return *this; }

    /** Full coefficient update from cutoff and Q. */
    void recompute() noexcept { tuning() = ota::retuned (tuning(), sampleRate, model); }

    /** Clears the integrators, the saturator histories and the gain cache. */
    void reset() noexcept;

    /** Takes a new resonance only when it moved by more than 0.05. */
    void updateResonance (float resonance) noexcept { ota::updateResonance (tuning(), resonance, sampleRate, model); }

    /** Takes a new cutoff (prewarped gain) only when it moved by more than 1 Hz. */
    void updateCutoff (float hz) noexcept
    {
        ota::updateCutoff (tuning(), hz, static_cast<float> (0.4 * sampleRate), static_cast<float> (sampleRate), model);
    }

    /** Switches the saturation model; the gain is recomputed with its own prewarping on the next sample. */
    void setModel (OtaModel newModel) noexcept
    {
        model = newModel;
        lastCutoff = -1.0f;
    }

    /** Forgets the coefficients' history: the next sample tunes to its cutoff and resonance
        afresh, whatever they were tuned to before. */
    void forgetTuning() noexcept
    {
        cutoff = lastCutoff = q = -1.0f;
    }

    /** One sample; aligned is x as many core samples late as the Smooth model's saturated path
        (the Authentic model ignores it). */
    float process (float x, float aligned) noexcept
    {
        if (model == OtaModel::smooth)
            ota::smoothStep (nodes(), smoothInput (x, aligned), tuning(), ota::smoothBound (q));
        else
            ota::authenticStep (nodes(), x, tuning());

        return ota::response<float> (*this, response);
    }

    /** One sample with no alignment delay. */
    float process (float x) noexcept { return process (x, x); }

    /** The Smooth model's input stage for one sample (see SmoothInputStage). */
    float smoothInput (float x, float aligned) noexcept;

    void copyRunningState (const OtaFilter& other) noexcept;
};

} // namespace velmor
