/*
 * Implements the voice's out-of-line members: setup at a sample rate, clearing, copying another
 * voice's running state, and packing its modulation state into a VoiceSweep and back. prepare sets
 * the three glides' start values and then calls reset, so every glide begins at rest. sweep() and
 * takeSweep() form a round trip: callers take the state, run sweepStep or sweepSteps on it, and
 * write back only what those steps change.
 */
#include "dsp/ChannelVoice.h"

#include <cstdint>

namespace velmor
{

ChannelVoice::ChannelVoice() noexcept
{
    // Voices side by side differ in their low address bits, so each starts from a different seed.
    const auto address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    seedNoise (address ^ 12345u);
}

void ChannelVoice::prepare (double rate) noexcept
{
    sampleRate = rate;
    filter.sampleRate = rate;
    filter.recompute();
    filter.reset();
    sampleHold.prepare (rate);
    envelope.prepare (rate);

    centre.prepare (rate);
    resonance.prepare (rate);
    depth.prepare (rate);
    // Start values of 500 Hz, Q 1 and 2 octaves hold until settings set new targets.
    centre.setCurrentAndTarget (500.0f);
    resonance.setCurrentAndTarget (1.0f);
    depth.setCurrentAndTarget (2.0f);

    reset();
}

void ChannelVoice::reset() noexcept
{
    filter.reset();
    sampleHold.reset();
    envelope.reset();
    centre.snapToTarget();
    resonance.snapToTarget();
    depth.snapToTarget();
}

void ChannelVoice::copyRunningState (const ChannelVoice& other, bool withFilter) noexcept
{
    // With withFilter false, this voice's filter state is left as it is, and everything else is
    // still copied.
    if (withFilter)
        filter.copyRunningState (other.filter);
    sampleHold.copyRunningState (other.sampleHold);
    envelope.level = other.envelope.level;
    centre.current = other.centre.current;
    resonance.current = other.resonance.current;
    depth.current = other.depth.current;
    lastCutoff = other.lastCutoff;
}

bool ChannelVoice::sharesFilterModulationWith (const ChannelVoice& other) const noexcept
{
    // Only Filter mode qualifies, since the other modes read each voice's own S&H or envelope;
    // every input is compared bit for bit, so one sweep's result serves both voices.
    return mode == Mode::filter && other.mode == Mode::filter
           && filter.model == other.filter.model && sameBits (filter.sampleRate, other.filter.sampleRate)
           && sameBits (sweep(), other.sweep());
}

VoiceSweep<float> ChannelVoice::sweep() const noexcept
{
    // At 44100 Hz the upper cutoff is min(17640, 5000) = 5000 Hz, and the ceiling is 17640 Hz.
    return { centre.current, centre.target, centre.coefficient,
             resonance.current, resonance.target, resonance.coefficient,
             depth.current, depth.target, depth.coefficient,
             lastCutoff, filter.tuning(),
             upperCutoffFor (sampleRate), static_cast<float> (0.4 * filter.sampleRate), static_cast<float> (filter.sampleRate) };
}

void ChannelVoice::takeSweep (const VoiceSweep<float>& s) noexcept
{
    // Targets and coefficients are not copied back, because steps never change them.
    centre.current = s.centre;
    resonance.current = s.resonance;
    depth.current = s.depth;
    lastCutoff = s.cutoff;
    filter.tuning() = s.filter;
}

} // namespace velmor
