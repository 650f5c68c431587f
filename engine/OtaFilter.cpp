/*
 * Coefficient and state handling. recompute derives the integrator gains and d from cutoff and Q.
 * reset and setModel set lastCutoff to -1 so the next updateCutoff recomputes the gain.
 * copyRunningState copies the integrators, node values and saturator histories.
 */
#include "engine/OtaFilter.h"

#include <cmath>

namespace velmor
{

void OtaFilter::recompute() noexcept
{
    const double fc = clampValue (static_cast<double> (cutoff), 20.0, 0.4 * sampleRate);
    const double w = fc * 3.141592653589793 / sampleRate;

    if (model == smooth)
        setGain (static_cast<float> (std::tan (w)));
    else
        setGain (rationalTan (static_cast<float> (w)));

    lastCutoff = cutoff;
    // Q below 0.5 counts as 0.5, so k never exceeds 2.
    k = 1.0f / (q > 0.5f ? q : 0.5f);
    d = 1.0f / (1.0f + k * g1 + g1 * g2);
}

void OtaFilter::reset() noexcept
{
    s1 = s2 = 0.0f;
    lp = bp = hp = 0.0f;
    upSampler.reset();
    downSampler.reset();
    linearDownSampler.reset();
    lastCutoff = -1.0f;
}

void OtaFilter::setModel (int newModel) noexcept
{
    model = newModel;
    lastCutoff = -1.0f;
}

void OtaFilter::copyRunningState (const OtaFilter& other) noexcept
{
    s1 = other.s1;
    s2 = other.s2;
    lp = other.lp;
    bp = other.bp;
    hp = other.hp;
    upSampler.copyRunningState (other.upSampler);
    downSampler.copyRunningState (other.downSampler);
    linearDownSampler.copyRunningState (other.linearDownSampler);
}

} // namespace velmor
