#pragma once

#include <cstdint>

namespace velmor
{

/** The modulation oscillator: five waveforms, rate glide, smoothed output, cycle trigger. */
struct Lfo
{
    enum Waveform { triangle = 0, sine = 1, square = 2, sawtooth = 3, random = 4 };

    double sampleRate = 44100.0;
    double period = 1.0 / 44100.0;
    float phase = 0.0f;
    float targetRate = 1.0f;
    float currentRate = 1.0f;
    float rateTime = 0.5f;
    float rateCoefficient = 0.0f;
    int waveform = triangle;
    float output = 0.0f;
    float previousOutput = 0.0f;
    bool trigger = false;
    float smoothedOutput = 0.0f;
    float outputCoefficient = 1.0f;
    float heldRandom = 0.0f;
    std::uint32_t randomState = 1;

    /** Seeds the "Random" waveform differently for every instance. */
    Lfo() noexcept;

    void prepare (double rate) noexcept;
    void reset() noexcept;
    void setTargetRate (float hz) noexcept;
    void setWaveform (int index) noexcept;

    /** Any nonzero seed; zero is replaced by 1. */
    void seedRandom (std::uint32_t seed) noexcept { randomState = seed != 0 ? seed : 1u; }

    /** Advances one sample; afterwards smoothedOutput and trigger describe this sample. */
    void step() noexcept;

    void copyRunningState (const Lfo& other) noexcept;
};

} // namespace velmor
