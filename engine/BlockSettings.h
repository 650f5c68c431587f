#pragma once

#include "dsp/Modes.h"

namespace velmor
{

/** One block's view of the parameters, in engine units (mix as a fraction, output as a gain). */
struct BlockSettings
{
    bool bypass = false;
    Mode mode = Mode::filter;
    float speed = 1.0f;
    float range = 500.0f;
    float resonance = 0.707f;
    float depth = 2.0f;
    float sensitivity = 6.0f;
    float attack = 1.5f;
    float mix = 0.5f;
    int tempoSync = 0;
    Response filterType = Response::lowpass;
    Waveform lfoWaveform = Waveform::triangle;
    Quality quality = Quality::standard;
    Cabinet cabinet = Cabinet::direct;
    bool cabinet2mic = false;
    float cabinetRate = 6.8f;
    float cabinetMicSpacing = 180.0f;
    float cabinetMicAngle = 0.0f;
    OtaModel otaModel = OtaModel::authentic;
    float outputGain = 1.0f;

    bool operator== (const BlockSettings&) const = default;
};

} // namespace velmor
