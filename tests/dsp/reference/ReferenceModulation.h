/*
 * Produces the per-sample modulation signals: an oscillator with a gliding rate, a smoothed output
 * and an upward-crossing trigger; a tempo-to-rate mapping; noise in pairs of normal deviates; a
 * sample-and-hold that filters that noise on each trigger and then slews it; and an envelope
 * follower on the input level. prepare sets each source up for a sample rate, and after that it is
 * advanced by one call per sample. The random sources share the xorshift32 and uniformOf helpers,
 * so their values depend on the exact sequence of calls.
 */
#pragma once

// Reference transcription of the modulation sources: oscillator, tempo mapping,
// Gaussian noise, sample-and-hold and envelope follower.

#include "ReferenceNumeric.h"

#include <optional>

namespace velmor::reference
{
struct Lfo
{
    double fs = 44100.0;
    double period = 1.0 / 44100.0;
    float phase = 0.0f;
    float targetRate = 1.0f;
    float rate = 1.0f;
    float rateTime = 0.5f;
    float rateCoefficient = 0.0f;
    int waveform = 0;
    float output = 0.0f;
    float previousOutput = 0.0f;
    bool trigger = false;
    float smoothedOutput = 0.0f;
    float outputCoefficient = 1.0f;
    float randomValue = 0.0f;
    std::uint32_t randomState = 1u;

    // Both coefficients are formed and clamped in double, then rounded once to float.
    void prepare (double sampleRate)
    {
        fs = sampleRate;
        period = 1.0 / fs;
        // At 44100 Hz with the default 0.5 s, period / rateTime is about 4.5e-5, so 1 - exp is
        // about 4.5e-5 and the clamp lifts it to 1e-4.
        if (rateTime <= 0.01f)
            rateCoefficient = 1.0f;
        else
            rateCoefficient = static_cast<float> (clampD (1.0 - std::exp (-period / rateTime), 1e-4, 1.0));
        outputCoefficient = static_cast<float> (clampD (1.0 - std::exp (-period / 0.0035), 1e-4, 1.0));
        phase = 0.0f;
        output = previousOutput = smoothedOutput = 0.0f;
        rate = targetRate;
        trigger = false;
    }

    void reset()
    {
        phase = 0.0f;
        rate = targetRate;
        output = previousOutput = smoothedOutput = 0.0f;
        trigger = false;
    }

    void step()
    {
        previousOutput = output;

        // A non-finite rate would stay non-finite through the glide, so it snaps back to the
        // target before the one-pole step.
        if (! std::isfinite (rate))
            rate = targetRate;
        rate = rate + (targetRate - rate) * rateCoefficient;

        phase = phase + static_cast<float> (period) * rate;
        if (! std::isfinite (phase))
            phase = 0.0f;

        const bool wrapped = std::floor (phase) >= 1.0f;
        if (wrapped)
            phase = phase - std::floor (phase);

        // 0 and any unknown value give a triangle, from +1 at phase 0 down to -1 at 0.5; 1 is a
        // sine, 2 a square that is low in the first half, 3 a rising ramp, and 4 a random level
        // held for a whole cycle.
        switch (waveform)
        {
            case 1: output = static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * static_cast<double> (phase))); break;
            case 2: output = phase < 0.5f ? -1.0f : 1.0f; break;
            case 3: output = 2.0f * phase - 1.0f; break;
            case 4:
                if (wrapped)
                    randomValue = uniformOf (xorshift32 (randomState));
                output = randomValue;
                break;
            default: output = std::abs (phase - 0.5f) * 4.0f - 1.0f; break;
        }

        // trigger is true for one sample at each upward zero crossing of the raw output, e.g. at
        // phase 0.5 for the square and at 0.75 for the triangle; the smoothed output plays no part
        // in it.
        trigger = output >= 0.0f && previousOutput < 0.0f;

        smoothedOutput = smoothedOutput + (output - smoothedOutput) * outputCoefficient;
        if (std::abs (smoothedOutput) < 1e-30f)
            smoothedOutput = 0.0f;
    }
};

// Host tempo to oscillator rate; an absent tempo (or one that is not a finite number) keeps the speed.
inline float tempoRate (float speed, int syncIndex, int mode, std::optional<double> bpm)
{
    if (syncIndex == 0 || mode == 2 || ! bpm.has_value() || ! std::isfinite (*bpm))
        return speed;

    double beats = 0.0;
    switch (syncIndex)
    {
        case 1: beats = 16.0; break;
        case 2: beats = 8.0; break;
        case 3: beats = 4.0; break;
        case 4: beats = 2.0; break;
        case 5: beats = 1.0; break;
        case 6: beats = 0.5; break;
        case 7: beats = 0.25; break;
        default: return speed;
    }
    // 120 bpm at index 5 (one beat) gives 2 Hz, at index 1 gives 0.125 Hz and at index 7 gives 8
    // Hz; 240 bpm at index 7 would be 16 Hz and is clamped to 15.
    const float rate = static_cast<float> ((*bpm / 60.0) / beats);
    return clampF (rate, 0.05f, 15.0f);
}

// Each accepted pair of uniforms yields two values; the second one is returned by the following
// call without advancing state.
struct NoiseSource
{
    std::uint32_t state = 1u;
    float spare = 0.0f;
    bool hasSpare = false;

