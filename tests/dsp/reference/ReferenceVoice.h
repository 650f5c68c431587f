/*
 * Runs the per-sample path for up to two channels. For each sample, FilterCore steps one shared
 * oscillator and then handles each channel: it DC-blocks the input, stores it in a short delay
 * ring, passes it to that channel's ChannelVoice, DC-blocks the wet result and blends it with the
 * dry signal along an equal-power law. ChannelVoice turns the chosen modulation into a cutoff set
 * in octaves around a smoothed centre, lowers resonance at high cutoffs and drives the filter.
 * Mode and filter type given to applySettings wait for the next process call, and copyRunningState
 * carries running state from one core to another.
 */
#pragma once

// Reference transcription of one channel's voice (per-sample order: smoothers,
// modulation by mode, exponential cutoff, resonance tilt, coefficient caching,
// filter) and of the filter core (oscillator, DC blockers, mix, clamps).

#include "ReferenceFilter.h"
#include "ReferenceModulation.h"

namespace velmor::reference
{
struct ChannelVoice
{
    double fs = 44100.0;
    OtaFilter filter;
    SampleAndHold sh;
    EnvelopeFollower env;
    float sensitivity = 6.0f;
    int mode = 0;
    ParamSmoother centre, resonance, depth;
    float lastCutoff = 500.0f;

    void prepare (double sampleRate)
    {
        fs = sampleRate;
        filter.fs = sampleRate;
        filter.recompute();
        filter.s1 = filter.s2 = 0.0f;
        filter.up.reset();
        filter.down.reset();
        filter.linearDown.reset();
        // -1 is below the 20 Hz floor that process clamps cutoffs to, so it never equals a cutoff
        // produced here.
        filter.lastCutoff = -1.0f;
        sh.prepare (sampleRate);
        env.prepare (sampleRate);
        centre.prepare (sampleRate);
        resonance.prepare (sampleRate);
        depth.prepare (sampleRate);
        centre.current = centre.target = 500.0f;
        resonance.current = resonance.target = 1.0f;
        depth.current = depth.target = 2.0f;
        reset();
    }

    void reset()
    {
        filter.s1 = filter.s2 = 0.0f;
        filter.up.reset();
        filter.down.reset();
        filter.linearDown.reset();
        filter.lastCutoff = -1.0f;
        sh.held = sh.slewed = sh.filteredNoise = 0.0f;
        sh.sinceClock = 1.0;
        env.level = 0.0f;
        centre.current = centre.target;
        resonance.current = resonance.target;
        depth.current = depth.target;
    }

    float process (float x, float aligned, float m, bool t)
    {
        const float C = centre.step();
        float R = resonance.step();
        const float D = depth.step();

        // Mode 0 uses the shared oscillator value, mode 1 the sample-and-hold clocked by t, and
        // mode 2 the envelope of x; a source that is not chosen is not stepped and keeps its
        // state.
        float mod = m;
        if (mode == 1)
            mod = sh.step (t);
        else if (mode == 2)
            mod = env.step (x, sensitivity);

        const float e = clampF (mod * D, -10.0f, 10.0f);
        // With mod 0.5, depth 2 and centre 500, e is 1, pow2Approx(1) is 2 and fc is 1000; the
        // ceiling is 5000 at 44100 Hz but 0.4 × the sample rate at low rates, e.g. 3200 at 8000
        // Hz.
        const float p = pow2Approx (e);
        const float fc = clampF (p * C, 20.0f, static_cast<float> (std::min (0.4 * fs, 5000.0)));
        lastCutoff = fc;

        // Above 1 kHz resonance is scaled down linearly, reaching 0.6 at 4 kHz and staying there
        // beyond; at 2500 Hz the factor is 1 - 0.5 * 0.4 = 0.8.
        if (fc > 1000.0f)
        {
            if (fc >= 4000.0f)
                R = R * 0.6f;
            else
                R = R * (1.0f - (fc - 1000.0f) / 3000.0f * 0.4f);
        }
        R = clampF (R, 0.5f, 10.0f);

        // The filter is recomputed only when resonance moves more than 0.05 away from the value
        // last applied, so a slow glide changes Q in steps.
        if (std::abs (R - filter.Q) > 0.05f)
        {
            filter.Q = R;
            filter.recompute();
        }

        filter.updateGain (fc);

        const float y = filter.process (x, aligned);
        return mode == 2 ? y * 0.707f : y;
    }
};

struct FilterCore
{
    double fs = 44100.0;
    Lfo lfo;
    ChannelVoice voices[2];
    DcBlocker inBlock[2], outBlock[2];
    // The blocked input, delayed by `alignment` samples for the Smooth model's filter input and dry.
    float history[2][16] {};
    int historyPos[2] {};
    // Delay read from the 16-slot ring; 16 wraps to the slot just written, as 0 does, so the
    // usable delays are 0 to 15.
    int alignment = 0;
    int mode = 0;
    float mix = 1.0f;
    float mixInForce = 1.0f; // the mix the last block ended at; a new one is glided to
    // Set false by reset, so the first block after it jumps straight to the set mix instead of
    // gliding from mixInForce.
    bool mixSettled = false;
    int filterType = 0;
    int pendingMode = 0;
    bool hasPendingMode = false;
    int pendingFilterType = 0;
    bool hasPendingFilterType = false;

