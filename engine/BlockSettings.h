#pragma once

namespace velmor
{

/** One block's view of the parameters, in engine units (mix as a fraction, output as a gain). */
struct BlockSettings
{
    bool bypass = false;
    int mode = 0;
    float speed = 1.0f;
    float range = 500.0f;
    float resonance = 0.707f;
    float depth = 2.0f;
    float sensitivity = 6.0f;
    float attack = 1.5f;
    float mix = 0.5f;
    int tempoSync = 0;
    int filterType = 0;
    int lfoWaveform = 0;
    int quality = 2;
    int cabinet = 0;
    bool cabinet2mic = false;
    float cabinetRate = 6.8f;
    float cabinetMicSpacing = 180.0f;
    float cabinetMicAngle = 0.0f;
    int otaModel = 0;
    float outputGain = 1.0f;
};

} // namespace velmor