    float next()
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }

        bool accepted = false;
        float u = 0.0f, v = 0.0f, s = 0.0f;
        // At most eight pairs are tried; each try advances state twice, taking u from the first
        // draw and v from the second, and keeps only a pair strictly inside the unit circle and
        // off its centre.
        for (int i = 0; i < 8; ++i)
        {
            std::uint32_t x1 = state;
            xorshift32 (x1);
            u = uniformOf (x1);
            std::uint32_t x2 = x1;
            xorshift32 (x2);
            v = uniformOf (x2);
            state = x2;
            s = u * u + v * v;
            if (s > 0.0f && s < 1.0f)
            {
                accepted = true;
                break;
            }
        }

        // If all eight pairs are rejected, the call returns half the sum of four further uniforms
        // and leaves no spare.
        if (! accepted)
        {
            const float w1 = uniformOf (xorshift32 (state));
            const float w2 = uniformOf (xorshift32 (state));
            const float w3 = uniformOf (xorshift32 (state));
            const float w4 = uniformOf (xorshift32 (state));
            return (w1 + w2 + w3 + w4) * 0.5f;
        }

        std::uint32_t bits;
        std::memcpy (&bits, &s, sizeof (bits));
        const float l = static_cast<float> (bits) * 1.1920928955078125e-7f - 126.942696f;
        const float m = fastSqrt (l * 0.693147182f * -2.0f / s);
        spare = m * v;
        hasSpare = true;
        return m * u;
    }
};

struct SampleAndHold
{
    double rate = 44100.0, period = 1.0 / 44100.0;
    NoiseSource noise;
    float noiseScale = 1.0f;
    float filteredNoise = 0.0f;
    // Counts up to 1.0 s; starting at 1.0 makes the first clock after prepare take almost all of
    // the new noise sample (c is close to 1).
    double sinceClock = 1.0;
    float held = 0.0f;
    float slewed = 0.0f;
    bool decayOn = true;
    float decayRate = 0.01f;
    float decayPerSample = 0.0f;
    float slewTime = 1.0f;
    float slewCoefficient = 1.0f;

    void prepare (double fs)
    {
        rate = fs;
        period = 1.0 / fs;
        decayPerSample = static_cast<float> (clampD (decayRate * (1.0 / fs), 0.0, 0.01));
        if (slewTime <= 0.1f)
            slewCoefficient = 1.0f;
        else
            slewCoefficient = static_cast<float> (clampD (1.0 - std::exp (-(1.0 / fs) / (slewTime * 0.001)), 1e-4, 1.0));
        held = slewed = filteredNoise = 0.0f;
        sinceClock = 1.0;
    }

    // The 100 Hz one-pole's coefficient over the time since the previous clock (at most 1 s).
    float step (bool trigger)
    {
        if (sinceClock < 1.0)
            sinceClock += period;
        if (trigger)
        {
            const float n = noise.next();
            // Clocks 10 ms apart give c of about 0.998; clocks 1 ms apart give about 0.466, which
            // blends the new noise with the previous value.
            const float c = static_cast<float> (1.0 - std::exp (-628.3185307179587 * sinceClock));
            filteredNoise = filteredNoise + (n * 0.333333f * noiseScale - filteredNoise) * c + 1e-18f;
            held = clampF (filteredNoise, -1.0f, 1.0f);
            sinceClock = 0.0;
        }
        // Decay runs on every sample, clocked or not, so the held value sinks toward zero between
        // clocks.
        if (decayOn && decayPerSample > 0.0f)
            held = held * (1.0f - decayPerSample);
        slewed = slewed + (held - slewed) * slewCoefficient + 1e-18f;
        return slewed;
    }
};

struct EnvelopeFollower
{
    float followerRate = 44100.0f;
    float attack = 1.5f;
    float release = 90.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float level = 0.0f;

    // Single precision throughout: (ms * rate) * 0.001.
    static float coefficientFor (float ms, float fr) { return std::exp (-1.0f / (ms * fr * 0.001f)); }

    void prepare (double voiceRate)
    {
        // The floors keep ms * rate positive. At 44100 Hz the 1.5 ms attack spans 66.15 samples,
        // which gives exp(-1/66.15) of about 0.985; the 90 ms release gives about 0.99975.
        attack = std::max (attack, 0.1f);
        followerRate = std::max (static_cast<float> (voiceRate), 8000.0f);
        attackCoefficient = coefficientFor (attack, followerRate);
        release = std::max (release, 0.1f);
        releaseCoefficient = coefficientFor (release, followerRate);
        level = 0.0f;
    }

    void setAttack (float ms)
    {
        attack = std::max (clampF (ms, 0.5f, 50.0f), 0.1f);
        attackCoefficient = coefficientFor (attack, followerRate);
    }

    void setRelease (float ms)
    {
        release = std::max (clampF (ms, 5.0f, 500.0f), 0.1f);
        releaseCoefficient = coefficientFor (release, followerRate);
    }

    float step (float x, float sensitivity)
    {
        // padeTanh(4) is 172/171, about 1.006, so level can slightly exceed 1 and is clamped
        // before the square root.
        float v = clampF (std::abs (x) * sensitivity, -4.0f, 4.0f);
        v = padeTanh (v);
        const float c = v > level ? attackCoefficient : releaseCoefficient;
        level = (1.0f - c) * v + c * level;
        return fastSqrt (clampF (level, 0.0f, 1.0f));
    }
};
} // namespace velmor::reference
