#pragma once

#include "engine/BlockSettings.h"

#include <atomic>

namespace velmor
{

/** The engine's converted copy of the twenty parameters; each field one word, written whole. */
class ParameterCache
{
public:
    /** Converts and stores a parameter's value (in its own units); unknown IDs change nothing. */
    void update (const char* parameterId, float value) noexcept;

    /** One consistent-enough read of every field, taken once per block. */
    BlockSettings snapshot() const noexcept;

    /** The conversions, exposed for tests and the state feed. */
    static float convertMicAngle (float degrees) noexcept;
    static float convertOutputGain (float value) noexcept;
    static int clampedIndex (float value, int maxIndex) noexcept;

private:
    template <typename T>
    using Field = std::atomic<T>;

    Field<bool> bypass { false };
    Field<int> mode { 0 };
    Field<float> speed { 1.0f };
    Field<float> range { 500.0f };
    Field<float> resonance { 0.707f };
    Field<float> depth { 2.0f };
    Field<float> sensitivity { 6.0f };
    Field<float> attack { 1.5f };
    Field<float> mix { 0.5f };
    Field<int> tempoSync { 0 };
    Field<int> filterType { 0 };
    Field<int> lfoWaveform { 0 };
    Field<int> quality { 2 };
    Field<int> cabinet { 0 };
    Field<bool> cabinet2mic { false };
    Field<float> cabinetRate { 6.8f };
    Field<float> cabinetMicSpacing { 180.0f };
    Field<float> cabinetMicAngle { 0.0f };
    Field<int> otaModel { 0 };
    Field<float> output { 1.0f };
};

} // namespace velmor
