#pragma once

namespace velmor
{

/** One channel's filter with its modulation state. */
struct ChannelVoice
{
    double sampleRate = 44100.0;
    int mode = 0;
    int filterType = 0;
    int model = 0;
    float sensitivity = 6.0f;
    float attackMs = 1.5f;
    float releaseMs = 250.0f;
    float centreTarget = 500.0f;
    float resonanceTarget = 1.0f;
    float depthTarget = 2.0f;
    float lastCutoff = 500.0f;
    float envelopeLevel = 0.0f;

    void prepare (double rate) noexcept;
    void reset() noexcept;

    void setMode (int newMode) noexcept { mode = newMode; }
    void setFilterType (int type) noexcept { filterType = type; }
    void setModel (int newModel) noexcept;
    void setCentreTarget (float hz) noexcept { centreTarget = hz; }
    void setResonanceTarget (float q) noexcept { resonanceTarget = q; }
    void setDepthTarget (float octaves) noexcept { depthTarget = octaves; }
    void setSensitivity (float gain) noexcept { sensitivity = gain; }
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    /** One sample through the modulated filter. */
    float process (float x, float modulation, bool trigger) noexcept;

    void copyRunningState (const ChannelVoice& other) noexcept;

    float getResonanceTarget() const noexcept { return resonanceTarget; }
    float getLastCutoff() const noexcept { return lastCutoff; }
    float getEnvelopeLevel() const noexcept { return envelopeLevel; }
};

} // namespace velmor
