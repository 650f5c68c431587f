#include "engine/ChannelVoice.h"

namespace velmor
{

void ChannelVoice::prepare (double rate) noexcept
{
    sampleRate = rate;
    reset();
}

void ChannelVoice::reset() noexcept
{
    envelopeLevel = 0.0f;
}

void ChannelVoice::setModel (int newModel) noexcept
{
    model = newModel;
}

void ChannelVoice::setAttack (float ms) noexcept
{
    attackMs = ms < 0.1f ? 0.1f : ms;
}

void ChannelVoice::setRelease (float ms) noexcept
{
    releaseMs = ms;
}

float ChannelVoice::process (float x, float, bool) noexcept
{
    // The filter arrives with the voice model; until then the voice passes its input.
    return x;
}

void ChannelVoice::copyRunningState (const ChannelVoice& other) noexcept
{
    lastCutoff = other.lastCutoff;
    envelopeLevel = other.envelopeLevel;
}

} // namespace velmor
