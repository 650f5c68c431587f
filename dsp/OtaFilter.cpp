/*
 * Tunes, clears and clones one channel's filter: retuned derives the gains in double precision,
 * reset clears nodes and saturator histories, and copyRunningState hands over running state.
 */
#include "dsp/OtaFilter.h"

#include "dsp/SmoothInputStage.h"

#include <cmath>

namespace velmor
{

OtaTuning<float> ota::retuned (OtaTuning<float> t, double sampleRate, OtaModel model) noexcept
{
    const double fc = clampValue (static_cast<double> (t.cutoff), 20.0, 0.4 * sampleRate);
    const double w = fc * 3.141592653589793 / sampleRate;

    t.g = clampValue (model == OtaModel::smooth ? static_cast<float> (std::tan (w)) : rationalTan (static_cast<float> (w)),
                      1.0e-4f, 4.0f);
    t.g1 = t.g * gainRatio;
    t.g2 = t.g / gainRatio;
    t.lastCutoff = t.cutoff;
    // A Q below 0.5 counts as 0.5, so the damping k never exceeds 2.
    t.k = 1.0f / (t.q > 0.5f ? t.q : 0.5f);
    t.d = 1.0f / (1.0f + t.k * t.g1 + t.g1 * t.g2);
    return t;
}

void OtaFilter::reset() noexcept
{
    nodes() = {};
    upSampler.reset();
    downSampler.reset();
    linearDownSampler.reset();
    // Any cutoff of at least 20 Hz differs from -1 by over 1 Hz, so the next updateCutoff retunes.
    lastCutoff = -1.0f;
}

float OtaFilter::smoothInput (float x, float aligned) noexcept
{
    float out = 0.0f;
    SmoothInputStage::run (*this, &x, &aligned, &out, 1, 1);
    return out;
}

void OtaFilter::copyRunningState (const OtaFilter& other) noexcept
{
    // Only the node values come across; this filter keeps its own tuning, model and rate.
    nodes() = other;
    upSampler.copyRunningState (other.upSampler);
    downSampler.copyRunningState (other.downSampler);
    linearDownSampler.copyRunningState (other.linearDownSampler);
}

} // namespace velmor
