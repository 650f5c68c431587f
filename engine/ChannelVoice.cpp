#include "engine/ChannelVoice.h"

#include "engine/NumericHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmor
{

float fastExp2 (float e) noexcept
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

float modulatedCutoff (float centreHz, float exponent, double sampleRate) noexcept
{
    const float upper = static_cast<float> (0.4 * sampleRate < 5000.0 ? 0.4 * sampleRate : 5000.0);
    return clampValue (fastExp2 (exponent) * centreHz, 20.0f, upper);
}

float cutoffScaledResonance (float resonance, float cutoffHz) noexcept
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

ChannelVoice::ChannelVoice() noexcept
{
    const auto address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    seedNoise (address ^ 12345u);
}

void ChannelVoice::prepare (double rate) noexcept
{
    sampleRate = rate;
    filter.sampleRate = rate;
    filter.recompute();
    filter.reset();
    sampleHold.prepare (rate);
    envelope.prepare (rate);

    centre.prepare (rate);
    resonance.prepare (rate);
    depth.prepare (rate);
    centre.setCurrentAndTarget (500.0f);
    resonance.setCurrentAndTarget (1.0f);
    depth.setCurrentAndTarget (2.0f);

    reset();
}

void ChannelVoice::reset() noexcept
{
    filter.reset();
    sampleHold.reset();
    envelope.reset();
    centre.snapToTarget();
    resonance.snapToTarget();
    depth.snapToTarget();
}

float ChannelVoice::process (float x, float modulation, bool trigger) noexcept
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

    const float y = filter.process (x);

    // Envelope mode sits 3 dB lower, as the pedal does in that mode.
    return mode == envelopeMode ? y * 0.707f : y;
}

void ChannelVoice::copyRunningState (const ChannelVoice& other) noexcept
{
    filter.copyRunningState (other.filter);
    sampleHold.copyRunningState (other.sampleHold);
    envelope.level = other.envelope.level;
    centre.current = other.centre.current;
    resonance.current = other.resonance.current;
    depth.current = other.depth.current;
    lastCutoff = other.lastCutoff;
}

} // namespace velmor
