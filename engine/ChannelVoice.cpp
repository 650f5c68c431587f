/*
 * Sets up and synchronises one channel's filter voice. prepare gives the rate to the filter,
 * sample-and-hold, envelope and smoothers, then reset snaps each smoother to its target.
 * copyRunningState lets one voice continue another's sound, and copyModulationState takes just
 * what modulate() wrote. sharesFilterModulationWith decides when that shortcut matches: it
 * compares, bit for bit, every value that modulate() reads in Filter mode.
 */
#include "engine/ChannelVoice.h"

#include <cstdint>
#include <cstring>

namespace velmor
{

ChannelVoice::ChannelVoice() noexcept
{
    // Only the address's low 32 bits seed the noise, mixed with a constant.
    const auto address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    seedNoise (address ^ 12345u);
}

void ChannelVoice::prepare (double rate) noexcept
{
    sampleRate = rate;
    filter.sampleRate = rate;
    // Coefficients are recomputed for the new rate before the integrators are cleared.
    filter.recompute();
    filter.reset();
    sampleHold.prepare (rate);
    envelope.prepare (rate);

    centre.prepare (rate);
    resonance.prepare (rate);
    depth.prepare (rate);
    // These are the starting targets; the reset() below snaps each smoother's current value onto
    // them.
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
    // After snapping, a reset voice starts at its targets instead of gliding from old values.
    centre.snapToTarget();
    resonance.snapToTarget();
    depth.snapToTarget();
}

void ChannelVoice::copyRunningState (const ChannelVoice& other, bool withFilter) noexcept
{
    // With withFilter false, the voice keeps its own filter integrators and takes only the
    // modulation and the held and tracked levels.
    if (withFilter)
        filter.copyRunningState (other.filter);
    sampleHold.copyRunningState (other.sampleHold);
    envelope.level = other.envelope.level;
    centre.current = other.centre.current;
    resonance.current = other.resonance.current;
    depth.current = other.depth.current;
    lastCutoff = other.lastCutoff;
}

namespace
{
    template <typename T>
    bool sameBits (const T& a, const T& b) noexcept
    {
        // memcmp compares bits: a NaN equals the same NaN bits, and +0 differs from -0. So "equal"
        // here means modulate() would produce identical bits.
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    bool sameSmoother (const ParamSmoother& a, const ParamSmoother& b) noexcept
    {
        return sameBits (a.current, b.current) && sameBits (a.target, b.target) && sameBits (a.coefficient, b.coefficient);
    }
}

bool ChannelVoice::sharesFilterModulationWith (const ChannelVoice& other) const noexcept
{
    const auto& f = filter;
    const auto& o = other.filter;

    // Both voices must be in Filter mode, because sample-and-hold and the envelope use per-voice
    // state (noise, input level) that is not compared here.
    return mode == filterMode && other.mode == filterMode
        && sameBits (sampleRate, other.sampleRate)
        && sameSmoother (centre, other.centre) && sameSmoother (resonance, other.resonance)
        && sameSmoother (depth, other.depth)
        && f.model == o.model && sameBits (f.sampleRate, o.sampleRate) && sameBits (f.cutoff, o.cutoff)
        && sameBits (f.q, o.q) && sameBits (f.g, o.g) && sameBits (f.g1, o.g1) && sameBits (f.g2, o.g2)
        && sameBits (f.k, o.k) && sameBits (f.d, o.d) && sameBits (f.lastCutoff, o.lastCutoff);
}

void ChannelVoice::copyModulationState (const ChannelVoice& other) noexcept
{
    centre.current = other.centre.current;
    resonance.current = other.resonance.current;
    depth.current = other.depth.current;
    lastCutoff = other.lastCutoff;
    // These are the filter's coefficient fields that the sharing check compares; the filter's
    // integrator state is left as it is.
    filter.cutoff = other.filter.cutoff;
    filter.q = other.filter.q;
    filter.g = other.filter.g;
    filter.g1 = other.filter.g1;
    filter.g2 = other.filter.g2;
    filter.k = other.filter.k;
    filter.d = other.filter.d;
    filter.lastCutoff = other.filter.lastCutoff;
}

} // namespace velmor
