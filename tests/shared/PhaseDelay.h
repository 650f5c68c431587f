#pragma once

#include "dsp/DcBlocker.h"

#include <cmath>
#include <complex>
#include <vector>

namespace velmor::test
{

/** Phase delay in samples, at frequency hz, of y against an impulse at position at, with the filter
    core's input DC blocker (running at coreRate) divided out. The whole turns are taken nearest to
    the delay expected, near. */
inline double phaseDelay (const std::vector<float>& y, int at, double hz, double hostRate, double coreRate, double near)
{
    constexpr double pi = 3.14159265358979323846;

    DcBlocker blocker;
    blocker.prepare (coreRate);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / coreRate);
    const auto blockerResponse = (1.0 - z1) / (1.0 - (double) blocker.r * z1);

    const double w = 2.0 * pi * hz / hostRate;
    std::complex<double> sum = 0.0;
    for (size_t k = 0; k < y.size(); ++k)
        sum += (double) y[k] * std::polar (1.0, -w * (double) k);

    const double phase = -std::arg (sum * std::polar (1.0, w * at) / blockerResponse);
    const double turns = std::round ((near * w - phase) / (2.0 * pi));
    return (phase + 2.0 * pi * turns) / w;
}

} // namespace velmor::test
