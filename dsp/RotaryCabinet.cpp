#include "dsp/RotaryCabinet.h"

#include "dsp/ChunkPipeline.h"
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

        return perLane (x, [] (float v) noexcept
                        { return v >= 0.0f ? v - truncateLanes (v) : v - std::floor (v); });
    }

    using Voicing = RotaryCabinet::Voicing;
    using State = RotaryCabinet::State;

    template <typename T>
    using ChannelFilters = RotaryCabinet::ChannelFilters<T>;

    template <typename T>
    constexpr bool twoChannelLanes = std::is_same_v<T, SimdFloat>;

    /** Lanes of T holding a left and a right value: float keeps the left (a mono block), SimdFloat
        holds (left, right, left, right). */
    template <typename T>
    inline T lanePair (float left, float right) noexcept
    {
        if constexpr (twoChannelLanes<T>)
        {
            return SimdFloat::stereo (left, right);
        }
        else
        {
            (void) right;
            return left;
        }
    }

    /** The voicing one step of a one-pole smoother toward goal. */
    inline Voicing glide (const Voicing& v, const Voicing& goal, float coefficient) noexcept
    {
        Voicing next;
        for (size_t c = 0; c < v.peak.size(); ++c)
            next.peak[c] = smoothToward (v.peak[c], goal.peak[c], coefficient);
        next.modDepth = smoothToward (v.modDepth, goal.modDepth, coefficient);
        next.tone = smoothToward (v.tone, goal.tone, coefficient);
        next.open = smoothToward (v.open, goal.open, coefficient);
        next.steep = smoothToward (v.steep, goal.steep, coefficient);
        return next;
    }

    /** The voicing spread across the lanes the channels use. */
    template <typename T>
    struct VoicingLanes
    {
        T b0, b1, b2, a1, a2;
        T modDepth, tone, open, steep;

        explicit VoicingLanes (const Voicing& v) noexcept
            : b0 (v.peak[0]), b1 (v.peak[1]), b2 (v.peak[2]), a1 (v.peak[3]), a2 (v.peak[4]),
              modDepth (v.modDepth), tone (v.tone), open (v.open), steep (v.steep)
        {
        }
    };

    /** The microphones' offsets on the rotor, in turns, for the left and the right channel. */
    template <typename T>
    inline T micOffsets (const State& s) noexcept
    {
        return lanePair<T> (s.angle * s.micSpread, s.spacing * s.micSpread + s.angle * s.micSpread);
    }

    /** The block's samples as lanes of T. With two microphones on a stereo block both hear the
        channels' mean. */
    template <typename T>
    struct LaneIo
    {
        float* left;
        float* right;
        bool mixMics;

        T read (int k) const noexcept
        {
            float inL = left[k];
            float inR = twoChannelLanes<T> ? right[k] : 0.0f;

            if (mixMics)
                inL = inR = (inL + inR) / 2.0f;

            return lanePair<T> (inL, inR);
        }

        void write (int k, T out) const noexcept
        {
            left[k] = laneOf (out, 0);
            if constexpr (twoChannelLanes<T>)
                right[k] = laneOf (out, 1);
        }
    };

    /** One direct-form-I biquad step, y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
    template <typename T>
    inline T presencePeak (const VoicingLanes<T>& c, ChannelFilters<T>& st, T x) noexcept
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
    inline T brightness (const VoicingLanes<T>& c, ChannelFilters<T>& st, T p, T target, T smoothing16Hz) noexcept
    {
        st.tone = flush (st.tone + (target - st.tone) * smoothing16Hz);
        st.z1 = flush (st.z1 + (p - st.z1) * st.tone);
        st.z2 = flush (st.z2 + (st.z1 - st.z2) * st.tone);
        return st.z1 + (st.z2 - st.z1) * c.steep;
    }

    /** A block while some smoother moves: every step, sample by sample. */
    template <typename T>
    inline void runGliding (RotaryCabinet& cab, State& now, ChannelFilters<T>& st, const LaneIo<T>& io, int n) noexcept
    {
        const bool haveLines = cab.hasLines();
        float* const delayLeft = haveLines ? cab.lineLeft.data() : nullptr;
        float* const delayRight = haveLines ? cab.lineRight.data() : nullptr;
        const StereoSources lines { delayLeft, delayRight };
        const int size = cab.lineSize;
        const T smoothing16Hz (cab.coeff16Hz), delayDepth (cab.delayDepth), delayBase (cab.baseDelay);
        const float vibratoGoal = cab.full ? 1.0f : 0.0f;
        const auto& goal = cab.targets;

        for (int k = 0; k < n; ++k)
        {
            now.amount = smoothToward (now.amount, goal.amount, cab.coeff10ms);
            const T amount (now.amount);
            const T in = io.read (k);

            if (now.amount <= 0.001f)
            {
                io.write (k, in);
                continue;
            }

            now.voicing = glide (now.voicing, cab.voicingTarget, cab.coeff10ms);
            const VoicingLanes<T> voicing (now.voicing);

            T p = presencePeak (voicing, st, in);
            now.rotorPhase = advanceRotor (now.rotorPhase, cab.phaseIncrement);

            now.micSpread = smoothToward (now.micSpread, goal.micSpread, cab.coeff50ms);
            now.spacing = smoothToward (now.spacing, goal.spacing, cab.coeff50ms);
            now.angle = turnToward (now.angle, goal.angle, cab.coeff50ms);
            const T offsets = micOffsets<T> (now);

            if (haveLines)
            {
                delayLeft[now.writePosition] = laneOf (p, 0);
                if constexpr (twoChannelLanes<T>)
                    delayRight[now.writePosition] = laneOf (p, 1);
            }

            now.vibrato = smoothToward (now.vibrato, vibratoGoal, cab.coeff333Hz);

            T u, ahead;
            rotorPositions (offsets, T (now.rotorPhase), u, ahead);

            T s, t;
            if (now.vibrato > 0.001f && haveLines)
            {
                // Doppler: the read point swings around the base delay with the rotor. The read
                // is the longest path through the sample and starts from the rotor's sine, so
                // that sine is taken on its own rather than packed with the brightness's.
                s = rotorSine (u);
                p = p + (readCubic (lines, size, now.writePosition, s * delayDepth + delayBase) - p) * T (now.vibrato);
                t = rotorSine (ahead);
            }
            else
            {
                applyToBoth (
                    u, ahead, [] (T x) noexcept
                    { return rotorSine (x); },
                    s, t);
            }

            if (haveLines && ++now.writePosition >= size)
                now.writePosition = 0;

            p = p * (T (1.0f) + s * voicing.modDepth);

            const T wet = brightness (voicing, st, p, brightnessGoal (voicing.tone, voicing.open, t), smoothing16Hz);
            io.write (k, in + (wet - in) * amount);
        }
    }

    constexpr int maxRestingChunk = 64;

    /** What a chunk of the resting pipeline keeps between its passes: per slot (2k + c holds
        channel c of sample k, or k sample k of a mono block) the presence peak's output, then the
        swung signal, and the brightness corner's goal; per sample the rotor's phase and the lines'
        write position. Four spare places round the last group of four up. */
    template <int channelCount>
    struct RestingChunk
    {
        alignas (16) float shaped[(maxRestingChunk + 4) * channelCount];
        alignas (16) float goals[(maxRestingChunk + 4) * channelCount];
        alignas (16) float phases[maxRestingChunk + 4];
        alignas (16) float writes[maxRestingChunk + 4];
    };

    /** The resting pipeline's middle pass: for a whole chunk, four slots at a time, the rotor's
        sines s (amplitude, Doppler) and t (brightness), the Doppler read and the amplitude. */
    struct RotorSwing
    {
        bool doppler;
        bool oneRotor; // with one microphone (or one channel) both channels see the rotor at the same place
        float leftOffset, rightOffset;
        const float* slotLines[4];
        int size;
        SimdFloat depth, base, vibrato, modDepth, tone, open;

        void swingSlots (float* shaped, float* goals, SimdFloat s, SimdFloat t, SimdFloat writePositions) const noexcept
        {
            SimdFloat p = SimdFloat::load (shaped);
            if (doppler)
                p = p + (readCubicFrom (slotLines, size, writePositions, s * depth + base) - p) * vibrato;

            p = p * (SimdFloat (1.0f) + s * modDepth);
            p.store (shaped);
            brightnessGoal (tone, open, t).store (goals);
        }

        static void rotorSines (float offset, SimdFloat turns, SimdFloat& s, SimdFloat& t) noexcept
        {
            SimdFloat u, ahead;
            rotorPositions (SimdFloat (offset), turns, u, ahead);
            s = rotorSine (u);
            t = rotorSine (ahead);
        }

        template <int channelCount>
        void run (RestingChunk<channelCount>& chunk, int count) const noexcept
        {
            // The last group's spare samples hold harmless values: a read at position 0.
            for (int k = count; k < ((count + 3) & ~3); ++k)
            {
                chunk.phases[k] = chunk.writes[k] = 0.0f;
                for (int c = 0; c < channelCount; ++c)
                    chunk.shaped[k * channelCount + c] = 0.0f;
            }

            for (int k = 0; k < count; k += 4)
            {
                const SimdFloat phase4 = SimdFloat::load (chunk.phases + k), write4 = SimdFloat::load (chunk.writes + k);
                SimdFloat sLeft, tLeft;
                rotorSines (leftOffset, phase4, sLeft, tLeft);

                if constexpr (channelCount == 2)
                {
                    SimdFloat sRight = sLeft, tRight = tLeft;
                    if (! oneRotor)
                        rotorSines (rightOffset, phase4, sRight, tRight);

                    swingSlots (chunk.shaped + 2 * k, chunk.goals + 2 * k, interleaveLow (sLeft, sRight),
                                interleaveLow (tLeft, tRight), interleaveLow (write4, write4));
                    swingSlots (chunk.shaped + 2 * k + 4, chunk.goals + 2 * k + 4, interleaveHigh (sLeft, sRight),
                                interleaveHigh (tLeft, tRight), interleaveHigh (write4, write4));
                }
                else
                {
                    swingSlots (chunk.shaped + k, chunk.goals + k, sLeft, tLeft, write4);
                }
            }
        }
    };

    /** A block with every smoother at rest (nearly always). The presence peak and the brightness
        are recursions and run sample by sample; between them the rotor, the Doppler read and the
        amplitude depend on neither, and run four lanes at a time across samples (the rotor, per
        microphone) and across samples and channels (RotorSwing). The lanes compute what
        runGliding computes, so the samples are the same. The two recursions are pipelined: one
        chunk's brightness runs beside the next chunk's presence peak, so neither waits on its own
        chain alone. */
    template <typename T>
    inline void runResting (RotaryCabinet& cab, State& now, ChannelFilters<T>& st, const LaneIo<T>& io, int n) noexcept
    {
        constexpr bool twoChannels = twoChannelLanes<T>;
        constexpr int channelCount = twoChannels ? 2 : 1;
        const bool haveLines = cab.hasLines();
        float* const delayLeft = haveLines ? cab.lineLeft.data() : nullptr;
        float* const delayRight = haveLines ? cab.lineRight.data() : nullptr;
        const int size = cab.lineSize;
        const VoicingLanes<T> voicing (now.voicing);
        const T amount (now.amount), smoothing16Hz (cab.coeff16Hz);
        const T offsets = micOffsets<T> (now);

        const RotorSwing swing { now.vibrato > 0.001f && haveLines,
                                 ! twoChannels || sameBits (laneOf (offsets, 0), laneOf (offsets, 1)),
                                 laneOf (offsets, 0),
                                 laneOf (offsets, 1),
                                 { delayLeft, twoChannels ? delayRight : delayLeft, delayLeft, twoChannels ? delayRight : delayLeft },
                                 size,
                                 SimdFloat (cab.delayDepth),
                                 SimdFloat (cab.baseDelay),
                                 SimdFloat (now.vibrato),
                                 SimdFloat (now.voicing.modDepth),
                                 SimdFloat (now.voicing.tone),
                                 SimdFloat (now.voicing.open) };

        // The first pass writes a chunk into the lines before the second reads them, so a chunk
        // may not reach the oldest sample a read can still want.
        int chunk = maxRestingChunk;
        if (haveLines)
            chunk = std::clamp (size - static_cast<int> (std::ceil (cab.baseDelay + cab.delayDepth)) - 4, 1, maxRestingChunk);

        // The rotor and the write position live in locals: the sample stores could otherwise alias them.
        float phase = now.rotorPhase;
        int write = now.writePosition;
        const float increment = cab.phaseIncrement;

        // First pass, one sample: the presence peak, the rotor's phase and the lines.
        const auto presenceStep = [&] (RestingChunk<channelCount>& into, int k, int at, int) noexcept VELMOR_INLINE_STEP
        {
            const T p = presencePeak (voicing, st, io.read (at));
            phase = advanceRotor (phase, increment);
            into.phases[k] = phase;
            into.writes[k] = static_cast<float> (write);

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

        const auto swingChunk = [&swing] (RestingChunk<channelCount>& chunkOf, int count) noexcept
        { swing.run (chunkOf, count); };

        // Third pass, one sample: the brightness and the mix with the input.
        const auto brightnessStep = [&] (const RestingChunk<channelCount>& from, int k, int at) noexcept VELMOR_INLINE_STEP
        {
            const T in = io.read (at);
            const int slot = k * channelCount;
            const T wet = brightness (voicing, st, loadChannels<T> (from.shaped + slot), loadChannels<T> (from.goals + slot),
                                      smoothing16Hz);
            io.write (at, in + (wet - in) * amount);
        };

        RestingChunk<channelCount> chunks[2];
        runChunkPipeline (chunks, n, chunk, presenceStep, swingChunk, brightnessStep);

        now.rotorPhase = phase;
        now.writePosition = write;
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
    baseDelay = static_cast<float> (0.001 * fs);
    delayDepth = static_cast<float> (0.44 * 0.001 * fs);

    reset();
    appliedMode = -1;
}

void RotaryCabinet::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    state = {};
    targets = {};
}

