#include "engine/Lfo.h"

#include "engine/NumericHelpers.h"

namespace velmor
{

void Lfo::prepare (double rate) noexcept
{
    sampleRate = rate;
    reset();
}

void Lfo::reset() noexcept
{
    phase = 0.0;
    currentRate = targetRate;
    output = previousOutput = smoothedOutput = 0.0f;
    trigger = false;
}

void Lfo::setTargetRate (float hz) noexcept
{
    targetRate = clampValue (hz, 0.05f, 15.0f);
}

void Lfo::setWaveform (int index) noexcept
{
    waveform = (index >= 1 && index <= 4) ? index : 0;
}

void Lfo::step() noexcept
{
    // Waveform synthesis arrives with the modulation sources; until then the oscillator is silent.
    trigger = false;
}

void Lfo::copyRunningState (const Lfo& other) noexcept
{
    phase = other.phase;
    currentRate = other.currentRate;
    output = other.output;
    previousOutput = other.previousOutput;
    trigger = other.trigger;
    smoothedOutput = other.smoothedOutput;
    heldRandom = other.heldRandom;
    randomState = other.randomState;
}

} // namespace velmor
