#include "dsp/RotaryCabinet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define VELMOR_CABINET_LANES 1
#endif

namespace velmor
{

namespace
{
    // Angular frequencies as single-precision products of 2π and the corner in Hz.
    constexpr float twoPi = 6.283185307179586f;
    constexpr float w16Hz = twoPi * 16.0f;
    constexpr float w333Hz = twoPi * 333.0f;
    constexpr float w1500Hz = twoPi * 1500.0f;
    constexpr float w5000Hz = twoPi * 5000.0f;
    constexpr float w20000Hz = twoPi * 20000.0f;

    constexpr float flushThreshold = 1.0e-30f;

    inline float flush (float v) noexcept
    {
        return (v > -flushThreshold && v < flushThreshold) ? 0.0f : v;
    }

    inline float onePoleCoefficient (float omega, double fs) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-omega / fs));
    }

    inline float timeConstantCoefficient (double seconds, double fs) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * fs)));
    }

    /** One step of a one-pole smoother toward goal. */
    inline float smoothToward (float value, float goal, float coefficient) noexcept
    {
        return flush (value + (goal - value) * coefficient);
    }

    /** One step of the microphone angle (in turns) toward its goal along the shorter arc, so 350
        to 10 degrees passes through 0. */
    inline float turnToward (float angle, float goal, float coefficient) noexcept
    {
        float d = goal - angle;
        if (d > 0.5f)
            d -= 1.0f;
        else if (d < -0.5f)
            d += 1.0f;
        angle += coefficient * d;
        if (angle < 0.0f)
            angle += 1.0f;
        if (angle >= 1.0f)
            angle -= 1.0f;
        return angle;
    }

    /** True when a step leaves the value exactly as it is, down to the sign of a zero. */
    inline bool atRest (float value, float next) noexcept
    {
        std::uint32_t a, b;
        std::memcpy (&a, &value, sizeof (a));
        std::memcpy (&b, &next, sizeof (b));
        return a == b;
    }

    /** x minus its floor; truncation is the floor for the non-negative positions used here. */
    inline float fractionalPart (float x) noexcept
    {
        return x >= 0.0f ? x - static_cast<float> (static_cast<int> (x)) : x - std::floor (x);
    }

    /** One direct-form-I biquad step; state is x1, x2, y1, y2. */
    inline float presencePeak (const std::array<float, 5>& c, std::array<float, 4>& st, float x) noexcept
    {
        const float y = c[0] * x + c[1] * st[0] + c[2] * st[1] - c[3] * st[2] - c[4] * st[3];
        st[1] = st[0];
        st[0] = x;
        st[3] = st[2];
        st[2] = flush (y);
        return y;
    }

