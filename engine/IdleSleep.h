#pragma once

#include "engine/BlockSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace velmor
{

/** When an instance fed silence may stop running its chains, and what it owes them when sound
    returns. It falls asleep once its input has been silent for the hold time the engine asks for,
    the engine reports everything at rest and a whole block came out silent. It stays asleep while
    the input is silent and nothing changes (settings and modulation rate as they were when it fell
    asleep); anything else wakes it for the block that brings it. While it sleeps it counts the
    samples the chain's free-running modulation owes, keeping the last stretch (the window) to be
    run one by one at waking, so that the modulation's smoothing is where it would have been.

    With sleeping disabled it still tells when it would sleep and wake (an instance does the same
    things at those moments whether it sleeps or not); only the chains keep running. */
class IdleSleep
{
public:
    /** -120 dBFS: a sample within this of zero is silence. */
    static constexpr float threshold = 1.0e-6f;

    /** True when every sample of the first numChannels channels lies within the threshold (a
        non-finite sample is not silence). */
    static bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;

    /** Off, an instance never stops its chains (one asleep wakes at its next block). */
    void setEnabled (bool shouldSleep) noexcept { enabled = shouldSleep; }
    bool isEnabled() const noexcept { return enabled; }

    /** Awake, with no silence counted. */
    void reset() noexcept;

    /** True from falling asleep to waking, whether the chains stop or not. */
    bool isIdle() const noexcept { return asleep; }

    /** True while the chains are stopped. */
    bool isAsleep() const noexcept { return asleep && enabled; }

    /** True once a block has been slept through since falling asleep. */
    bool hasStopped() const noexcept { return stopped; }

    /** After a block that ran: counts its input's silence; true when the instance should sleep
        now. outputSilent and atRest are only asked for once the silence is long enough. */
    template <typename OutputSilent, typename AtRest>
    bool shouldSleep (bool inputSilent, int n, std::int64_t holdSamples, OutputSilent&& outputSilent, AtRest&& atRest) noexcept
    {
        quietSamples = inputSilent ? quietSamples + n : 0;
        return ! asleep && quietSamples >= holdSamples && outputSilent() && atRest();
    }

    /** Falls asleep with the block's settings and modulation rate. */
    void fallAsleep (const BlockSettings& settings, float rate) noexcept;

    /** True when a block may be slept through: silent input, the same settings and rate. */
    bool staysAsleep (const BlockSettings& settings, float rate, bool inputSilent) const noexcept
    {
        return inputSilent && settings == asleepSettings && rate == asleepRate;
    }

    /** Counts a slept block of n host samples for a chain at factor times the host rate; returns
        the core samples to skip now, everything owed beyond the last window samples. */
    std::int64_t sleepThrough (int n, int factor, std::int64_t window) noexcept;

    /** Wakes; returns the core samples still owed, to be run one by one. */
    std::int64_t wake() noexcept;

private:
    bool enabled = true;
    bool asleep = false;
    bool stopped = false;
    std::int64_t quietSamples = 0;
    std::int64_t owedSamples = 0;
    BlockSettings asleepSettings;
    float asleepRate = 0.0f;
};

} // namespace velmor
