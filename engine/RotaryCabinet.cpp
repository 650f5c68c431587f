#include "engine/RotaryCabinet.h"

namespace velmor
{

void RotaryCabinet::prepare (double hostRate) noexcept
{
    sampleRate = hostRate < 8000.0 ? 8000.0 : hostRate;
    reset();
}

void RotaryCabinet::reset() noexcept {}

void RotaryCabinet::configure (int newMode, bool, float, float, float) noexcept
{
    mode = newMode;
}

void RotaryCabinet::process (float* const*, int, int) noexcept
{
    // The rotor model arrives with the cabinet work; until then the cabinet passes its input.
}

void RotaryCabinet::copyRunningState (const RotaryCabinet&) noexcept {}

} // namespace velmor
