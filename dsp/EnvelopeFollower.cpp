/*
 * Derives the follower's one-pole attack and release coefficients from times in milliseconds at
 * the rate set by prepare. Setters called before prepare use the default 44100 Hz.
 */
#include "dsp/EnvelopeFollower.h"

#include "dsp/NumericHelpers.h"

#include <cmath>

namespace velmor
{

namespace
{
    inline float followerCoefficient (float ms, float rate) noexcept
    {
        // For 1.5 ms at 44100 Hz, the time constant is 66.15 samples and the coefficient is about
        // 0.985.
        return std::exp (-1.0f / (ms * rate * 0.001f));
    }
}

void EnvelopeFollower::prepare (double voiceRate) noexcept
{
    // Below 8 kHz the time constants would get coarse; the follower never runs slower.
    const float rate = static_cast<float> (voiceRate);
    attackMs = attackMs > 0.1f ? attackMs : 0.1f;
    // Rates below 8 kHz are computed as 8 kHz.
    followerRate = rate > 8000.0f ? rate : 8000.0f;
    attackCoefficient = followerCoefficient (attackMs, followerRate);
    releaseMs = releaseMs > 0.1f ? releaseMs : 0.1f;
    releaseCoefficient = followerCoefficient (releaseMs, followerRate);
    level = 0.0f;
}

void EnvelopeFollower::setSensitivity (float gain) noexcept
{
    sensitivity = clampValue (gain, 1.0f, 12.0f);
}

void EnvelopeFollower::setAttack (float ms) noexcept
{
    attackMs = clampValue (ms, 0.5f, 50.0f);
    attackMs = attackMs > 0.1f ? attackMs : 0.1f;
    attackCoefficient = followerCoefficient (attackMs, followerRate);
}

void EnvelopeFollower::setRelease (float ms) noexcept
{
    // After the 5 to 500 ms clamp, the 0.1 ms floor never applies.
    const float clamped = clampValue (ms, 5.0f, 500.0f);
    releaseMs = clamped > 0.1f ? clamped : 0.1f;
    releaseCoefficient = followerCoefficient (releaseMs, followerRate);
}

float EnvelopeFollower::getMeterLevel() const noexcept
{
    // The meter uses the same square-root curve that step returns.
    return fastSqrt (clampValue (level, 0.0f, 1.0f));
}

} // namespace velmor
