#pragma once

#include "dsp/FilterCore.h"
#include "dsp/Modes.h"
#include "engine/BlockSettings.h"

namespace velmor
{

/** The four discrete settings whose change is crossfaded. */
struct DiscreteSettings
{
    Mode mode = Mode::filter;
    Response response = Response::lowpass;
    Waveform waveform = Waveform::triangle;
    OtaModel model = OtaModel::authentic;
    bool known = false; // false until a block has set them
};

inline DiscreteSettings discreteOf (const BlockSettings& s) noexcept
{
    return { s.mode, s.filterType, s.lfoWaveform, s.otaModel, true };
}

/** A core's settings: the snapshot's continuous values with the given discrete ones. */
inline FilterCore::Settings coreSettingsOf (const BlockSettings& s, float lfoRate, const DiscreteSettings& d) noexcept
{
    return { d.mode, lfoRate, s.range, s.resonance, s.depth, s.sensitivity, s.attack, s.mix, d.response, d.waveform, d.model };
}

} // namespace velmor
