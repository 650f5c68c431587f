/*
 * Gives each parameter's string ID one constexpr name and gathers all twenty IDs into a fixed-size
 * array. The array's order is not the declaration order, since depth and sensitivity are swapped.
 */
#pragma once

#include <array>

namespace velmor::ids
{

inline constexpr const char* bypass = "bypass";
inline constexpr const char* mode = "mode";
inline constexpr const char* speed = "speed";
inline constexpr const char* range = "range";
inline constexpr const char* resonance = "resonance";
inline constexpr const char* sensitivity = "sensitivity";
inline constexpr const char* attack = "attack";
inline constexpr const char* depth = "depth";
inline constexpr const char* mix = "mix";
inline constexpr const char* tempoSync = "tempoSync";
inline constexpr const char* filterType = "filterType";
inline constexpr const char* lfoWaveform = "lfoWaveform";
inline constexpr const char* quality = "quality";
inline constexpr const char* cabinet = "cabinet";
inline constexpr const char* cabinet2mic = "cabinet2mic";
inline constexpr const char* cabinetRate = "cabinetRate";
inline constexpr const char* cabinetMicSpacing = "cabinetMicSpacing";
inline constexpr const char* cabinetMicAngle = "cabinetMicAngle";
inline constexpr const char* otaModel = "otaModel";
inline constexpr const char* output = "output";

// This count sizes the array below. Listing more IDs than count does not compile, and listing
// fewer leaves the trailing slots as null pointers.
inline constexpr int count = 20;

/** The order the processor listens in and primes its cache in (not the host order). */
inline constexpr std::array<const char*, count> listenerOrder {
    bypass, mode, speed, range, resonance, depth, sensitivity, attack, mix, tempoSync,
    filterType, lfoWaveform, quality, cabinet, cabinet2mic, cabinetRate, cabinetMicSpacing,
    cabinetMicAngle, otaModel, output
};

} // namespace velmor::ids
