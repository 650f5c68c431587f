#include "dsp/RotaryCabinet.h"

#include "dsp/Lanes.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

    /** A value this small is zero: keeps the running filters out of denormals when the input stops. */
    template <typename T>
    inline T flush (T v) noexcept
    {
        return select (absolute (v) < T (flushThreshold), T (0.0f), v);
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

    /** x minus its floor; truncation is the floor for the non-negative positions used here. */
    template <typename T>
    inline T fractionalPart (T x) noexcept
    {
        if (allLanes (x >= T (0.0f)))
            return x - truncateLanes (x);

        return perLane (x, [] (float v) noexcept { return v >= 0.0f ? v - truncateLanes (v) : v - std::floor (v); });
    }

    /** One channel's running filters: the presence peak's x1, x2, y1, y2, then the brightness
        one-poles' moving corner and their two stages. */
    template <typename T>
    struct ChannelState
    {
        T x1, x2, y1, y2;
        T tone, z1, z2;
    };

    /** The smoothed voicing as lanes: the presence peak's b0, b1, b2, a1, a2, the amplitude
        modulation depth, the brightness corners and the two-stage mix. */
    template <typename T>
    struct Voicing
    {
        T b0, b1, b2, a1, a2;
        T modDepth, tone, open, steep;
    };

    /** One direct-form-I biquad step, y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
    template <typename T>
    inline T presencePeak (const Voicing<T>& c, ChannelState<T>& st, T x) noexcept
    {
        const T y = c.b0 * x + c.b1 * st.x1 + c.b2 * st.x2 - c.a1 * st.y1 - c.a2 * st.y2;
        st.x2 = st.x1;
        st.x1 = x;
        st.y2 = st.y1;
        st.y1 = flush (y);
        return y;
    }

    /** The rotor one sample on, within [0, 1); a non-finite phase starts again from 0. */
    inline float advanceRotor (float phase, float increment) noexcept
    {
        phase += increment;
        if (! std::isfinite (phase))
            phase = 0.0f;
        if (phase >= 1.0f) // floor (phase) >= 1 for a finite phase that only grows
            phase -= std::floor (phase);
        return phase;
    }

    /** The rotor as each microphone sees it (its offset plus the phase, in turns), and the
        brightness's position 0.15 turn ahead of that. */
    template <typename T>
    inline void rotorPositions (T offsets, T phase, T& u, T& ahead) noexcept
    {
        u = fractionalPart (offsets + phase);
        ahead = u + T (0.15f);
        ahead = select (ahead >= T (1.0f), ahead - T (1.0f), ahead);
    }

    /** The brightness corner's goal: from tone to open as the rotor's sine t (a little ahead of
        the amplitude's) goes from -1 to 1. Halving is exact, so the product with 0.5 is the
        division by 2. */
    template <typename T>
    inline T brightnessGoal (T tone, T open, T t) noexcept
    {
        return tone + (open - tone) * (t + T (1.0f)) * T (0.5f);
    }

    /** The brightness: two one-poles whose corner follows its goal through a 16 Hz smoother;
        steep mixes from the first stage (6 dB per octave) to the second (12). */
    template <typename T>
    inline T brightness (const Voicing<T>& c, ChannelState<T>& st, T p, T target, T smoothing16Hz) noexcept
    {
        st.tone = flush (st.tone + (target - st.tone) * smoothing16Hz);
        st.z1 = flush (st.z1 + (p - st.z1) * st.tone);
        st.z2 = flush (st.z2 + (st.z1 - st.z2) * st.tone);
        return st.z1 + (st.z2 - st.z1) * c.steep;
    }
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
    vibrato = 0.0f;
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

void RotaryCabinet::configure (Cabinet newMode, bool twoMics, float rotorHz, float newSpacingTarget,
                               float newAngleTarget) noexcept
{
    mode = static_cast<int> (newMode);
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

    // Settings only change between blocks, so a smoother whose next step leaves it where it is
    // stays there for the whole block. Once everything has come to rest (nearly always), the
    // block runs without those steps: the same samples for less work.
    bool resting = sameBits (amountNow, smoothToward (amountNow, amountGoal, smoothing10ms))
                && sameBits (modDepthNow, smoothToward (modDepthNow, modDepthGoal, smoothing10ms))
                && sameBits (toneNow, smoothToward (toneNow, toneGoal, smoothing10ms))
                && sameBits (openNow, smoothToward (openNow, openGoal, smoothing10ms))
                && sameBits (steepNow, smoothToward (steepNow, steepGoal, smoothing10ms))
                && sameBits (spread, smoothToward (spread, switchTarget, k50))
                && sameBits (spacingNow, smoothToward (spacingNow, spacingGoal, k50))
                && sameBits (angleNow, turnToward (angleNow, angleGoal, k50))
                && sameBits (vibratoNow, smoothToward (vibratoNow, vibratoGoal, smoothing333Hz));
    for (size_t c = 0; c < peakNow.size(); ++c)
        resting = resting && sameBits (peakNow[c], smoothToward (peakNow[c], peakGoal[c], smoothing10ms));

    // One 10 ms step of the smoothers that shape the sound, taken per sample while they move.
    const auto stepVoicingSmoothers = [&]() noexcept
    {
        modDepthNow = smoothToward (modDepthNow, modDepthGoal, smoothing10ms);
        toneNow = smoothToward (toneNow, toneGoal, smoothing10ms);
        openNow = smoothToward (openNow, openGoal, smoothing10ms);
        steepNow = smoothToward (steepNow, steepGoal, smoothing10ms);
        for (size_t c = 0; c < peakNow.size(); ++c)
            peakNow[c] = smoothToward (peakNow[c], peakGoal[c], smoothing10ms);
    };

    // One loop for both layouts, lanes of T: float runs the one channel of a mono block, SimdFloat
    // the two channels side by side as (left, right, left, right). The smoothers and the rotor
    // stay scalar and are spread across the lanes where the channels use them.
    const auto run = [&] (auto lane, auto restingTag) noexcept
    {
        using T = decltype (lane);
        constexpr bool atRestThisBlock = decltype (restingTag)::value;
        constexpr bool twoChannels = std::is_same_v<T, SimdFloat>;

        const auto lanesOf = [] (float l, float r) noexcept
        {
            if constexpr (twoChannels)
            {
                return SimdFloat::stereo (l, r);
            }
            else
            {
                (void) r;
                return l;
            }
        };

        // The settings as lanes; at rest they hold for the whole block.
        Voicing<T> voicing;
        const auto spreadVoicing = [&]() noexcept
        {
            voicing = { T (peakNow[0]), T (peakNow[1]), T (peakNow[2]), T (peakNow[3]), T (peakNow[4]),
                        T (modDepthNow), T (toneNow), T (openNow), T (steepNow) };
        };
        spreadVoicing();
        T amountLanes (amountNow);
        T vibratoLanes (vibratoNow);

        const ChannelState<float> leftState { peakLeft[0], peakLeft[1], peakLeft[2], peakLeft[3],
                                              toneL, lowPassNow[0], lowPassNow[2] };
        ChannelState<T> st;
        if constexpr (twoChannels)
            st = stereoOf (leftState, ChannelState<float> { peakRight[0], peakRight[1], peakRight[2], peakRight[3],
                                                              toneR, lowPassNow[1], lowPassNow[3] });
        else
            st = leftState;

        const T smoothing16HzLanes (smoothing16Hz);
        const T delayDepthLanes (depthOfDelay);
        const T delayBaseLanes (delayBase);
        const StereoSources lines { delayLeft, delayRight };

        // The microphones' offsets on the rotor; at rest they too hold for the block.
        T offsets = lanesOf (angleNow * spread, spacingNow * spread + angleNow * spread);

        const auto readInput = [&] (int k) noexcept
        {
            float inL = left[k];
            float inR = twoChannels ? right[k] : 0.0f;

            if (mixMics)
                inL = inR = (inL + inR) / 2.0f;

            return lanesOf (inL, inR);
        };

        const auto writeOutput = [&] (int k, T out) noexcept
        {
            left[k] = laneOf (out, 0);
            if constexpr (twoChannels)
                right[k] = laneOf (out, 1);
        };

        // At rest the amount holds for the block, so a block below the threshold passes straight
        // through and the loop below never has to ask; the channel state stands as it is.
        if (atRestThisBlock && amountNow <= 0.001f)
        {
            for (int k = 0; k < n; ++k)
                writeOutput (k, readInput (k));
            return;
        }

        if constexpr (atRestThisBlock)
        {
            // At rest the work splits into three passes over chunks of the block. The presence
            // peak and the brightness are recursions and run sample by sample; between them the
            // rotor, the Doppler read and the amplitude depend on neither, and run four lanes at
            // a time across samples (the rotor, per microphone) and across samples and channels
            // (slot 2k + c holds channel c of sample k, or slot k sample k of a mono block). The
            // lanes compute what the per-sample loop below computes, so the samples are the same.
            // The two recursions are pipelined: one chunk's brightness runs beside the next
            // chunk's presence peak, so neither waits on its own chain alone.
            constexpr int channelCount = twoChannels ? 2 : 1;
            constexpr int maxChunk = 64;

            struct Swing
            {
                alignas (16) float shaped[(maxChunk + 4) * channelCount];   // the presence peak's output, then the swung signal
                alignas (16) float goals[(maxChunk + 4) * channelCount];    // the brightness corner's goal
            };

            Swing swings[2];
            alignas (16) float phases[maxChunk + 4];
            alignas (16) float writes[maxChunk + 4];

            // The first pass writes a chunk into the lines before the second reads them, so a
            // chunk may not reach the oldest sample a read can still want.
            int chunk = maxChunk;
            if (haveLines)
                chunk = std::clamp (size - static_cast<int> (std::ceil (delayBase + depthOfDelay)) - 4, 1, maxChunk);

            const bool doppler = vibratoNow > 0.001f && haveLines;
            const float* const slotLines[4] = { delayLeft, twoChannels ? delayRight : delayLeft, delayLeft,
                                                twoChannels ? delayRight : delayLeft };
            const SimdFloat wideDepth (depthOfDelay), wideBase (delayBase), wideVibrato (vibratoNow);
            const SimdFloat wideModDepth (modDepthNow), wideTone (toneNow), wideOpen (openNow);

            // With one microphone (or one channel) both channels see the rotor at the same place.
            const float leftOffset = laneOf (offsets, 0), rightOffset = laneOf (offsets, 1);
            const bool oneRotor = ! twoChannels || sameBits (leftOffset, rightOffset);

            // First pass, one sample: the presence peak, the rotor's phase and the lines.
            const auto presenceStep = [&] (int k, int chunkStart, Swing& into) noexcept VELMOR_INLINE_STEP
            {
                const T p = presencePeak (voicing, st, readInput (chunkStart + k));
                phase = advanceRotor (phase, increment);
                phases[k] = phase;
                writes[k] = static_cast<float> (write);

                for (int c = 0; c < channelCount; ++c)
                    into.shaped[k * channelCount + c] = laneOf (p, c);

                if (haveLines)
                {
                    delayLeft[write] = laneOf (p, 0);
                    if constexpr (twoChannels)
                        delayRight[write] = laneOf (p, 1);
                    if (++write >= size)
                        write = 0;
                }
            };

            // Second pass, a whole chunk: four slots at a time with their rotor sines s (amplitude,
            // Doppler) and t (brightness).
            const auto swingSlots = [&] (Swing& sw, int slot, SimdFloat s, SimdFloat t, SimdFloat writePositions) noexcept
            {
                SimdFloat p = SimdFloat::load (sw.shaped + slot);
                if (doppler)
                    p = p + (readCubicFrom (slotLines, size, writePositions, s * wideDepth + wideBase) - p) * wideVibrato;

                p = p * (SimdFloat (1.0f) + s * wideModDepth);
                p.store (sw.shaped + slot);
                brightnessGoal (wideTone, wideOpen, t).store (sw.goals + slot);
            };

            const auto rotorSines = [] (float offset, SimdFloat turns, SimdFloat& s, SimdFloat& t) noexcept
            {
                SimdFloat u, ahead;
                rotorPositions (SimdFloat (offset), turns, u, ahead);
                s = rotorSine (u);
                t = rotorSine (ahead);
            };

            const auto swingChunk = [&] (Swing& sw, int count) noexcept
            {
                // The last group's spare samples hold harmless values: a read at position 0.
                for (int k = count; k < ((count + 3) & ~3); ++k)
                {
                    phases[k] = writes[k] = 0.0f;
                    for (int c = 0; c < channelCount; ++c)
                        sw.shaped[k * channelCount + c] = 0.0f;
                }

                for (int k = 0; k < count; k += 4)
                {
                    const SimdFloat phase4 = SimdFloat::load (phases + k), write4 = SimdFloat::load (writes + k);
                    SimdFloat sLeft, tLeft;
                    rotorSines (leftOffset, phase4, sLeft, tLeft);

                    if constexpr (twoChannels)
                    {
                        SimdFloat sRight = sLeft, tRight = tLeft;
                        if (! oneRotor)
                            rotorSines (rightOffset, phase4, sRight, tRight);

                        swingSlots (sw, 2 * k, interleaveLow (sLeft, sRight), interleaveLow (tLeft, tRight), interleaveLow (write4, write4));
                        swingSlots (sw, 2 * k + 4, interleaveHigh (sLeft, sRight), interleaveHigh (tLeft, tRight),
                                    interleaveHigh (write4, write4));
                    }
                    else
                    {
                        swingSlots (sw, k, sLeft, tLeft, write4);
                    }
                }
            };

            // Third pass, one sample: the brightness and the mix with the input.
            const auto brightnessStep = [&] (int k, int chunkStart, const Swing& from) noexcept VELMOR_INLINE_STEP
            {
                const T in = readInput (chunkStart + k);
                const int slot = k * channelCount;
                const T wet = brightness (voicing, st, loadChannels<T> (from.shaped + slot), loadChannels<T> (from.goals + slot),
                                          smoothing16HzLanes);
                writeOutput (chunkStart + k, in + (wet - in) * amountLanes);
            };

            const int first = std::min (chunk, n);
            for (int k = 0; k < first; ++k)
                presenceStep (k, 0, swings[0]);
            swingChunk (swings[0], first);

            for (int start = 0, current = 0; start < n; start += chunk, current ^= 1)
            {
                const int count = std::min (chunk, n - start);
                const int nextStart = start + chunk;
                const int nextCount = std::clamp (n - nextStart, 0, chunk);

                // Only the last chunk can be short, so the next one always fits in this one's loop.
                for (int k = 0; k < count; ++k)
                {
                    if (k < nextCount)
                        presenceStep (k, nextStart, swings[current ^ 1]);
                    brightnessStep (k, start, swings[current]);
                }

                if (nextCount > 0)
                    swingChunk (swings[current ^ 1], nextCount);
            }

        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                amountNow = smoothToward (amountNow, amountGoal, smoothing10ms);
                amountLanes = T (amountNow);

                const T in = readInput (k);

                if (amountNow <= 0.001f)
                {
                    writeOutput (k, in);
                    continue;
                }

                stepVoicingSmoothers();
                spreadVoicing();

                T p = presencePeak (voicing, st, in);
                phase = advanceRotor (phase, increment);

                spread = smoothToward (spread, switchTarget, k50);
                spacingNow = smoothToward (spacingNow, spacingGoal, k50);
                angleNow = turnToward (angleNow, angleGoal, k50);
                offsets = lanesOf (angleNow * spread, spacingNow * spread + angleNow * spread);

                if (haveLines)
                {
                    delayLeft[write] = laneOf (p, 0);
                    if constexpr (twoChannels)
                        delayRight[write] = laneOf (p, 1);
                }

                vibratoNow = smoothToward (vibratoNow, vibratoGoal, smoothing333Hz);
                vibratoLanes = T (vibratoNow);

                T u, ahead;
                rotorPositions (offsets, T (phase), u, ahead);

                T s, t;
                if (vibratoNow > 0.001f && haveLines)
                {
                    // Doppler: the read point swings around the base delay with the rotor. The read
                    // is the longest path through the sample and starts from the rotor's sine, so
                    // that sine is taken on its own rather than packed with the brightness's.
                    s = rotorSine (u);
                    p = p + (readCubic (lines, size, write, s * delayDepthLanes + delayBaseLanes) - p) * vibratoLanes;
                    t = rotorSine (ahead);
                }
                else
                {
                    applyToBoth (u, ahead, [] (T x) noexcept { return rotorSine (x); }, s, t);
                }

                if (haveLines && ++write >= size)
                    write = 0;

                p = p * (T (1.0f) + s * voicing.modDepth);

                const T wet = brightness (voicing, st, p, brightnessGoal (voicing.tone, voicing.open, t), smoothing16HzLanes);
                writeOutput (k, in + (wet - in) * amountLanes);
            }
        }

        const auto keep = [] (const ChannelState<float>& c, std::array<float, 4>& peakState, float& corner,
                              float& z1, float& z2) noexcept
        {
            peakState = { c.x1, c.x2, c.y1, c.y2 };
            corner = c.tone;
            z1 = c.z1;
            z2 = c.z2;
        };

        if constexpr (twoChannels)
        {
            keep (channelOf (st, 0), peakLeft, toneL, lowPassNow[0], lowPassNow[2]);
            keep (channelOf (st, 1), peakRight, toneR, lowPassNow[1], lowPassNow[3]);
        }
        else
        {
            keep (st, peakLeft, toneL, lowPassNow[0], lowPassNow[2]);
        }
    };

    if (stereo)
    {
        if (resting)
            run (SimdFloat {}, std::true_type {});
        else
            run (SimdFloat {}, std::false_type {});
    }
    else
    {
        if (resting)
            run (0.0f, std::true_type {});
        else
            run (0.0f, std::false_type {});
    }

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
    toneLeft = toneL;
    toneRight = toneR;
    lowPass = lowPassNow;
    writePosition = write;
}

void RotaryCabinet::copyRunningState (const RotaryCabinet& other) noexcept
{
    rotorPhase = other.rotorPhase;
    vibrato = other.vibrato;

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
