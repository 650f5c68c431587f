#pragma once

#include "dsp/EnvelopeFollower.h"
#include "dsp/Lanes.h"
#include "dsp/Modes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/OtaFilter.h"
#include "dsp/ParamSmoother.h"
#include "dsp/SampleAndHold.h"

#include <cstdint>

namespace velmor
{

/** The highest cutoff the modulation may reach: 0.4 fs, and never above 5 kHz. */
inline float upperCutoffFor (double sampleRate) noexcept
{
    return static_cast<float> (0.4 * sampleRate < 5000.0 ? 0.4 * sampleRate : 5000.0);
}

/** The cutoff for a modulation exponent (in octaves) around the centre, within [20, upper] Hz. */
template <typename T>
inline T modulatedCutoff (T centreHz, T exponent, T upper) noexcept
{
    return clampLanes (fastExp2 (exponent) * centreHz, T (20.0f), upper);
}

/** The resonance actually used at a cutoff, within [0.5, 10]: it fades above 1 kHz, to 0.6 of
    itself from 4 kHz, as the transconductance stages run out of bandwidth. */
template <typename T>
inline T cutoffScaledResonance (T resonance, T cutoffHz) noexcept
{
    const auto above = cutoffHz > T (1000.0f);

    if (anyLane (above))
    {
        const T top = resonance * T (0.6f);
        const T fade = T (1.0f) - (cutoffHz - T (1000.0f)) / T (3000.0f) * T (0.4f);
        resonance = select (above, select (cutoffHz >= T (4000.0f), top, resonance * fade), resonance);
    }

    return clampLanes (resonance, T (0.5f), T (10.0f));
}

/** What one step of a voice's cutoff modulation reads and writes, per lane: the three glides,
    the modulated cutoff and the filter's tuning, with the rate's limits. */
template <typename T>
struct VoiceSweep
{
    T centre, centreTarget, centreCoefficient;
    T resonance, resonanceTarget, resonanceCoefficient;
    T depth, depthTarget, depthCoefficient;
    T cutoff;
    OtaTuning<T> filter;
    T upperCutoff, filterCeiling, rate;
};

/** One sample of cutoff modulation: the glides step, the modulation value (in units of "depth"
    octaves) sets the cutoff around the centre, and the filter takes the resulting resonance and
    cutoff past their thresholds. */
template <typename T>
inline void sweepStep (VoiceSweep<T>& s, T modulation, double sampleRate, OtaModel model) noexcept
{
    const T centre = glideStep (s.centre, s.centreTarget, s.centreCoefficient);
    const T resonance = glideStep (s.resonance, s.resonanceTarget, s.resonanceCoefficient);
    const T depth = glideStep (s.depth, s.depthTarget, s.depthCoefficient);

    const T exponent = clampLanes (modulation * depth, T (-10.0f), T (10.0f));
    const T fc = modulatedCutoff (centre, exponent, s.upperCutoff);
    s.cutoff = fc;

    ota::updateResonance (s.filter, cutoffScaledResonance (resonance, fc), sampleRate, model);
    ota::updateCutoff (s.filter, fc, s.filterCeiling, s.rate, model);
}

/** count (1 to 4) consecutive sweepSteps of one voice with the modulation values m[0 .. count):
    s ends as the steps leave it, and tunings[i] is the filter's tuning after step i. For four
    steps while the glides rest and no step takes a new resonance (nearly always), the steps'
    arithmetic runs across the samples as four lanes, and only the cutoff's 1 Hz decisions, which
    each depend on the one before, run in turn; otherwise the steps run one by one. Both give the
    same bits. */
inline void sweepSteps (VoiceSweep<float>& s, const float* m, int count, double sampleRate, OtaModel model,
                        OtaTuning<float>* tunings) noexcept
{
    // A glide rests when its step leaves it where it is, down to the bits: on its target, or a
    // step too small to move it.
    const auto resting = [] (float current, float target, float coefficient) noexcept
    {
        float next = current;
        return sameBits (glideStep (next, target, coefficient), current);
    };

    const auto oneByOne = [&]() noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            sweepStep (s, m[i], sampleRate, model);
            tunings[i] = s.filter;
        }
    };

    if (count != 4 || ! resting (s.centre, s.centreTarget, s.centreCoefficient)
        || ! resting (s.resonance, s.resonanceTarget, s.resonanceCoefficient) || ! resting (s.depth, s.depthTarget, s.depthCoefficient))
        return oneByOne();

    const SimdFloat exponent = clampLanes (SimdFloat::loadUnaligned (m) * SimdFloat (s.depth), SimdFloat (-10.0f), SimdFloat (10.0f));
    const SimdFloat fc = modulatedCutoff (SimdFloat (s.centre), exponent, SimdFloat (s.upperCutoff));
    const SimdFloat r = cutoffScaledResonance (SimdFloat (s.resonance), fc);

    // The resonance only changes with a step past 0.05, so until one, every step compares with q.
    auto& t = s.filter;
    const int stepping = laneBits (absolute (r - SimdFloat (t.q)) > SimdFloat (0.05f));
    if (stepping != 0)
        return oneByOne();

    alignas (16) float cutoffs[4];
    clampLanes (fc, SimdFloat (20.0f), SimdFloat (s.filterCeiling)).store (cutoffs);

    // Which steps move the cutoff by more than 1 Hz from the last one taken.
    int moved = 0;
    for (int i = 0, last = -1; i < 4; ++i)
    {
        const float from = last < 0 ? t.lastCutoff : cutoffs[last];
        if (absolute (cutoffs[i] - from) > 1.0f)
        {
            moved |= 1 << i;
            last = i;
        }
    }

    alignas (16) float g[4], g1[4], g2[4], d[4];
    if (moved != 0)
    {
        const SimdFloat w = SimdFloat::load (cutoffs) * SimdFloat (3.14159274f) / SimdFloat (s.rate);
        SimdFloat gain;
        if (model == OtaModel::smooth)
        {
            alignas (16) float prewarped[4];
            w.store (prewarped);
            for (int i = 0; i < 4; ++i)
                prewarped[i] = (moved >> i) & 1 ? std::tan (prewarped[i]) : 1.0f;
            gain = SimdFloat::load (prewarped);
        }
        else
        {
            gain = ota::rationalTan (w);
        }

        gain = clampLanes (gain, SimdFloat (1.0e-4f), SimdFloat (4.0f));
        const SimdFloat gain1 = gain * SimdFloat (ota::gainRatio);
        const SimdFloat gain2 = gain / SimdFloat (ota::gainRatio);
        gain.store (g);
        gain1.store (g1);
        gain2.store (g2);
        (SimdFloat (1.0f) / (SimdFloat (1.0f) + SimdFloat (t.k) * gain1 + gain1 * gain2)).store (d);
    }

    for (int i = 0; i < 4; ++i)
    {
        if ((moved >> i) & 1)
        {
            t.cutoff = cutoffs[i];
            t.g = g[i];
            t.g1 = g1[i];
            t.g2 = g2[i];
            t.lastCutoff = cutoffs[i];
            t.d = d[i];
        }
        tunings[i] = t;
    }

    s.cutoff = laneOf (fc, 3);
}