void RotaryCabinet::configure (Cabinet newMode, bool twoMics, float rotorHz, float newSpacingTarget,
                               float newAngleTarget) noexcept
{
    mode = static_cast<int> (newMode);
    targets.amount = 1.0f;
    targets.micSpread = twoMics ? 1.0f : 0.0f;
    phaseIncrement = static_cast<float> (rotorHz / sampleRate);
    targets.spacing = newSpacingTarget;
    targets.angle = newAngleTarget;
}

void RotaryCabinet::applyMode() noexcept
{
    if (mode == appliedMode)
        return;

    if (mode > 0)
    {
        const bool isFull = (mode == 2);
        const double fs = sampleRate;

        voicingTarget.modDepth = isFull ? 0.65f : 0.35f;
        voicingTarget.steep = isFull ? 1.0f : 0.0f;

        // +2 dB peaking equaliser at 1.5 kHz with Q 1.5.
        const double w = w1500Hz / fs;
        const double a = std::pow (10.0, 0.05);
        const double alpha = std::sin (w) / 3.0;
        const double a0 = 1.0 + alpha / a;
        voicingTarget.peak = { static_cast<float> ((1.0 + alpha * a) / a0),
                               static_cast<float> (-2.0 * std::cos (w) / a0),
                               static_cast<float> ((1.0 - alpha * a) / a0),
                               static_cast<float> (-2.0 * std::cos (w) / a0),
                               static_cast<float> ((1.0 - alpha / a) / a0) };

        voicingTarget.tone = onePoleCoefficient (isFull ? w1500Hz : w5000Hz, fs);
        voicingTarget.open = onePoleCoefficient (w20000Hz, fs);

        if (appliedMode <= 0)
        {
            state.voicing = voicingTarget;
            std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
            std::fill (lineRight.begin(), lineRight.end(), 0.0f);
        }
    }

    appliedMode = mode;
    full = (mode == 2);
}

