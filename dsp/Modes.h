#pragma once

namespace velmor
{

// The discrete settings, in the order of their choice lists (the values are the choice indices
// that the host, the presets and the page use).

/** What sweeps the cutoff. */
enum class Mode : int
{
    filter = 0,
    sampleHold = 1,
    envelope = 2
};

/** The filter node that is heard. */
enum class Response : int
{
    lowpass = 0,
    bandpass = 1,
    highpass = 2,
    notch = 3,
    peak = 4
};

/** How the transconductance stages saturate. */
enum class OtaModel : int
{
    authentic = 0,
    smooth = 1
};

/** The modulation oscillator's shape. */
enum class Waveform : int
{
    triangle = 0,
    sine = 1,
    square = 2,
    sawtooth = 3,
    random = 4
};

/** The oversampling factor: 1, 2, 4 or 8 times. */
enum class Quality : int
{
    off = 0,
    eco = 1,
    standard = 2,
    high = 3
};

/** The cabinet stage: straight through, or the rotor at one of two depths. */
enum class Cabinet : int
{
    direct = 0,
    subtle = 1,
    full = 2
};

} // namespace velmor
