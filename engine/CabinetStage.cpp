/*
 * Fades the rotary cabinet in and out. The ramp targets 1 for any cabinet and 0 for Direct, and it
 * moves over 20 ms only when the choice changes. Each block copies the pre-cabinet signal to
 * dryBuffer, runs the cabinet in place, then blends from the copy along the ramp. A settled Direct
 * skips all of this.
 */
#include "engine/CabinetStage.h"

#include "dsp/NumericHelpers.h"
#include "engine/DryCrossfade.h"
#include "engine/StageBuffer.h"

namespace velmor
{

void CabinetStage::prepare (double sampleRate, int channels, int blockSize, Cabinet choice)
{
    ramp.reset (sampleRate, 0.02);
    ramp.setCurrentAndTargetValue (choice != Cabinet::direct ? 1.0f : 0.0f);
    previousChoice = choice;
    ensureSize (dryBuffer, channels, blockSize);
}

void CabinetStage::run (juce::AudioBuffer<float>& buffer, int numChannels, int n, const BlockSettings& s,
                        RotaryCabinet& cabinet) noexcept
{
    // Switching between two non-Direct cabinets keeps the target at 1, so the rotor changes
    // without a fade.
    if (s.cabinet != previousChoice)
    {
        ramp.setTargetValue (s.cabinet != Cabinet::direct ? 1.0f : 0.0f);
        previousChoice = s.cabinet;
    }

    // A Direct that is still fading out must keep running the cabinet, so the fade has a wet side
    // to leave.
    if (s.cabinet == Cabinet::direct && ! ramp.isSmoothing())
        return;

    const int channels = juce::jmin (numChannels, dryBuffer.getNumChannels());
    const int samples = juce::jmin (n, dryBuffer.getNumSamples());

    for (int ch = 0; ch < channels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, samples);

    // While it fades out to "Direct", the rotor runs at the Subtle depth.
    const Cabinet stage = s.cabinet == Cabinet::direct ? Cabinet::subtle : s.cabinet;
    // The angle and spacing go in as fractions of a turn; a spacing of 180 gives 0.5.
    const float angle = wrapDegrees (s.cabinetMicAngle);

    // Rate and spacing arrive within their parameters' ranges (the cache holds them there).
    cabinet.configure (stage, s.cabinet2mic, s.cabinetRate, s.cabinetMicSpacing / 360.0f, angle / 360.0f);
    cabinet.process (buffer.getArrayOfWritePointers(), numChannels, n);

    crossfadeFromDry (buffer, numChannels, n, dryBuffer, ramp);
}

} // namespace velmor
