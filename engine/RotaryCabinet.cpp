/*
 * Models a rotating speaker on one or two channels, sample by sample: a presence peak, in mode 2 a
 * delay read swept by the rotor, amplitude modulation by a rotor sine, and a two-stage low-pass
 * whose corner follows the rotor a little ahead, mixed with the dry input by a gliding amount.
 * prepare sets coefficients and lines from the rate; configure sets mode and targets; process lets
 * applyMode turn the mode into targets, then glides every value toward them. copyRunningState
 * hands this state to another cabinet.
 */
#include "engine/RotaryCabinet.h"

#include <algorithm>
#include <cmath>

namespace velmor
{

namespace
{
    // Angular frequencies as single-precision products of 2π and the corner in Hz.
    constexpr float twoPi = 6.283185307179586f;
    // Each feeds onePoleCoefficient, 1 − exp(−ω/fs): at 48 kHz, 16 Hz gives about 0.002092.
    constexpr float w16Hz = twoPi * 16.0f;
    constexpr float w333Hz = twoPi * 333.0f;
    constexpr float w1500Hz = twoPi * 1500.0f;
    constexpr float w5000Hz = twoPi * 5000.0f;
    constexpr float w20000Hz = twoPi * 20000.0f;

    constexpr float flushThreshold = 1.0e-30f;

    // Values within ±1e-30 become exactly zero, so decaying states settle at zero.
    inline float flush (float v) noexcept
    {
        return (v > -flushThreshold && v < flushThreshold) ? 0.0f : v;
    }

    inline float onePoleCoefficient (float omega, double fs) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-omega / fs));
    }

    // One-pole coefficient for a time constant: 10 ms at 48 kHz gives 1 − exp(−1/480) ≈ 0.00208.
    inline float timeConstantCoefficient (double seconds, double fs) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * fs)));
    }

    /** x minus its floor; truncation is the floor for the non-negative positions used here. */
    inline float fractionalPart (float x) noexcept
    {
        // 2.3 gives 0.3 through the cast; −0.25 takes the floor branch and gives 0.75, so results
        // stay in [0, 1).
        return x >= 0.0f ? x - static_cast<float> (static_cast<int> (x)) : x - std::floor (x);
    }

    /** One direct-form-I biquad step; state is x1, x2, y1, y2. */
    inline float presencePeak (const std::array<float, 5>& c, std::array<float, 4>& st, float x) noexcept
    {
        // c holds b0, b1, b2, a1, a2 already divided by a0; only the stored y is flushed.
        const float y = c[0] * x + c[1] * st[0] + c[2] * st[1] - c[3] * st[2] - c[4] * st[3];
        st[1] = st[0];
        st[0] = x;
        st[3] = st[2];
        st[2] = flush (y);
        return y;
    }
}

float rotorSine (float u) noexcept
{
    float a = 2.0f * u;
    if (a > 1.0f)
        a = 2.0f - a;

    float v = 4.0f * a * (1.0f - a);
    if (u > 0.5f)
        v = -v;

    return v + 0.225f * v * (std::abs (v) - 1.0f);
}

// Reads delay samples behind writePosition with four-point cubic interpolation over i − 1 to i +
// 2; at() wraps one line length only, so delay must lie in [0, size). Size 244, writePosition 3,
// delay 5.25: c = 241.75, i = 241, f = 0.75, reading 240 to 243.
float readCubic (const float* line, int size, int writePosition, float delay) noexcept
{
    float c = static_cast<float> (writePosition) - delay;
    if (c < 0.0f)
        c += static_cast<float> (size);

    const int i = static_cast<int> (c);
    const float f = c - static_cast<float> (i);

    const auto at = [line, size] (int index) noexcept
    {
        if (index < 0)
            index += size;
        else if (index >= size)
            index -= size;
        return line[index];
    };

    const float d = at (i - 1);
    const float e = at (i);
    const float g = at (i + 1);
    const float h = at (i + 2);

    return e + f * (0.5f * (g - d) + f * ((d - 2.5f * e + 2.0f * g - 0.5f * h) + f * (1.5f * (e - g) + 0.5f * (h - d))));
}