#if VELMOR_CABINET_LANES
    // The two channels side by side, left in lane 0 and right in lane 1: each lane runs exactly
    // the scalar operations above in the same order, so the results are the same bits.

    /** flush in every lane: -t < v < t is |v| < t, and both are false for a NaN. */
    inline __m128 flushLanes (__m128 v) noexcept
    {
        const __m128 tiny = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), v), _mm_set1_ps (flushThreshold));
        return _mm_andnot_ps (tiny, v);
    }

    inline __m128 selectLanes (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
    }

    /** rotorSine in every lane. */
    inline __m128 rotorSineLanes (__m128 u) noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 signBit = _mm_set1_ps (-0.0f);

        __m128 a = _mm_mul_ps (_mm_set1_ps (2.0f), u);
        a = selectLanes (_mm_cmpgt_ps (a, one), _mm_sub_ps (_mm_set1_ps (2.0f), a), a);

        __m128 v = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (4.0f), a), _mm_sub_ps (one, a));
        v = _mm_xor_ps (v, _mm_and_ps (_mm_cmpgt_ps (u, _mm_set1_ps (0.5f)), signBit));

        const __m128 magnitude = _mm_andnot_ps (signBit, v);
        return _mm_add_ps (v, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.225f), v), _mm_sub_ps (magnitude, one)));
    }

    /** presencePeak in lanes 0 and 1; state is x1, x2, y1, y2. */
    inline __m128 presencePeakLanes (const __m128 (&c)[5], __m128 (&st)[4], __m128 x) noexcept
    {
        const __m128 y = _mm_sub_ps (_mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (c[0], x), _mm_mul_ps (c[1], st[0])),
                                                             _mm_mul_ps (c[2], st[1])),
                                                 _mm_mul_ps (c[3], st[2])),
                                     _mm_mul_ps (c[4], st[3]));
        st[1] = st[0];
        st[0] = x;
        st[3] = st[2];
        st[2] = flushLanes (y);
        return y;
    }

    inline float lane1 (__m128 v) noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    /** readCubic for both lines, each lane with its own delay. */
    inline __m128 readCubicLanes (const float* lineL, const float* lineR, int size, int writePosition,
                                  __m128 delay) noexcept
    {
        __m128 c = _mm_sub_ps (_mm_set1_ps (static_cast<float> (writePosition)), delay);
        c = selectLanes (_mm_cmplt_ps (c, _mm_setzero_ps()), _mm_add_ps (c, _mm_set1_ps (static_cast<float> (size))), c);

        const __m128i i = _mm_cvttps_epi32 (c);
        const __m128 f = _mm_sub_ps (c, _mm_cvtepi32_ps (i));
        const int iL = _mm_cvtsi128_si32 (i);
        const int iR = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, _MM_SHUFFLE (1, 1, 1, 1)));

        __m128 d, e, g, h;
        if (iL >= 1 && iL + 2 < size && iR >= 1 && iR + 2 < size)
        {
            // Away from the wrap the four points are consecutive: two loads and a transpose.
            const __m128 pointsL = _mm_loadu_ps (lineL + iL - 1);
            const __m128 pointsR = _mm_loadu_ps (lineR + iR - 1);
            d = _mm_unpacklo_ps (pointsL, pointsR);
            e = _mm_movehl_ps (d, d);
            g = _mm_unpackhi_ps (pointsL, pointsR);
            h = _mm_movehl_ps (g, g);
        }
        else
        {
            const auto at = [size] (const float* line, int index) noexcept
            {
                if (index < 0)
                    index += size;
                else if (index >= size)
                    index -= size;
                return line[index];
            };

            d = _mm_setr_ps (at (lineL, iL - 1), at (lineR, iR - 1), 0.0f, 0.0f);
            e = _mm_setr_ps (at (lineL, iL), at (lineR, iR), 0.0f, 0.0f);
            g = _mm_setr_ps (at (lineL, iL + 1), at (lineR, iR + 1), 0.0f, 0.0f);
            h = _mm_setr_ps (at (lineL, iL + 2), at (lineR, iR + 2), 0.0f, 0.0f);
        }

        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 third = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (d, _mm_mul_ps (_mm_set1_ps (2.5f), e)),
                                                     _mm_mul_ps (_mm_set1_ps (2.0f), g)),
                                         _mm_mul_ps (half, h));
        const __m128 fourth = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (e, g)),
                                          _mm_mul_ps (half, _mm_sub_ps (h, d)));
        const __m128 inner = _mm_add_ps (third, _mm_mul_ps (f, fourth));
        const __m128 middle = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (g, d)), _mm_mul_ps (f, inner));
        return _mm_add_ps (e, _mm_mul_ps (f, middle));
    }
#endif
}

