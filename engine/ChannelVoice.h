#pragma once

#include "engine/EnvelopeFollower.h"
#include "engine/OtaFilter.h"
#include "engine/ParamSmoother.h"
#include "engine/SampleAndHold.h"

#include "engine/NumericHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmor
{

/** One channel's filter with its modulation state: cutoff mapping, smoothers, S&H and envelope. */
struct ChannelVoice
{
    enum Mode { filterMode = 0, sampleHoldMode = 1, envelopeMode = 2 };

    double sampleRate = 44100.0;
    OtaFilter filter;
    SampleAndHold sampleHold;
    EnvelopeFollower envelope;
    int mode = filterMode;
    ParamSmoother centre;
    ParamSmoother resonance;
    ParamSmoother depth;
    float lastCutoff = 500.0f;

    /** Seeds the voice's noise source from its own address, so every voice draws its own sequence. */
    ChannelVoice() noexcept;

    void prepare (double rate) noexcept;
    void reset() noexcept;

    void setMode (int newMode) noexcept { mode = newMode; }
    void setFilterType (int type) noexcept { filter.response = type; }
    int getModel() const noexcept { return filter.model; }
    void setModel (int newModel) noexcept { filter.setModel (newModel); }
    void setCentreTarget (float hz) noexcept { centre.target = hz; }
    void setResonanceTarget (float q) noexcept { resonance.target = q; }
    void setDepthTarget (float octaves) noexcept { depth.target = octaves; }
    void setSensitivity (float gain) noexcept { envelope.setSensitivity (gain); }
    void setAttack (float ms) noexcept { envelope.setAttack (ms); }
    void setRelease (float ms) noexcept { envelope.setRelease (ms); }
    void seedNoise (std::uint32_t seed) noexcept { sampleHold.noise.seed (seed); }

    /** One sample through the modulated filter; aligned is x delayed to line up with the Smooth
        model's saturated path (see OtaFilter::process). */
    inline float process (float x, float aligned, float modulation, bool trigger) noexcept;

    /** One sample with no alignment delay. */
    float process (float x, float modulation, bool trigger) noexcept { return process (x, x, modulation, trigger); }

    /** The first half of process(): advances the modulation and sets the filter for input x. */
    inline void modulate (float x, float modulation, bool trigger) noexcept;

    /** The second half: the voice's output for the filter's output y. */
    inline float output (float y) const noexcept;

    /** Continues another voice's sound: filter state, held values, level, smoother positions. */
    void copyRunningState (const ChannelVoice& other, bool withFilter = true) noexcept;

    /** True when modulate() in Filter mode computes exactly what it computes for the other voice:
        everything it reads is the same, bit for bit. */
    bool sharesFilterModulationWith (const ChannelVoice& other) const noexcept;

    /** Takes what modulate() writes from a voice that shared this one's modulation. */
    void copyModulationState (const ChannelVoice& other) noexcept;

    float getResonanceTarget() const noexcept { return resonance.target; }
    float getLastCutoff() const noexcept { return lastCutoff; }
    float getEnvelopeLevel() const noexcept { return envelope.level; }
};

/** 2^e from a cubic on the fraction and an exact power-of-two scaling. */
inline float fastExp2 (float e) noexcept
{
    const float i = std::floor (e);
    const float f = e - i;
    const float q = ((0.055504f * f + 0.240226f) * f + 0.693147f) * f + 1.0f;

    // q lies in [1, 2), so for a normal power of two the product is exact and equals ldexp without
    // the library call; only the rare exponents outside that range (or a NaN) take the slow path.
    if (i >= -126.0f && i <= 127.0f)
    {
        const auto bits = static_cast<std::uint32_t> (static_cast<int> (i) + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return q * scale;
    }

    return std::ldexp (q, static_cast<int> (i));
}

/** The cutoff for a modulation exponent around the centre, within [20, min (0.4 fs, 5000)] Hz. */
inline float modulatedCutoff (float centreHz, float exponent, double sampleRate) noexcept
{
    const float upper = static_cast<float> (0.4 * sampleRate < 5000.0 ? 0.4 * sampleRate : 5000.0);
    return clampValue (fastExp2 (exponent) * centreHz, 20.0f, upper);
}

/** The resonance actually used at a cutoff: reduced above 1 kHz, within [0.5, 10]. */
inline float cutoffScaledResonance (float resonance, float cutoffHz) noexcept
{
    // Resonance fades above 1 kHz, as the transconductance stages run out of bandwidth.
    if (cutoffHz > 1000.0f)
    {
        if (cutoffHz >= 4000.0f)
            resonance = resonance * 0.6f;
        else
            resonance = resonance * (1.0f - (cutoffHz - 1000.0f) / 3000.0f * 0.4f);
    }

    return clampValue (resonance, 0.5f, 10.0f);
}

// The per-sample kernel lives here so the core's loop can inline it.
inline void ChannelVoice::modulate (float x, float modulation, bool trigger) noexcept
{
    const float c = centre.step();
    float r = resonance.step();
    const float dp = depth.step();

    float m = modulation;
    if (mode == sampleHoldMode)
        m = sampleHold.step (trigger);
    else if (mode == envelopeMode)
        m = envelope.step (x);

    const float e = clampValue (m * dp, -10.0f, 10.0f);
    const float fc = modulatedCutoff (c, e, sampleRate);
    lastCutoff = fc;

    r = cutoffScaledResonance (r, fc);
    filter.updateResonance (r);
    filter.updateCutoff (fc);
}

inline float ChannelVoice::output (float y) const noexcept
{
    // Envelope mode sits 3 dB lower, as the pedal does in that mode.
    return mode == envelopeMode ? y * 0.707f : y;
}

inline float ChannelVoice::process (float x, float aligned, float modulation, bool trigger) noexcept
{
    modulate (x, modulation, trigger);
    return output (filter.process (x, aligned));
}

} // namespace velmor
