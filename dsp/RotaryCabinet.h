#pragma once

#include "dsp/Lanes.h"
#include "dsp/Modes.h"

#include <array>
#include <cmath>
#include <vector>

namespace velmor
{

/** Rotating-speaker cabinet: one rotor picked up by one or two microphones, run at the host rate
    after the filter chain. Presence peak, amplitude and brightness modulation, and in the Full
    setting a Doppler vibrato with a darker, steeper tone filter. */
struct RotaryCabinet
{
    /** The tone a mode gives: the presence peak's b0, b1, b2, a1, a2, the amplitude modulation
        depth, the brightness's closed and open corners (one-pole coefficients) and its mix from
        the first to the second stage. The running one glides to the mode's. */
    struct Voicing
    {
        std::array<float, 5> peak { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        float modDepth = 0.0f;
        float tone = 0.0f;
        float open = 1.0f;
        float steep = 0.0f;
    };

    /** One channel's running filters (lanes of T, as the kernels run them): the presence peak's
        x1, x2, y1, y2, then the brightness one-poles' moving corner and their two stages. */
    template <typename T>
    struct ChannelFilters
    {
        T x1, x2, y1, y2;
        T tone, z1, z2;
    };

    /** Everything that carries on from one block to the next, but the delay lines. */
    struct State
    {
        float rotorPhase = 0.0f;
        float amount = 0.0f; // how much of the cabinet is heard
        float micSpread = 0.0f; // 0 with one microphone, 1 with two
        float spacing = 0.5f; // turns between the two microphones
        float angle = 0.0f; // turns
        float vibrato = 0.0f; // the Doppler's share: 1 in Full
        Voicing voicing;
        ChannelFilters<float> left {}, right {};
        int writePosition = 0;
    };

    /** Where configure sends the glides of State. */
    struct Targets
    {
        float amount = 0.0f;
        float micSpread = 0.0f;
        float spacing = 0.5f;
        float angle = 0.0f;
    };

    double sampleRate = 44100.0;
    int mode = 0; // requested, as a Cabinet value: 1 Subtle, 2 Full
    int appliedMode = -1; // the mode the voicing target was made for; 0 or less means a fresh start
    bool full = false;

    float phaseIncrement = 6.8f / 44100.0f;
    float coeff10ms = 0.0f;
    float coeff16Hz = 0.0f;
    float coeff333Hz = 0.0f;
    float coeff50ms = 0.0f;

    Targets targets;
    Voicing voicingTarget;
    State state;

    int lineSize = 0;
    float baseDelay = 0.0f;
    float delayDepth = 0.0f;
    std::vector<float> lineLeft;
    std::vector<float> lineRight;

    /** Sizes the delay lines (the only allocation) and derives every rate-dependent coefficient. */
    void prepare (double hostRate);
    void reset() noexcept;

    /** Per-block settings: the cabinet (Subtle or Full), 2-mic switch, rotor speed in Hz, mic
        spacing and mic angle in turns. Also raises the amount target to 1. */
    void configure (Cabinet newMode, bool twoMics, float rotorHz, float newSpacingTarget, float newAngleTarget) noexcept;

    /** Processes the first min(numChannels, 2) channels of n samples in place. */
    void process (float* const* channels, int numChannels, int n) noexcept;

    /** Carries the rotor and every running filter over from another chain's cabinet. */
    void copyRunningState (const RotaryCabinet& other) noexcept;

    /** True when the delay lines are sized for this cabinet's rate. */
    bool hasLines() const noexcept
    {
        return lineSize > 0 && (int) lineLeft.size() >= lineSize && (int) lineRight.size() >= lineSize;
    }

private:
    void applyMode() noexcept;

    /** True when no smoother would move in this block: settings only change between blocks. */
    bool smoothersRest() const noexcept;

    template <typename T, bool resting>
    void runBlock (float* const* channels, int n) noexcept;
};

/** Parabolic sine of a rotor position in turns, 0 <= u < 1; exact at the quarter turns. With
    a = 2u folded into [0, 1] the half wave is v = 4a (1 - a), negative past half a turn, and
    v + 0.225 v (|v| - 1) pulls it to within 0.002 of sin (2 pi u). */
template <typename T>
inline T rotorSine (T u) noexcept
{
    T a = T (2.0f) * u;
    a = select (a > T (1.0f), T (2.0f) - a, a);

    T v = T (4.0f) * a * (T (1.0f) - a);
    v = negateWhere (u > T (0.5f), v);

    return v + T (0.225f) * v * (absolute (v) - T (1.0f));
}

/** Four-point cubic read from circular lines of size samples, delay samples behind the write
    position (one for all lanes, or each lane's own); lane i reads lines[i] (float reads
    lines[0]), or with StereoSources the two channels side by side. With c = write - delay,
    wrapped into [0, size), its whole part i and fraction f, and the points d, e, g, h at
    i - 1 ... i + 2:
    e + f (0.5 (g - d) + f ((d - 2.5 e + 2 g - 0.5 h) + f (1.5 (e - g) + 0.5 (h - d)))). */
template <typename T, typename Sources>
inline T readCubicFrom (Sources lines, int size, T writePosition, T delay) noexcept
{
    T c = writePosition - delay;
    c = select (c < T (0.0f), c + T (static_cast<float> (size)), c);
    const T f = c - truncateLanes (c);

    T points[4];
    gatherRuns (lines, size, c, -1, points);
    const T d = points[0], e = points[1], g = points[2], h = points[3];

    return e + f * (T (0.5f) * (g - d) + f * ((d - T (2.5f) * e + T (2.0f) * g - T (0.5f) * h) + f * (T (1.5f) * (e - g) + T (0.5f) * (h - d))));
}

template <typename T>
inline T readCubic (const float* const* lines, int size, int writePosition, T delay) noexcept
{
    return readCubicFrom (lines, size, T (static_cast<float> (writePosition)), delay);
}

template <typename T>
inline T readCubic (StereoSources lines, int size, int writePosition, T delay) noexcept
{
    return readCubicFrom (lines, size, T (static_cast<float> (writePosition)), delay);
}

/** readCubic from one line. */
inline float readCubic (const float* line, int size, int writePosition, float delay) noexcept
{
    return readCubicFrom (&line, size, static_cast<float> (writePosition), delay);
}

} // namespace velmor
