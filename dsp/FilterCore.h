#pragma once

#include "dsp/ChannelVoice.h"
#include "dsp/DcBlocker.h"
#include "dsp/Lfo.h"
#include "dsp/Modes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/ShortDelay.h"

#include <array>
#include <cstdint>

namespace velmor
{

/** Oscillator, two voices and their DC blockers: the filter at one chain's rate. */
struct FilterCore
{
    double sampleRate = 44100.0;
    Lfo oscillator;
    std::array<ChannelVoice, 2> voices;
    std::array<DcBlocker, 2> inputBlockers;
    std::array<DcBlocker, 2> outputBlockers;
    std::array<ShortDelay, 2> inputDelays; // the blocked input, lined up with the Smooth model's saturated path
    Mode mode = Mode::filter;
    float mix = 0.5f;
    float mixInForce = 0.5f; // the mix at the end of the last process; glided from to the new one
    bool mixSettled = false; // false after a reset: the next process starts at its mix
    Response response = Response::lowpass;
    Mode pendingMode = Mode::filter;
    bool hasPendingMode = false;
    Response pendingResponse = Response::lowpass;
    bool hasPendingResponse = false;

    /** One block's settings; values outside the controls' ranges are held to them. */
    struct Settings
    {
        Mode mode = Mode::filter;
        float lfoRate = 1.0f; // Hz
        float range = 500.0f; // the sweep's centre, Hz
        float resonance = 0.707f;
        float depth = 2.0f; // octaves
        float sensitivity = 6.0f;
        float attack = 1.5f; // ms
        float mix = 0.5f; // wet share, 0..1
        Response response = Response::lowpass;
        Waveform waveform = Waveform::triangle;
        OtaModel model = OtaModel::authentic;
    };

    void prepare (double rate) noexcept;
    void reset() noexcept;

    /** Takes the settings for the next process(); mode and response change at its start. */
    void applySettings (const Settings& s) noexcept;

    void setRelease (float ms) noexcept;

    /** Core samples by which the Smooth model's input and dry signal are delayed, to line up with
        its saturated path (OtaFilter::smoothStageDelay); the chain delays the Authentic model's
        output by as much (ProcessingChain::alignment). */
    void setAlignment (int coreSamples) noexcept;

    /** True when the voices run the Smooth model. */
    bool isSmooth() const noexcept { return voices[0].filter.model == OtaModel::smooth; }
    /** Continues the other core; without filters, the voices' filters and the output blockers keep
        their own state (a core running the other OTA model is on another timeline: see setAlignment). */
    void copyRunningState (const FilterCore& other, bool filters = true) noexcept;

    /** Processes the first min(numChannels, 2) channels of m samples in place. */
    void process (float* const* channels, int numChannels, int m) noexcept;

    /** True when silence in would change nothing that shapes later output, beyond the free-running
        modulation: every glide on its target, no mode or response waiting, the filters' and DC
        blockers' states within stateLimit and, in Envelope mode, the envelope levels below
        levelLimit (in the other modes the level stands still). */
    bool isAtRest (float stateLimit, float levelLimit) const noexcept;

    /** samples of silence at once, for the modulation only (the audio path is not run): the
        oscillator and the sample-and-hold clocks and draws land where process() would take them;
        their smoothing restarts at the raw values (runSilentModulation brings it back). */
    void skipSilence (std::int64_t samples) noexcept;

    /** samples of silence one by one through the modulation only, as process() runs it. */
    void runSilentModulation (std::int64_t samples) noexcept;

    /** The voices' filters tune afresh at the next sample (OtaFilter::forgetTuning). */
    void forgetTuning() noexcept;

    /** Samples of runSilentModulation after which the smoothing that skipSilence restarts has
        forgotten where it started (25 time constants of the oscillator's output smoothing). */
    std::int64_t modulationMemory() const noexcept;

private:
    /** The wet and dry gains across one process call: equal power at the new mix by its last
        sample, glided there from the last call's mix along the same law when "mix" moved. */
    struct MixGains
    {
        float wet, dry; // at the new mix
        bool gliding;
        float from, step; // mix fraction at sample k: from + step (k + 1)
        int last;
        const EqualPowerTable* table;

        void at (int k, float& wetGain, float& dryGain) const noexcept
        {
            if (! gliding || k == last)
            {
                wetGain = wet;
                dryGain = dry;
                return;
            }

            const auto g = table->lookup (from + step * (float) (k + 1));
            wetGain = g.sinGain;
            dryGain = g.cosGain;
        }
    };

    MixGains beginMix (int m) noexcept;

    /** process() for one channel (T = float) or two side by side (T = SimdFloat). */
    template <typename T, bool smooth>
    void run (float* const* channels, int m, const MixGains& gains) noexcept;
};

} // namespace velmor