/** One channel's filter with its modulation state: cutoff mapping, smoothers, S&H and envelope. */
struct ChannelVoice
{
    double sampleRate = 44100.0;
    OtaFilter filter;
    SampleAndHold sampleHold;
    EnvelopeFollower envelope;
    Mode mode = Mode::filter;
    ParamSmoother centre;
    ParamSmoother resonance;
    ParamSmoother depth;
    float lastCutoff = 500.0f;

    /** Seeds the voice's noise source from its own address, so every voice draws its own sequence. */
    ChannelVoice() noexcept;

    void prepare (double rate) noexcept;
    void reset() noexcept;

    void setMode (Mode newMode) noexcept { mode = newMode; }
    void setResponse (Response type) noexcept { filter.response = type; }
    OtaModel getModel() const noexcept { return filter.model; }
    void setModel (OtaModel newModel) noexcept { filter.setModel (newModel); }
    void setCentreTarget (float hz) noexcept { centre.target = hz; }
    void setResonanceTarget (float q) noexcept { resonance.target = q; }
    void setDepthTarget (float octaves) noexcept { depth.target = octaves; }
    void setSensitivity (float gain) noexcept { envelope.setSensitivity (gain); }
    void setAttack (float ms) noexcept { envelope.setAttack (ms); }
    void setRelease (float ms) noexcept { envelope.setRelease (ms); }
    void seedNoise (std::uint32_t seed) noexcept { sampleHold.noise.seed (seed); }

    /** One sample through the modulated filter; aligned is x delayed to line up with the Smooth
        model's saturated path (see OtaFilter::process). */
    float process (float x, float aligned, float modulation, bool trigger) noexcept
    {
        modulate (x, modulation, trigger);
        return output (filter.process (x, aligned));
    }

    /** One sample with no alignment delay. */
    float process (float x, float modulation, bool trigger) noexcept { return process (x, x, modulation, trigger); }

    /** The modulation value for input x in the voice's mode: the oscillator's in Filter mode, the
        held random value in Sample/Hold, the input's envelope in Envelope mode. */
    float modulationValue (float x, float oscillator, bool trigger) noexcept
    {
        if (mode == Mode::sampleHold)
            return sampleHold.step (trigger);
        if (mode == Mode::envelope)
            return envelope.step (x);
        return oscillator;
    }

    /** The first half of process(): advances the modulation and sets the filter for input x. */
    void modulate (float x, float oscillator, bool trigger) noexcept
    {
        const float m = modulationValue (x, oscillator, trigger);
        auto s = sweep();
        sweepStep (s, m, filter.sampleRate, filter.model);
        takeSweep (s);
    }

    /** The second half: the voice's output for the filter's output y. Envelope mode sits 3 dB
        lower, as the pedal does in that mode. */
    template <typename T>
    T output (T y) const noexcept { return mode == Mode::envelope ? y * T (0.707f) : y; }

    /** The modulation state, for running several steps (or both voices) at once. */
    VoiceSweep<float> sweep() const noexcept;

    /** Takes back what the steps changed: the glides' positions, the cutoff and the filter's tuning. */
    void takeSweep (const VoiceSweep<float>& s) noexcept;

    /** Continues another voice's sound: filter state, held values, level, smoother positions. */
    void copyRunningState (const ChannelVoice& other, bool withFilter = true) noexcept;

    /** True when a Filter-mode modulation step computes exactly what it computes for the other
        voice: everything it reads is the same, bit for bit. */
    bool sharesFilterModulationWith (const ChannelVoice& other) const noexcept;

    float getResonanceTarget() const noexcept { return resonance.target; }
    float getLastCutoff() const noexcept { return lastCutoff; }
    float getEnvelopeLevel() const noexcept { return envelope.level; }
};

} // namespace velmor