bool RotaryCabinet::smoothersRest() const noexcept
{
    const State& s = state;
    return sameBits (s.amount, smoothToward (s.amount, targets.amount, coeff10ms))
           && sameBits (s.voicing, glide (s.voicing, voicingTarget, coeff10ms))
           && sameBits (s.micSpread, smoothToward (s.micSpread, targets.micSpread, coeff50ms))
           && sameBits (s.spacing, smoothToward (s.spacing, targets.spacing, coeff50ms))
           && sameBits (s.angle, turnToward (s.angle, targets.angle, coeff50ms))
           && sameBits (s.vibrato, smoothToward (s.vibrato, full ? 1.0f : 0.0f, coeff333Hz));
}

template <typename T, bool resting>
void RotaryCabinet::runBlock (float* const* channels, int n) noexcept
{
    const LaneIo<T> io { channels[0], twoChannelLanes<T> ? channels[1] : nullptr,
                         twoChannelLanes<T> && targets.micSpread > 0.5f };

    // At rest the amount holds for the block, so a block below the threshold passes straight
    // through; the state stands as it is.
    if (resting && state.amount <= 0.001f)
    {
        for (int k = 0; k < n; ++k)
            io.write (k, io.read (k));
        return;
    }

    // The running state lives in a local for the block: the sample stores could otherwise alias
    // it, and every member would be reloaded after each one.
    State now = state;
    ChannelFilters<T> filters = stateLanes<T> (now.left, now.right);

    if constexpr (resting)
        runResting (*this, now, filters, io, n);
    else
        runGliding (*this, now, filters, io, n);

    keepStateLanes (filters, now.left, now.right);
    state = now;
}