    void prepare (double rate)
    {
        fs = rate;
        lfo.prepare (rate);
        for (auto& v : voices)
            v.prepare (rate);
        for (int j = 0; j < 2; ++j)
        {
            inBlock[j].prepare (rate);
            outBlock[j].prepare (rate);
        }
        reset();
    }

    void reset()
    {
        lfo.reset();
        for (auto& v : voices)
            v.reset();
        for (int j = 0; j < 2; ++j)
        {
            inBlock[j].x1 = inBlock[j].y1 = 0.0f;
            outBlock[j].x1 = outBlock[j].y1 = 0.0f;
            for (auto& v : history[j])
                v = 0.0f;
            historyPos[j] = 0;
        }
        mixSettled = false;
    }

    void applySettings (int newMode, float rate, float range, float res, float dep, float sens,
                        float attackMs, float newMix, int type, int waveform, int model)
    {
        // Mode and filter type are only staged here and change at the start of the next process
        // call; the other values go to smoother targets or take effect at once.
        pendingMode = newMode;
        hasPendingMode = true;
        lfo.targetRate = clampF (rate, 0.05f, 15.0f);
        mix = clampF (newMix, 0.0f, 1.0f);
        pendingFilterType = type;
        hasPendingFilterType = true;
        lfo.waveform = (waveform >= 1 && waveform <= 4) ? waveform : 0;
        for (auto& v : voices)
        {
            v.centre.target = clampF (range, 80.0f, 3000.0f);
            v.resonance.target = clampF (res, 0.5f, 10.0f);
            v.depth.target = clampF (dep, 0.5f, 4.0f);
            v.sensitivity = clampF (sens, 1.0f, 12.0f);
            v.env.setAttack (attackMs);
            if (v.filter.model != model)
            {
                v.filter.model = model;
                v.filter.lastCutoff = -1.0f;
            }
        }
    }

    void setRelease (float ms)
    {
        for (auto& v : voices)
            v.env.setRelease (ms);
    }

