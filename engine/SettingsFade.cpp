/*
 * Decides each block's crossfade by comparing its stepped settings with those end() kept from the
 * block before. Calls go prepare(), then begin() and end() once per block with the same settings
 * and length. Position and length count the samples of a multi-block OTA-model fade.
 */
#include "engine/SettingsFade.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace velmor
{

namespace
{
    bool sameSteppedSettings (const DiscreteSettings& a, const DiscreteSettings& b) noexcept
    {
        return a.mode == b.mode && a.response == b.response && a.waveform == b.waveform;
    }
}

void SettingsFade::prepare (double rate) noexcept
{
    sampleRate = rate;
    previous = {};
    position = length = 0;
    fading = false;
}

CrossfadeSpan SettingsFade::begin (const BlockSettings& s, int n, bool switchingQuality, bool belowHigh) noexcept
{
    const auto now = discreteOf (s);

    // Nothing played before the first block after a prepare, so there is nothing to fade from.
    if (! previous.known)
        previous = now;

    const bool otaChanged = now.model != previous.model;

    if (switchingQuality && position < length)
    {
        previous.model = now.model;
        position = length = 0;
    }

    if (otaChanged && position == 0 && ! switchingQuality && belowHigh)
    {
        // The fade is at least one block long. At 48 kHz it is 1200 samples, so 512-sample blocks
        // start at 0, 512/1200 and 1024/1200, each stepping 512/1200.
        length = juce::jmax (n, (int) std::floor (sampleRate * 0.025));
        position = 0;
    }

    fading = position < length;
    const bool stepChange = ! sameSteppedSettings (now, previous) || (otaChanged && ! belowHigh);

    if (fading)
        return { true, (float) position / (float) length, (float) n / (float) length };

    if (stepChange)
        return { true, 0.0f, 1.0f };

    return {};
}

void SettingsFade::end (const BlockSettings& s, int n) noexcept
{
    if (fading)
    {
        position += n;

        if (position < length)
            return;

        position = length = 0;
    }

    // While a fade runs, previous is left alone, so shadowSettings() keeps returning the settings
    // faded from.
    previous = discreteOf (s);
}

} // namespace velmor