void RotaryCabinet::process (float* const* channels, int numChannels, int n) noexcept
{
    applyMode();

    if (numChannels <= 0 || channels == nullptr)
        return;

    // Once everything has come to rest (nearly always), the block runs without the smoothers'
    // steps: the same samples for less work. Both layouts run one set of kernels over lanes:
    // float the one channel of a mono block, SimdFloat the two side by side.
    const bool resting = smoothersRest();

    if (numChannels >= 2)
    {
        if (resting)
            runBlock<SimdFloat, true> (channels, n);
        else
            runBlock<SimdFloat, false> (channels, n);
    }
    else
    {
        if (resting)
            runBlock<float, true> (channels, n);
        else
            runBlock<float, false> (channels, n);
    }
}

void RotaryCabinet::copyRunningState (const RotaryCabinet& other) noexcept
{
    const bool sameLines = lineSize == other.lineSize && lineLeft.size() == other.lineLeft.size()
                           && lineRight.size() == other.lineRight.size();
    state = other.state;

    if (sameLines)
    {
        std::copy (other.lineLeft.begin(), other.lineLeft.end(), lineLeft.begin());
        std::copy (other.lineRight.begin(), other.lineRight.end(), lineRight.begin());
    }
    else if (state.writePosition >= lineSize)
    {
        state.writePosition = 0;
    }

    // The voicing above was made for the other cabinet's mode; take that mode and its target
    // with it, or a cabinet that has not run since prepare would treat its first block as a
    // fresh start and wipe the delay lines it was just handed (a dropout in Full).
    appliedMode = other.appliedMode;
    full = other.full;
    voicingTarget = other.voicingTarget;
}

} // namespace velmor