    // Copies per-sample state from o: the oscillator's phase, output and random state, the filter
    // and follower state, the smoother positions, the delay rings and the DC blocker memory.
    // Targets, coefficients, mode, the mix setting and alignment stay this core's own.
    void copyRunningState (const FilterCore& o)
    {
        mixInForce = o.mixInForce;
        mixSettled = o.mixSettled;
        lfo.phase = o.lfo.phase;
        lfo.rate = o.lfo.rate;
        lfo.output = o.lfo.output;
        lfo.previousOutput = o.lfo.previousOutput;
        lfo.trigger = o.lfo.trigger;
        lfo.smoothedOutput = o.lfo.smoothedOutput;
        lfo.randomValue = o.lfo.randomValue;
        lfo.randomState = o.lfo.randomState;
        for (int j = 0; j < 2; ++j)
        {
            auto& v = voices[j];
            const auto& ov = o.voices[j];
            v.filter.s1 = ov.filter.s1;
            v.filter.s2 = ov.filter.s2;
            v.filter.lp = ov.filter.lp;
            v.filter.bp = ov.filter.bp;
            v.filter.hp = ov.filter.hp;
            v.filter.up = ov.filter.up;
            v.filter.down = ov.filter.down;
            v.filter.linearDown = ov.filter.linearDown;
            for (int i = 0; i < 16; ++i)
                history[j][i] = o.history[j][i];
            historyPos[j] = o.historyPos[j];
            v.sh.held = ov.sh.held;
            v.sh.slewed = ov.sh.slewed;
            v.sh.filteredNoise = ov.sh.filteredNoise;
            v.sh.sinceClock = ov.sh.sinceClock;
            v.env.level = ov.env.level;
            v.centre.current = ov.centre.current;
            v.resonance.current = ov.resonance.current;
            v.depth.current = ov.depth.current;
            v.lastCutoff = ov.lastCutoff;
            inBlock[j].x1 = o.inBlock[j].x1;
            inBlock[j].y1 = o.inBlock[j].y1;
            outBlock[j].x1 = o.outBlock[j].x1;
            outBlock[j].y1 = o.outBlock[j].y1;
        }
    }

    // channels[j][k], numChannels 1 or 2 (more are ignored), m samples in place.
    void process (float* const* channels, int numChannels, int m)
    {
        if (hasPendingMode)
        {
            mode = pendingMode;
            for (auto& v : voices)
                v.mode = pendingMode;
            hasPendingMode = false;
        }
        if (hasPendingFilterType)
        {
            filterType = pendingFilterType;
            for (auto& v : voices)
                v.filter.response = pendingFilterType;
            hasPendingFilterType = false;
        }

        // These are the end gains for the set mix; a mix of 0.5 gives 0.7071 for both wet and dry.
        const float wetEnd = std::sin (mix * (piF / 2.0f));
        const float dryEnd = std::cos (mix * (piF / 2.0f));
        const bool glide = mixSettled && mixInForce != mix && m > 1;
        const float from = mixInForce;
        const float step = (mix - mixInForce) / (float) m;
        mixInForce = mix;
        mixSettled = true;
        const int nc = std::min (numChannels, 2);

        for (int k = 0; k < m; ++k)
        {
            // A moved mix glides across the block along the equal-power law to the new gains.
            float wetGain = wetEnd, dryGain = dryEnd;
            // Sample k uses position from + step (k + 1), and the last sample uses the exact end
            // gains; from 0 to 1 over four samples the positions are 0.25, 0.5, 0.75 and then 1.
            if (glide && k < m - 1)
                equalPowerGains (from + step * (float) (k + 1), dryGain, wetGain);

            // The oscillator steps once per sample for both channels together, even when
            // numChannels is 0.
            lfo.step();
            const float mod = lfo.smoothedOutput;
            const bool trig = lfo.trigger;
            for (int j = 0; j < nc; ++j)
            {
                float x = channels[j][k];
                x = std::isfinite (x) ? clampF (x, -10.0f, 10.0f) : 0.0f;
                const float dIn = inBlock[j].step (x);
                history[j][historyPos[j]] = dIn;
                // With alignment 3 and write position 5 the read slot is (5 - 3 + 16) & 15 = 2,
                // the sample written three steps earlier.
                const float dAligned = history[j][(historyPos[j] - alignment + 16) & 15];
                historyPos[j] = (historyPos[j] + 1) & 15;
                // Model 1 mixes the delayed input as dry and other models the undelayed one; the
                // voice receives both either way.
                const bool smooth = voices[j].filter.model == 1;
                float w = voices[j].process (dIn, dAligned, mod, trig);
                w = outBlock[j].step (w);
                channels[j][k] = clampF (w * wetGain + (smooth ? dAligned : dIn) * dryGain, -1.5f, 1.5f);
            }
        }
    }
};
} // namespace velmor::reference