void RotaryCabinet::prepare (double hostRate)
{
    // Rates below 8000 Hz, zero included, become 8000, keeping coefficients and line sizes
    // positive.
    sampleRate = hostRate > 8000.0 ? hostRate : 8000.0;
    const double fs = sampleRate;

    phaseIncrement = static_cast<float> (6.8f / fs);
    coeff10ms = timeConstantCoefficient (0.01, fs);
    coeff16Hz = onePoleCoefficient (w16Hz, fs);
    coeff333Hz = onePoleCoefficient (w333Hz, fs);
    coeff50ms = timeConstantCoefficient (0.05, fs);

    // 5 ms plus four samples holds the deepest read, 1.44 ms, and its neighbours; at 48 kHz: 244
    // samples, base 48, depth 21.12.
    lineSize = static_cast<int> (std::ceil (0.005 * fs)) + 4;
    lineLeft.assign ((size_t) lineSize, 0.0f);
    lineRight.assign ((size_t) lineSize, 0.0f);
    writePosition = 0;
    baseDelay = static_cast<float> (0.001 * fs);
    delayDepth = static_cast<float> (0.44 * 0.001 * fs);

    reset();
    // −1 matches no mode, so the next applyMode recomputes and, for mode 1 or 2, snaps to the
    // targets.
    appliedMode = -1;
}

void RotaryCabinet::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writePosition = 0;
    rotorPhase = 0.0f;
    peakStateLeft = {};
    peakStateRight = {};
    lowPass = {};
    toneLeft = toneRight = 0.0f;
    vibrato = vibratoTarget = 0.0f;
    peak = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    modDepth = 0.0f;
    tone = 0.0f;
    open = 1.0f;
    steep = 0.0f;
    amount = amountTarget = 0.0f;
    micSpread = micSwitch = 0.0f;
    spacing = spacingTarget = 0.5f;
    angle = angleTarget = 0.0f;
}

void RotaryCabinet::configure (int newMode, bool twoMics, float rotorHz, float newSpacingTarget,
                               float newAngleTarget) noexcept
{
    mode = newMode;
    amountTarget = 1.0f;
    micSwitch = twoMics ? 1.0f : 0.0f;
    phaseIncrement = static_cast<float> (rotorHz / sampleRate);
    spacingTarget = newSpacingTarget;
    angleTarget = newAngleTarget;
}

void RotaryCabinet::applyMode() noexcept
{
    if (mode == appliedMode)
        return;

    if (mode > 0)
    {
        const bool isFull = (mode == 2);
        const double fs = sampleRate;

        modDepthTarget = isFull ? 0.65f : 0.35f;
        steepTarget = isFull ? 1.0f : 0.0f;

        // +2 dB peaking equaliser at 1.5 kHz with Q 1.5.
        const double w = w1500Hz / fs;
        const double a = std::pow (10.0, 0.05);
        const double alpha = std::sin (w) / 3.0;
        const double a0 = 1.0 + alpha / a;
        peakTarget = { static_cast<float> ((1.0 + alpha * a) / a0),
                       static_cast<float> (-2.0 * std::cos (w) / a0),
                       static_cast<float> ((1.0 - alpha * a) / a0),
                       static_cast<float> (-2.0 * std::cos (w) / a0),
                       static_cast<float> ((1.0 - alpha / a) / a0) };

        toneTarget = onePoleCoefficient (isFull ? w1500Hz : w5000Hz, fs);
        openTarget = onePoleCoefficient (w20000Hz, fs);

        // From mode 0 or below, or prepare's −1, values jump to their targets and the lines are
        // emptied; between modes 1 and 2 they glide over 10 ms instead.
        if (appliedMode <= 0)
        {
            peak = peakTarget;
            modDepth = modDepthTarget;
            tone = toneTarget;
            open = openTarget;
            steep = steepTarget;
            std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
            std::fill (lineRight.begin(), lineRight.end(), 0.0f);
        }
    }

    appliedMode = mode;
    full = (mode == 2);
}