void RotaryCabinet::prepare (double hostRate)
{
    sampleRate = hostRate > 8000.0 ? hostRate : 8000.0;
    const double fs = sampleRate;

    phaseIncrement = static_cast<float> (6.8f / fs);
    coeff10ms = timeConstantCoefficient (0.01, fs);
    coeff16Hz = onePoleCoefficient (w16Hz, fs);
    coeff333Hz = onePoleCoefficient (w333Hz, fs);
    coeff50ms = timeConstantCoefficient (0.05, fs);

    lineSize = static_cast<int> (std::ceil (0.005 * fs)) + 4;
    lineLeft.assign ((size_t) lineSize, 0.0f);
    lineRight.assign ((size_t) lineSize, 0.0f);
    writePosition = 0;
    baseDelay = static_cast<float> (0.001 * fs);
    delayDepth = static_cast<float> (0.44 * 0.001 * fs);

    reset();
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
    const bool haveLines = lineSize > 0 && (int) lineLeft.size() >= lineSize && (int) lineRight.size() >= lineSize;
    float* const delayLeft = haveLines ? lineLeft.data() : nullptr;
    float* const delayRight = haveLines ? lineRight.data() : nullptr;

    // The running state lives in locals for the block: the sample stores could otherwise alias it,
    // and every member would be reloaded after each one.
    float amountNow = amount, modDepthNow = modDepth, toneNow = tone, openNow = open, steepNow = steep;
    auto peakNow = peak;
    auto peakLeft = peakStateLeft;
    auto peakRight = peakStateRight;
    float phase = rotorPhase, spread = micSpread, spacingNow = spacing, angleNow = angle;
    float vibratoNow = vibrato;
    float toneL = toneLeft, toneR = toneRight;
    auto lowPassNow = lowPass;
    int write = writePosition;

    const float smoothing10ms = coeff10ms;
    const float smoothing16Hz = coeff16Hz;
    const float smoothing333Hz = coeff333Hz;
    const float k50 = coeff50ms;
    const float switchTarget = micSwitch;
    const bool mixMics = micSwitch > 0.5f && stereo;
    const float amountGoal = amountTarget, modDepthGoal = modDepthTarget, toneGoal = toneTarget;
    const float openGoal = openTarget, steepGoal = steepTarget;
    const auto peakGoal = peakTarget;
    const float spacingGoal = spacingTarget, angleGoal = angleTarget;
    const float increment = phaseIncrement;
    const float depthOfDelay = delayDepth, delayBase = baseDelay;
    const int size = lineSize;
    const float vibratoGoal = full ? 1.0f : 0.0f;
    bool modulated = false;

    // Settings only change between blocks, so a smoother whose next step leaves it where it is
    // stays there for the whole block. Once everything has come to rest (nearly always), the
    // block runs without those steps: the same samples for less work.
    bool resting = atRest (amountNow, smoothToward (amountNow, amountGoal, smoothing10ms))
                && atRest (modDepthNow, smoothToward (modDepthNow, modDepthGoal, smoothing10ms))
                && atRest (toneNow, smoothToward (toneNow, toneGoal, smoothing10ms))
                && atRest (openNow, smoothToward (openNow, openGoal, smoothing10ms))
                && atRest (steepNow, smoothToward (steepNow, steepGoal, smoothing10ms))
                && atRest (spread, smoothToward (spread, switchTarget, k50))
                && atRest (spacingNow, smoothToward (spacingNow, spacingGoal, k50))
                && atRest (angleNow, turnToward (angleNow, angleGoal, k50))
                && atRest (vibratoNow, smoothToward (vibratoNow, vibratoGoal, smoothing333Hz));
    for (size_t c = 0; c < peakNow.size(); ++c)
        resting = resting && atRest (peakNow[c], smoothToward (peakNow[c], peakGoal[c], smoothing10ms));

    // One 10 ms step of the smoothers that shape the sound; both loops below take it per sample.
    const auto stepVoicingSmoothers = [&]() noexcept
    {
        modDepthNow = smoothToward (modDepthNow, modDepthGoal, smoothing10ms);
        toneNow = smoothToward (toneNow, toneGoal, smoothing10ms);
        openNow = smoothToward (openNow, openGoal, smoothing10ms);
        steepNow = smoothToward (steepNow, steepGoal, smoothing10ms);
        for (size_t c = 0; c < peakNow.size(); ++c)
            peakNow[c] = smoothToward (peakNow[c], peakGoal[c], smoothing10ms);
    };

    const auto runSamples = [&] (auto restingTag) noexcept
    {
        constexpr bool atRestThisBlock = decltype (restingTag)::value;

        for (int k = 0; k < n; ++k)
        {
            if constexpr (! atRestThisBlock)
                amountNow = smoothToward (amountNow, amountGoal, smoothing10ms);

            float inL = left[k];
            float inR = stereo ? right[k] : 0.0f;

            if (mixMics)
                inL = inR = (inL + inR) / 2.0f;

            if (amountNow <= 0.001f)
            {
                left[k] = inL;
                if (stereo)
                    right[k] = inR;
                continue;
            }

            modulated = true;
            if constexpr (! atRestThisBlock)
            {
                stepVoicingSmoothers();
            }

            float pL = presencePeak (peakNow, peakLeft, inL);
            float pR = stereo ? presencePeak (peakNow, peakRight, inR) : 0.0f;

            phase += increment;
            if (! std::isfinite (phase))
                phase = 0.0f;
            if (phase >= 1.0f) // floor (phase) >= 1 for a finite phase that only grows
                phase -= std::floor (phase);

            if constexpr (! atRestThisBlock)
            {
                spread = smoothToward (spread, switchTarget, k50);
                spacingNow = smoothToward (spacingNow, spacingGoal, k50);
                angleNow = turnToward (angleNow, angleGoal, k50);
            }

            const float uL = fractionalPart (angleNow * spread + phase);
            const float uR = fractionalPart (spacingNow * spread + angleNow * spread + phase);
            const float sL = rotorSine (uL);
            const float sR = rotorSine (uR);

            if (haveLines)
            {
                delayLeft[write] = pL;
                if (stereo)
                    delayRight[write] = pR;
            }

            if constexpr (! atRestThisBlock)
                vibratoNow = smoothToward (vibratoNow, vibratoGoal, smoothing333Hz);

            if (vibratoNow > 0.001f && haveLines)
            {
                pL += (readCubic (delayLeft, size, write, sL * depthOfDelay + delayBase) - pL) * vibratoNow;
                if (stereo)
                    pR += (readCubic (delayRight, size, write, sR * depthOfDelay + delayBase) - pR) * vibratoNow;
            }

            if (haveLines && ++write >= size)
                write = 0;

            pL *= 1.0f + sL * modDepthNow;
            pR *= 1.0f + sR * modDepthNow;

            // Brightness peaks a little ahead of the amplitude.
            const auto brightness = [&] (float u, float p, float& toneSide, float& z1, float& z2) noexcept
            {
                float ahead = u + 0.15f;
                if (ahead >= 1.0f)
                    ahead -= 1.0f;

                const float t = rotorSine (ahead);
                const float target = toneNow + (openNow - toneNow) * (t + 1.0f) / 2.0f;
                toneSide = flush (toneSide + (target - toneSide) * smoothing16Hz);
                z1 = flush (z1 + (p - z1) * toneSide);
                z2 = flush (z2 + (z1 - z2) * toneSide);
                return z1 + (z2 - z1) * steepNow;
            };

            const float wetL = brightness (uL, pL, toneL, lowPassNow[0], lowPassNow[2]);
            left[k] = inL + (wetL - inL) * amountNow;

            if (stereo)
            {
                const float wetR = brightness (uR, pR, toneR, lowPassNow[1], lowPassNow[3]);
                right[k] = inR + (wetR - inR) * amountNow;
            }
        }
    };

#if VELMOR_CABINET_LANES
    // Stereo: the channel work of the loop above, the two channels side by side in lanes 0 and 1
    // with the same operations in the same order; the smoothers and the rotor stay scalar.
    const auto runPairs = [&] (auto restingTag) noexcept
    {
        constexpr bool atRestThisBlock = decltype (restingTag)::value;

        // The settings spread across the lanes; at rest they hold for the whole block.
        __m128 peakCoefficients[5];
        __m128 modDepthLanes = _mm_setzero_ps(), toneLanes = modDepthLanes, openLanes = modDepthLanes,
               steepLanes = modDepthLanes;
        const auto spreadSettings = [&]() noexcept
        {
            for (size_t c = 0; c < peakNow.size(); ++c)
                peakCoefficients[c] = _mm_set1_ps (peakNow[c]);
            modDepthLanes = _mm_set1_ps (modDepthNow);
            toneLanes = _mm_set1_ps (toneNow);
            openLanes = _mm_set1_ps (openNow);
            steepLanes = _mm_set1_ps (steepNow);
        };
        spreadSettings();
        __m128 amountLanes = _mm_set1_ps (amountNow);
        __m128 vibratoLanes = _mm_set1_ps (vibratoNow);

        __m128 peakState[4];
        for (size_t j = 0; j < 4; ++j)
            peakState[j] = _mm_setr_ps (peakLeft[j], peakRight[j], 0.0f, 0.0f);

        __m128 toneSides = _mm_setr_ps (toneL, toneR, 0.0f, 0.0f);
        __m128 z1 = _mm_setr_ps (lowPassNow[0], lowPassNow[1], 0.0f, 0.0f);
        __m128 z2 = _mm_setr_ps (lowPassNow[2], lowPassNow[3], 0.0f, 0.0f);

        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 smoothing16HzLanes = _mm_set1_ps (smoothing16Hz);
        const __m128 delayDepthLanes = _mm_set1_ps (depthOfDelay);
        const __m128 delayBaseLanes = _mm_set1_ps (delayBase);

        // At rest the microphones' offsets on the rotor are the same for the whole block.
        float offsetL = angleNow * spread;
        float offsetR = spacingNow * spread + angleNow * spread;
        __m128 offsets = _mm_setr_ps (offsetL, offsetR, 0.0f, 0.0f);

        for (int k = 0; k < n; ++k)
        {
            if constexpr (! atRestThisBlock)
            {
                amountNow = smoothToward (amountNow, amountGoal, smoothing10ms);
                amountLanes = _mm_set1_ps (amountNow);
            }

            float inL = left[k];
            float inR = right[k];

            if (mixMics)
                inL = inR = (inL + inR) / 2.0f;

            if (amountNow <= 0.001f)
            {
                left[k] = inL;
                right[k] = inR;
                continue;
            }

            modulated = true;
            if constexpr (! atRestThisBlock)
            {
                stepVoicingSmoothers();
                spreadSettings();
            }

            const __m128 in = _mm_unpacklo_ps (_mm_set_ss (inL), _mm_set_ss (inR));
            __m128 p = presencePeakLanes (peakCoefficients, peakState, in);

            phase += increment;
            if (! std::isfinite (phase))
                phase = 0.0f;
            if (phase >= 1.0f)
                phase -= std::floor (phase);

            if constexpr (! atRestThisBlock)
            {
                spread = smoothToward (spread, switchTarget, k50);
                spacingNow = smoothToward (spacingNow, spacingGoal, k50);
                angleNow = turnToward (angleNow, angleGoal, k50);
                offsetL = angleNow * spread;
                offsetR = spacingNow * spread + angleNow * spread;
                offsets = _mm_setr_ps (offsetL, offsetR, 0.0f, 0.0f);
            }

            const __m128 position = _mm_add_ps (offsets, _mm_set1_ps (phase));
            __m128 u;
            if ((_mm_movemask_ps (_mm_cmpge_ps (position, _mm_setzero_ps())) & 3) == 3)
                u = _mm_sub_ps (position, _mm_cvtepi32_ps (_mm_cvttps_epi32 (position)));
            else
                u = _mm_setr_ps (fractionalPart (_mm_cvtss_f32 (position)), fractionalPart (lane1 (position)), 0.0f, 0.0f);

            // Lanes 0 and 1 the rotor positions, 2 and 3 the brightness's, a little ahead of them.
            __m128 ahead = _mm_add_ps (u, _mm_set1_ps (0.15f));
            ahead = selectLanes (_mm_cmpge_ps (ahead, one), _mm_sub_ps (ahead, one), ahead);
            const __m128 sines = rotorSineLanes (_mm_movelh_ps (u, ahead));

            if (haveLines)
            {
                delayLeft[write] = _mm_cvtss_f32 (p);
                delayRight[write] = lane1 (p);
            }

            if constexpr (! atRestThisBlock)
            {
                vibratoNow = smoothToward (vibratoNow, vibratoGoal, smoothing333Hz);
                vibratoLanes = _mm_set1_ps (vibratoNow);
            }

            if (vibratoNow > 0.001f && haveLines)
            {
                const __m128 delay = _mm_add_ps (_mm_mul_ps (sines, delayDepthLanes), delayBaseLanes);
                const __m128 read = readCubicLanes (delayLeft, delayRight, size, write, delay);
                p = _mm_add_ps (p, _mm_mul_ps (_mm_sub_ps (read, p), vibratoLanes));
            }

            if (haveLines && ++write >= size)
                write = 0;

            p = _mm_mul_ps (p, _mm_add_ps (one, _mm_mul_ps (sines, modDepthLanes)));

            const __m128 t = _mm_movehl_ps (sines, sines);
            const __m128 target = _mm_add_ps (toneLanes, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (openLanes, toneLanes),
                                                                                  _mm_add_ps (t, one)),
                                                                     _mm_set1_ps (0.5f)));
            toneSides = flushLanes (_mm_add_ps (toneSides, _mm_mul_ps (_mm_sub_ps (target, toneSides), smoothing16HzLanes)));
            z1 = flushLanes (_mm_add_ps (z1, _mm_mul_ps (_mm_sub_ps (p, z1), toneSides)));
            z2 = flushLanes (_mm_add_ps (z2, _mm_mul_ps (_mm_sub_ps (z1, z2), toneSides)));
            const __m128 wet = _mm_add_ps (z1, _mm_mul_ps (_mm_sub_ps (z2, z1), steepLanes));
            const __m128 out = _mm_add_ps (in, _mm_mul_ps (_mm_sub_ps (wet, in), amountLanes));

            left[k] = _mm_cvtss_f32 (out);
            right[k] = lane1 (out);
        }

        alignas (16) float values[4];
        for (size_t j = 0; j < 4; ++j)
        {
            _mm_store_ps (values, peakState[j]);
            peakLeft[j] = values[0];
            peakRight[j] = values[1];
        }
        _mm_store_ps (values, toneSides);
        toneL = values[0];
        toneR = values[1];
        _mm_store_ps (values, z1);
        lowPassNow[0] = values[0];
        lowPassNow[1] = values[1];
        _mm_store_ps (values, z2);
        lowPassNow[2] = values[0];
        lowPassNow[3] = values[1];
    };

    if (stereo)
    {
        if (resting)
            runPairs (std::true_type {});
        else
            runPairs (std::false_type {});
    }
    else
#endif
    if (resting)
        runSamples (std::true_type {});
    else
        runSamples (std::false_type {});

    amount = amountNow;
    modDepth = modDepthNow;
    tone = toneNow;
    open = openNow;
    steep = steepNow;
    peak = peakNow;
    peakStateLeft = peakLeft;
    peakStateRight = peakRight;
    rotorPhase = phase;
    micSpread = spread;
    spacing = spacingNow;
    angle = angleNow;
    vibrato = vibratoNow;
    if (modulated)
        vibratoTarget = vibratoGoal;
    toneLeft = toneL;
    toneRight = toneR;
    lowPass = lowPassNow;
    writePosition = write;
}

void RotaryCabinet::copyRunningState (const RotaryCabinet& other) noexcept
{
    rotorPhase = other.rotorPhase;
    vibrato = other.vibrato;
    vibratoTarget = other.vibratoTarget;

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
