#pragma once

namespace velmor
{

/** Rotating-speaker cabinet, run at the host rate after the filter chain. */
struct RotaryCabinet
{
    double sampleRate = 44100.0;
    int mode = 0;

    void prepare (double hostRate) noexcept;
    void reset() noexcept;

    /** Per-block settings, already in the cabinet's units (see the cabinet stage of the engine). */
    void configure (int newMode, bool micSwitch, float rotorHz, float spacingTarget, float angleTarget) noexcept;

    /** Processes the first min(numChannels, 2) channels of n samples in place. */
    void process (float* const* channels, int numChannels, int n) noexcept;

    void copyRunningState (const RotaryCabinet& other) noexcept;
};

} // namespace velmor
