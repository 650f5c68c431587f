#pragma once

#include "engine/EnvelopeFollower.h"
#include "engine/OtaFilter.h"
#include "engine/ParamSmoother.h"
#include "engine/SampleAndHold.h"

#include <cstdint>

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

    /** One sample through the modulated filter. */
    float process (float x, float modulation, bool trigger) noexcept;

    /** Continues another voice's sound: filter state, held values, level, smoother positions. */
    void copyRunningState (const ChannelVoice& other) noexcept;

    float getResonanceTarget() const noexcept { return resonance.target; }
    float getLastCutoff() const noexcept { return lastCutoff; }
    float getEnvelopeLevel() const noexcept { return envelope.level; }
};

/** 2^e from a cubic on the fraction and an exact power-of-two scaling. */
float fastExp2 (float e) noexcept;

/** The cutoff for a modulation exponent around the centre, within [20, min (0.4 fs, 5000)] Hz. */
float modulatedCutoff (float centreHz, float exponent, double sampleRate) noexcept;

/** The resonance actually used at a cutoff: reduced above 1 kHz, within [0.5, 10]. */
float cutoffScaledResonance (float resonance, float cutoffHz) noexcept;

} // namespace velmor
