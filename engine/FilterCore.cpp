#include "engine/FilterCore.h"

#include "engine/NumericHelpers.h"
#include "engine/OtaFilterPair.h"

#include <cmath>

namespace velmor
{

namespace
{
    /** Non-finite input becomes silence; anything else is limited to +-10. */
    inline float conditionInput (float x) noexcept
    {
        return std::isfinite (x) ? clampValue (x, -10.0f, 10.0f) : 0.0f;
    }
}

void FilterCore::prepare (double rate) noexcept
{
    sampleRate = rate;
    oscillator.prepare (rate);

    for (auto& v : voices)
        v.prepare (rate);

    for (auto& b : inputBlockers)
        b.prepare (rate);

    for (auto& b : outputBlockers)
        b.prepare (rate);

    reset();
}

void FilterCore::reset() noexcept
{
    oscillator.reset();

    for (auto& v : voices)
        v.reset();

    for (auto& b : inputBlockers)
        b.reset();

    for (auto& b : outputBlockers)
        b.reset();
}

void FilterCore::applySettings (int newMode, float rate, float range, float resonance, float depth,
                                float sensitivity, float attack, float newMix, int newFilterType,
                                int waveform, int otaModel) noexcept
{
    pendingMode = newMode;
    hasPendingMode = true;
    oscillator.setTargetRate (rate);

    const float centre = clampValue (range, 80.0f, 3000.0f);
    const float q = clampValue (resonance, 0.5f, 10.0f);
    const float octaves = clampValue (depth, 0.5f, 4.0f);

    for (auto& v : voices)
    {
        v.setCentreTarget (centre);
        v.setResonanceTarget (q);
        v.setDepthTarget (octaves);
        v.setSensitivity (sensitivity);
        v.setAttack (attack);

        // Only a real change invalidates the gain cache; the integrator states carry over.
        if (v.getModel() != otaModel)
            v.setModel (otaModel);
    }

    mix = clampValue (newMix, 0.0f, 1.0f);
    pendingFilterType = newFilterType;
    hasPendingFilterType = true;
    oscillator.setWaveform (waveform);
}

void FilterCore::applySettings (const BlockSettings& s, float rate, const DiscreteSettings& discrete) noexcept
{
    applySettings (discrete.mode, rate, s.range, s.resonance, s.depth, s.sensitivity, s.attack,
                   s.mix, discrete.filterType, discrete.waveform, discrete.otaModel);
}

void FilterCore::setRelease (float ms) noexcept
{
    for (auto& v : voices)
        v.setRelease (ms);
}

void FilterCore::copyRunningState (const FilterCore& other) noexcept
{
    oscillator.copyRunningState (other.oscillator);

    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i].copyRunningState (other.voices[i]);
        inputBlockers[i].copyRunningState (other.inputBlockers[i]);
        outputBlockers[i].copyRunningState (other.outputBlockers[i]);
    }
}

void FilterCore::process (float* const* channels, int numChannels, int m) noexcept
{
    if (hasPendingMode)
    {
        mode = pendingMode;
        for (auto& v : voices)
            v.setMode (mode);
        hasPendingMode = false;
    }

    if (hasPendingFilterType)
    {
        filterType = pendingFilterType;
        for (auto& v : voices)
            v.setFilterType (filterType);
        hasPendingFilterType = false;
    }

    const float angle = mix * 1.5707963705062866f;
    const float wetGain = std::sin (angle);
    const float dryGain = std::cos (angle);
    const int channelsToRun = numChannels < 2 ? numChannels : 2;

    // Both channels through the Authentic model: their filters are solved side by side.
    if (channelsToRun == 2 && voices[0].filter.model != OtaFilter::smooth && voices[1].filter.model != OtaFilter::smooth)
    {
        float* const left = channels[0];
        float* const right = channels[1];

        for (int k = 0; k < m; ++k)
        {
            oscillator.step();
            const float modulation = oscillator.smoothedOutput;
            const bool trigger = oscillator.trigger;

            const float dLeft = inputBlockers[0].process (conditionInput (left[k]));
            voices[0].modulate (dLeft, modulation, trigger);
            const float dRight = inputBlockers[1].process (conditionInput (right[k]));
            voices[1].modulate (dRight, modulation, trigger);

            float yLeft, yRight;
            processAuthenticPair (voices[0].filter, voices[1].filter, dLeft, dRight, yLeft, yRight);

            const float wLeft = outputBlockers[0].process (voices[0].output (yLeft));
            left[k] = clampValue (wLeft * wetGain + dLeft * dryGain, -1.5f, 1.5f);
            const float wRight = outputBlockers[1].process (voices[1].output (yRight));
            right[k] = clampValue (wRight * wetGain + dRight * dryGain, -1.5f, 1.5f);
        }

        return;
    }

    for (int k = 0; k < m; ++k)
    {
        oscillator.step();
        const float modulation = oscillator.smoothedOutput;
        const bool trigger = oscillator.trigger;

        for (int j = 0; j < channelsToRun; ++j)
        {
            const float d = inputBlockers[(size_t) j].process (conditionInput (channels[j][k]));
            float w = voices[(size_t) j].process (d, modulation, trigger);
            w = outputBlockers[(size_t) j].process (w);
            channels[j][k] = clampValue (w * wetGain + d * dryGain, -1.5f, 1.5f);
        }
    }
}

} // namespace velmor
