#pragma once

#include "engine/BlockSettings.h"
#include "engine/CoreSettings.h"
#include "engine/CrossfadeSpan.h"

namespace velmor
{

/** The crossfade that a change of mode, response, waveform or OTA model needs, since those cannot
    glide: the shadow cores keep the settings faded from, the main cores take the new ones. A
    change of mode, response or waveform fades across its block; a change of OTA model below
    "High" across 25 ms. */
class SettingsFade
{
public:
    /** Forgets the last block's settings: nothing played before, so nothing to fade from. */
    void prepare (double sampleRate) noexcept;

    /** The block's fade, from the settings of the block before; switchingQuality and belowHigh
        describe the chain heard at the block's start. */
    CrossfadeSpan begin (const BlockSettings& s, int n, bool switchingQuality, bool belowHigh) noexcept;

    /** The settings the shadow cores keep after this block: the ones faded from while a fade runs. */
    const DiscreteSettings& shadowSettings (const DiscreteSettings& now) const noexcept { return fading ? previous : now; }

    /** Moves a multi-block fade on and remembers the block's settings. */
    void end (const BlockSettings& s, int n) noexcept;

    bool isIdle() const noexcept { return length == 0; }
    int getLength() const noexcept { return length; }
    int getPosition() const noexcept { return position; }

private:
    double sampleRate = 44100.0;
    DiscreteSettings previous;
    int position = 0;
    int length = 0;
    bool fading = false;
};

} // namespace velmor