void RotaryCabinet::process (float* const* channels, int numChannels, int n) noexcept
{
    applyMode();

    if (numChannels <= 0 || channels == nullptr)
        return;

    const bool stereo = numChannels >= 2;
    float* left = channels[0];
    float* right = stereo ? channels[1] : nullptr;
    // Before prepare nothing is written or read and the write position stays put.
    const bool haveLines = lineSize > 0 && (int) lineLeft.size() >= lineSize && (int) lineRight.size() >= lineSize;

    for (int k = 0; k < n; ++k)
    {
        amount = flush (amount + (amountTarget - amount) * coeff10ms);

        float inL = left[k];
        float inR = stereo ? right[k] : 0.0f;

        // With two mics both channels take the inputs' average, which is also the dry signal mixed
        // below.
        if (micSwitch > 0.5f && stereo)
            inL = inR = (inL + inR) / 2.0f;

        // Below 0.001 the dry input passes and no other state moves, not even the rotor.
        if (amount <= 0.001f)
        {
            left[k] = inL;
            if (stereo)
                right[k] = inR;
            continue;
        }

        modDepth = flush (modDepth + (modDepthTarget - modDepth) * coeff10ms);
        tone = flush (tone + (toneTarget - tone) * coeff10ms);
        open = flush (open + (openTarget - open) * coeff10ms);
        steep = flush (steep + (steepTarget - steep) * coeff10ms);
        for (size_t c = 0; c < peak.size(); ++c)
            peak[c] = flush (peak[c] + (peakTarget[c] - peak[c]) * coeff10ms);

        float pL = presencePeak (peak, peakStateLeft, inL);
        float pR = stereo ? presencePeak (peak, peakStateRight, inR) : 0.0f;

        rotorPhase += phaseIncrement;
        // A non-finite phase restarts at 0; otherwise whole turns are dropped, keeping [0, 1).
        if (! std::isfinite (rotorPhase))
            rotorPhase = 0.0f;
        if (rotorPhase >= 1.0f) // floor (phase) >= 1 for a finite phase that only grows
            rotorPhase -= std::floor (rotorPhase);

        const float k50 = coeff50ms;
        // micSpread scales angle and spacing: at 0 both sides read the bare rotor phase, at 1 the
        // mic positions count fully, glided over 50 ms.
        micSpread = flush (micSpread + (micSwitch - micSpread) * k50);
        spacing = flush (spacing + (spacingTarget - spacing) * k50);

        // The pair turns along the shorter arc, so 350 to 10 degrees passes through 0.
        float d = angleTarget - angle;
        if (d > 0.5f)
            d -= 1.0f;
        else if (d < -0.5f)
            d += 1.0f;
        angle += k50 * d;
        if (angle < 0.0f)
            angle += 1.0f;
        if (angle >= 1.0f)
            angle -= 1.0f;

        const float uL = fractionalPart (angle * micSpread + rotorPhase);
        // The right mic sits spacing turns from the left: spacing 0.5, micSpread 1, angle 0, phase
        // 0.2 give uL 0.2 and uR 0.7, sines of opposite sign.
        const float uR = fractionalPart (spacing * micSpread + angle * micSpread + rotorPhase);
        const float sL = rotorSine (uL);
        const float sR = rotorSine (uR);

        if (haveLines)
        {
            lineLeft[(size_t) writePosition] = pL;
            if (stereo)
                lineRight[(size_t) writePosition] = pR;
        }

        vibratoTarget = full ? 1.0f : 0.0f;
        // Vibrato fades toward 1 only in mode 2, at the 333 Hz one-pole rate.
        vibrato = flush (vibrato + (vibratoTarget - vibrato) * coeff333Hz);

        if (vibrato > 0.001f && haveLines)
        {
            // The read delay swings from 0.56 to 1.44 ms with the rotor sine, blended in by
            // vibrato.
            pL += (readCubic (lineLeft.data(), lineSize, writePosition, sL * delayDepth + baseDelay) - pL) * vibrato;
            if (stereo)
                pR += (readCubic (lineRight.data(), lineSize, writePosition, sR * delayDepth + baseDelay) - pR) * vibrato;
        }

        if (haveLines && ++writePosition >= lineSize)
            writePosition = 0;

        // Gain swings by ±modDepth: 0.35 to 1.65 in mode 2, 0.65 to 1.35 otherwise.
        pL *= 1.0f + sL * modDepth;
        pR *= 1.0f + sR * modDepth;

        // Brightness peaks a little ahead of the amplitude.
        const auto brightness = [this] (float u, float p, float& toneSide, float& z1, float& z2) noexcept
        {
            float ahead = u + 0.15f;
            if (ahead >= 1.0f)
                ahead -= 1.0f;

            const float t = rotorSine (ahead);
            // The coefficient sits at tone when the ahead sine is −1 and at open when +1, glides
            // at the 16 Hz rate, and drives two cascaded one-poles; steep 0 takes the first stage,
            // 1 the second.
            const float target = tone + (open - tone) * (t + 1.0f) / 2.0f;
            toneSide = flush (toneSide + (target - toneSide) * coeff16Hz);
            z1 = flush (z1 + (p - z1) * toneSide);
            z2 = flush (z2 + (z1 - z2) * toneSide);
            return z1 + (z2 - z1) * steep;
        };

        const float wetL = brightness (uL, pL, toneLeft, lowPass[0], lowPass[2]);
        left[k] = inL + (wetL - inL) * amount;

        if (stereo)
        {
            const float wetR = brightness (uR, pR, toneRight, lowPass[1], lowPass[3]);
            right[k] = inR + (wetR - inR) * amount;
        }
    }
}

