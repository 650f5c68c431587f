#pragma once

#include <cstdint>

namespace velmor
{

/** The modulation oscillator: five waveforms, rate glide, smoothed output, cycle trigger. */
struct Lfo
{
    double sampleRate = 44100.0;
    int waveform = 0;
    float targetRate = 1.0f;
    float currentRate = 1.0f;
    double phase = 0.0;
    float output = 0.0f;
    float previousOutput = 0.0f;
    float smoothedOutput = 0.0f;
    bool trigger = false;
    float heldRandom = 0.0f;
    std::uint32_t randomState = 0x12345678u;

    void prepare (double rate) noexcept;
    void reset() noexcept;
    void setTargetRate (float hz) noexcept;
    void setWaveform (int index) noexcept;

    /** Advances one sample; afterwards smoothedOutput and trigger describe this sample. */
    void step() noexcept;

    void copyRunningState (const Lfo& other) noexcept;
};

} // namespace velmor
