#pragma once

#include "engine/SaturatorFir.h"

namespace velmor
{

/** Resonant two-integrator state-variable filter (trapezoidal) with two OTA saturation models. */
struct OtaFilter
{
    enum Response { lowpass = 0, bandpass = 1, highpass = 2, notch = 3, peak = 4 };
    enum Model { authentic = 0, smooth = 1 };

    /** sqrt (30) in single precision: the ratio between the two integrator gains. */
    static constexpr float gainRatio = 5.47722578f;

    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float q = 0.707f;
    int response = lowpass;
    int model = authentic;
    float g = 0.0f;
    float g1 = 0.0f;
    float g2 = 0.0f;
    float k = 1.0f;
    float d = 1.0f;
    float lastCutoff = -1.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;
    float lp = 0.0f;
    float bp = 0.0f;
    float hp = 0.0f;
    SaturatorFir upSampler;
    SaturatorFir downSampler;

    /** Full coefficient update from cutoff and Q. */
    void recompute() noexcept;

    /** Clears the integrators, the saturator histories and the gain cache. */
    void reset() noexcept;

    /** Takes a new resonance only when it moved by more than 0.05. */
    void updateResonance (float resonance) noexcept;

    /** Takes a new cutoff (prewarped gain) only when it moved by more than 1 Hz. */
    void updateCutoff (float hz) noexcept;

    /** Switches the saturation model; the gain is recomputed with its own prewarping on the next sample. */
    void setModel (int newModel) noexcept;

    float process (float x) noexcept;

    void copyRunningState (const OtaFilter& other) noexcept;

private:
    float processAuthentic (float x) noexcept;
    float processSmooth (float x) noexcept;
    float selectResponse() const noexcept;
    void setGain (float newG) noexcept;
};

/** The Authentic model's rational prewarping, w (945 - 105 w^2 + w^4) / (945 - 420 w^2 + 15 w^4). */
float rationalTan (float w) noexcept;

} // namespace velmor
