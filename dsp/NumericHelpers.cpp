#include "dsp/NumericHelpers.h"

#include <cmath>

namespace velmor
{

EqualPowerTable::EqualPowerTable()
{
    constexpr double halfPi = 1.5707963267948966;

    for (int i = 0; i < size; ++i)
    {
        const double theta = (static_cast<double> (i) / static_cast<double> (size - 1)) * halfPi;
        c[(size_t) i] = static_cast<float> (std::cos (theta));
        s[(size_t) i] = static_cast<float> (std::sin (theta));
    }
}

const EqualPowerTable& EqualPowerTable::get()
{
    // Function-local static: initialised once, thread-safe, never on the audio thread after prepare.
    static const EqualPowerTable table;
    return table;
}

} // namespace velmor
