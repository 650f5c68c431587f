#pragma once

#include "dsp/NumericHelpers.h"

#include <cmath>

namespace velmor
{

/** Peak follower with soft-saturating detector: attack from "attack", release from "speed". */
struct EnvelopeFollower
{
    float followerRate = 44100.0f;
    float attackMs = 1.5f;
    float releaseMs = 90.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float level = 0.0f;
    float sensitivity = 6.0f;

    void prepare (double voiceRate) noexcept;
    void reset() noexcept { level = 0.0f; }

    void setSensitivity (float gain) noexcept;
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    /** One input sample; returns the modulation value sqrt (level), 0..1. */
    inline float step (float x) noexcept;

    /** The level as the meter shows it, 0..1. */
    float getMeterLevel() const noexcept;
};

inline float EnvelopeFollower::step (float x) noexcept
{
    const float v = padeTanh (clampValue (std::abs (x) * sensitivity, -4.0f, 4.0f));
    const float c = v > level ? attackCoefficient : releaseCoefficient;
    level = (1.0f - c) * v + c * level;
    return fastSqrt (clampValue (level, 0.0f, 1.0f));
}

} // namespace velmor