void RotaryCabinet::copyRunningState (const RotaryCabinet& other) noexcept
{
    rotorPhase = other.rotorPhase;
    vibrato = other.vibrato;
    vibratoTarget = other.vibratoTarget;

    // Lines are copied only when both sizes match; otherwise this cabinet keeps its own lines and
    // takes the write position when it fits, else 0.
    if (lineSize == other.lineSize && lineLeft.size() == other.lineLeft.size()
        && lineRight.size() == other.lineRight.size())
    {
        std::copy (other.lineLeft.begin(), other.lineLeft.end(), lineLeft.begin());
        std::copy (other.lineRight.begin(), other.lineRight.end(), lineRight.begin());
        writePosition = other.writePosition;
    }
    else
    {
        writePosition = (other.writePosition < lineSize) ? other.writePosition : 0;
    }

    peakStateLeft = other.peakStateLeft;
    peakStateRight = other.peakStateRight;
    lowPass = other.lowPass;
    toneLeft = other.toneLeft;
    toneRight = other.toneRight;
    modDepth = other.modDepth;
    tone = other.tone;
    open = other.open;
    steep = other.steep;
    peak = other.peak;
    amount = other.amount;
    micSpread = other.micSpread;
    spacing = other.spacing;
    angle = other.angle;

    // The smoothed values above were made for the other cabinet's mode; take that mode and its
    // targets with them, or a cabinet that has not run since prepare would treat its first block
    // as a fresh start and wipe the delay lines it was just handed (a dropout in Full).
    appliedMode = other.appliedMode;
    full = other.full;
    peakTarget = other.peakTarget;
    modDepthTarget = other.modDepthTarget;
    toneTarget = other.toneTarget;
    openTarget = other.openTarget;
    steepTarget = other.steepTarget;
}

} // namespace velmor
