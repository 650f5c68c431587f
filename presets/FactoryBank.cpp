/*
 * Builds the factory preset records from a fixed table compiled into the program. Each table entry
 * carries a name, a category, a description and a sparse set of settings held as optionals.
 * recordOf turns one entry into a PresetRecord by walking settingFields, which pairs each Settings
 * member with its parameter ID, and writes only the settings that hold a value. createFactoryBank
 * converts the whole table in its own order and returns a new vector on every call, with each
 * record marked as factory.
 */
#include "presets/FactoryBank.h"

#include "params/Parameters.h"

#include <optional>
#include <utility>

namespace velmor
{

namespace
{
    /** A factory preset's settings by name. A setting left out keeps its preset default (the
        parameter table's); bypass, quality and the microphones are never set by the bank. */
    struct Settings
    {
        // The bank's entries name these members with designated initialisers, which C++ requires
        // in declaration order. A member added here therefore fixes where every entry must write
        // it, and an entry that lists members out of this order fails to compile. Values are plain
        // host units for reals and zero-based indices for choices and toggles. So mode = 1 picks
        // "Sample/Hold" and tempoSync = 5 picks "1/4" from the parameter table's choice lists.
        std::optional<float> mode, speed, range, resonance, mix, tempoSync, filterType, depth, sensitivity, attack,
            output, lfoWaveform, cabinet, cabinet2mic, cabinetRate, otaModel;
    };

    // recordOf reads Settings only through this array, so a member left out of it is never written
    // into any record. Each idOf runs at compile time and rejects an ID the parameter table lacks.
    constexpr std::pair<const char*, std::optional<float> Settings::*> settingFields[] = {
        { params::idOf ("mode"), &Settings::mode },
        { params::idOf ("speed"), &Settings::speed },
        { params::idOf ("range"), &Settings::range },
        { params::idOf ("resonance"), &Settings::resonance },
        { params::idOf ("mix"), &Settings::mix },
        { params::idOf ("tempoSync"), &Settings::tempoSync },
        { params::idOf ("filterType"), &Settings::filterType },
        { params::idOf ("depth"), &Settings::depth },
        { params::idOf ("sensitivity"), &Settings::sensitivity },
        { params::idOf ("attack"), &Settings::attack },
        { params::idOf ("output"), &Settings::output },
        { params::idOf ("lfoWaveform"), &Settings::lfoWaveform },
        { params::idOf ("cabinet"), &Settings::cabinet },
        { params::idOf ("cabinet2mic"), &Settings::cabinet2mic },
        { params::idOf ("cabinetRate"), &Settings::cabinetRate },
        { params::idOf ("otaModel"), &Settings::otaModel },
    };

    // One bank entry, brace-initialised by position, so the member order here is the order in
    // which every entry lists its parts.
    struct FactoryPreset
    {
        // PresetManager::findPreset matches this exactly, together with the factory flag, and
        // returns the first hit. Two factory entries sharing a name would leave the later one
        // unreachable by name.
        const char* name;
        // Free text. In the bank it names what the entry's settings select: every "Sample/Hold"
        // entry sets mode = 1 and every "Envelope" entry sets mode = 2.
        const char* category;
        // Empty settings are not written, so an entry touches only the parameters it names.
        Settings settings;
        // The last member, so it is the fourth item of each entry, after the settings braces.
        const char* description;
    };

    // clang-format off
    const FactoryPreset bank[] = {
        { "Classic Auto-Wah", "Filter", { .speed = 2.0f, .range = 800.0f, .resonance = 3.0f, .mix = 80.0f },
          "The ZUV-1's signature sweep: a steady triangle wah that opens and closes twice a second." },
        { "Slow Evolve", "Filter", { .speed = 0.3f, .resonance = 2.0f, .mix = 85.0f, .output = 55.0f },
          "A gentle lowpass that breathes over several seconds, for pads and sustained chords." },
        { "Fast Sweep", "Filter", { .speed = 5.0f, .range = 850.0f, .resonance = 3.5f, .mix = 80.0f },
          "A quick, bright flutter of the cutoff that turns held notes into a shimmering pulse." },
        { "Funk Wah", "Filter", { .speed = 3.0f, .range = 700.0f, .resonance = 4.5f, .mix = 85.0f },
          "A tight, resonant lowpass in the funk-wah pocket; guitar and bass follow the LFO with a snap." },
        { "Bass Filter", "Filter", { .range = 200.0f, .resonance = 2.5f, .mix = 70.0f, .depth = 1.5f, .output = 58.0f },
          "A low, rounded sweep kept under the mids so bass lines move without losing weight." },
        { "Underwater", "Filter", { .speed = 0.5f, .range = 300.0f, .resonance = 5.0f, .mix = 80.0f, .output = 58.0f },
          "Dark, resonant and slow: the signal sounds as if it were played beneath the surface." },
        { "Sine Tremolo", "Filter", { .speed = 6.0f, .range = 1500.0f, .resonance = 1.5f, .mix = 85.0f, .depth = 1.0f, .lfoWaveform = 1 },
          "A smooth sine wobble at a high cutoff that reads more as tremolo than as wah." },
        { "Square Stutter", "Filter", { .speed = 4.0f, .range = 800.0f, .resonance = 2.5f, .mix = 80.0f, .output = 55.0f, .lfoWaveform = 2 },
          "The square wave flips the filter between two fixed voicings for a choppy, rhythmic gate." },
        { "Sawtooth Wobble", "Filter", { .speed = 2.0f, .range = 600.0f, .resonance = 3.0f, .mix = 85.0f, .filterType = 1, .depth = 2.5f, .output = 52.0f, .lfoWaveform = 3 },
          "A rising bandpass ramp that resets each cycle, giving a lopsided, synth-like wobble." },
        { "Bell Resonance", "Filter", { .range = 1200.0f, .resonance = 5.5f, .mix = 65.0f, .filterType = 4, .depth = 1.5f, .output = 45.0f },
          "A ringing peak drifting through the upper mids, adding a bell-like overtone to the dry sound." },
        { "Phase Notch", "Filter", { .speed = 0.4f, .range = 800.0f, .resonance = 1.5f, .mix = 75.0f, .filterType = 3, .depth = 2.5f, .output = 52.0f },
          "A slow, wide notch sweep with the hollow, swirling motion of a phase shifter." },
        { "Vocal Wah", "Filter", { .speed = 1.5f, .range = 1000.0f, .resonance = 4.0f, .mix = 80.0f, .filterType = 1, .output = 52.0f },
          "A resonant bandpass moving through the vowel range, so notes seem to say \"wow\"." },
        { "Sub Sweep", "Filter", { .speed = 0.6f, .range = 150.0f, .resonance = 3.0f, .mix = 70.0f, .depth = 1.5f, .output = 60.0f },
          "A deep lowpass sweep that lives below 300 Hz, for sub bass and kick drums." },
        { "Random Bleeps", "Sample/Hold", { .mode = 1, .speed = 4.0f, .range = 800.0f, .resonance = 4.5f, .mix = 85.0f },
          "The classic stepped random filter: four fresh resonant notes a second, never the same twice." },
        { "Synth Bubbles", "Sample/Hold", { .mode = 1, .speed = 8.0f, .range = 900.0f, .resonance = 5.5f, .mix = 80.0f, .output = 48.0f },
          "Fast, squelchy random steps that fizz like bubbles rising through a synth patch." },
        { "Robot Voice", "Sample/Hold", { .mode = 1, .speed = 6.0f, .range = 800.0f, .resonance = 6.0f, .mix = 85.0f, .filterType = 1 },
          "A narrow bandpass jumping between random formants: machine-like speech from any source." },
        { "Slow Random", "Sample/Hold", { .mode = 1, .range = 600.0f, .resonance = 3.0f, .mix = 80.0f, .output = 55.0f },
          "One new random cutoff a second, for slowly shifting tone colours under a steady part." },
        { "Droid Chatter", "Sample/Hold", { .mode = 1, .speed = 12.0f, .range = 1200.0f, .resonance = 6.0f, .mix = 80.0f, .filterType = 1, .depth = 3.0f, .output = 48.0f },
          "Rapid, wide random steps through a sharp bandpass: busy little electronic chatter." },
        { "Atmospheric Random", "Sample/Hold", { .mode = 1, .speed = 0.5f, .range = 400.0f, .resonance = 4.0f, .mix = 70.0f, .output = 58.0f },
          "Sparse, dark random shifts every two seconds that suit ambient beds and drones." },
        { "Envelope Classic", "Envelope", { .mode = 2, .range = 600.0f, .resonance = 3.0f, .mix = 85.0f, .depth = 2.5f },
          "The ZUV-1's touch wah: the harder you play, the further the filter opens." },
        { "Funky Bass Env", "Envelope", { .mode = 2, .range = 250.0f, .resonance = 3.5f, .mix = 85.0f, .depth = 3.0f, .sensitivity = 8.0f, .attack = 0.8f, .output = 55.0f },
          "A low-set, fast-reacting envelope filter that makes bass notes quack on every attack." },
        { "Vocal Talk Box", "Envelope", { .mode = 2, .range = 1000.0f, .resonance = 5.0f, .mix = 80.0f, .filterType = 1, .sensitivity = 5.0f, .attack = 1.0f },
          "A resonant bandpass driven by dynamics, giving phrases a talking, vowel-shaped contour." },
        { "Reactive Wah", "Envelope", { .mode = 2, .range = 800.0f, .resonance = 4.0f, .mix = 85.0f, .sensitivity = 4.0f, .attack = 8.0f },
          "A softer attack lets the filter swell after each note instead of snapping open." },
        { "Soft Touch", "Envelope", { .mode = 2, .range = 700.0f, .resonance = 2.0f, .mix = 70.0f, .depth = 1.5f, .sensitivity = 3.0f, .attack = 15.0f, .output = 52.0f },
          "Low sensitivity and a slow attack: a subtle brightening that follows only strong playing." },
        { "Aggressive Bite", "Envelope", { .mode = 2, .range = 800.0f, .resonance = 5.0f, .mix = 85.0f, .filterType = 2, .depth = 3.0f, .sensitivity = 10.0f, .attack = 0.5f, .output = 45.0f },
          "A highpass that leaps on every pick stroke for a sharp, cutting edge." },
        { "Synth Pluck", "Envelope", { .mode = 2, .range = 1500.0f, .resonance = 4.5f, .mix = 80.0f, .filterType = 1, .depth = 2.5f, .sensitivity = 7.0f, .attack = 1.0f },
          "A bright bandpass that jumps and decays with each note, like a plucked synth voice." },
        { "Drum Animator", "Envelope", { .mode = 2, .range = 1200.0f, .resonance = 3.5f, .mix = 80.0f, .filterType = 1, .sensitivity = 9.0f, .attack = 0.5f },
          "A very quick, sensitive envelope that adds a tuned snap to every hit of a drum loop." },
        { "Quarter Note Sweep", "Tempo Sync", { .speed = 2.0f, .range = 700.0f, .resonance = 3.5f, .mix = 85.0f, .tempoSync = 5 },
          "One full wah sweep per beat, locked to the host tempo." },
        { "Eighth Note S/H", "Tempo Sync", { .mode = 1, .speed = 4.0f, .range = 900.0f, .resonance = 4.5f, .mix = 85.0f, .tempoSync = 6 },
          "A new random filter step on every eighth note, in time with the song." },
        { "Half Bar Wobble", "Tempo Sync", { .speed = 2.0f, .resonance = 3.0f, .mix = 85.0f, .tempoSync = 4, .depth = 2.5f, .output = 52.0f, .lfoWaveform = 3 },
          "A sawtooth wobble that repeats every half bar, good for grooves and build-ups." },
        { "16th Note Stutter", "Tempo Sync", { .mode = 1, .speed = 4.0f, .range = 1000.0f, .resonance = 5.0f, .mix = 80.0f, .tempoSync = 7, .filterType = 1, .output = 48.0f },
          "Sixteenth-note random bandpass steps for a tight, sequenced stutter." },
        { "Slow Rotor Chorale", "Cabinet", { .speed = 0.5f, .range = 600.0f, .resonance = 2.0f, .mix = 85.0f, .output = 48.0f, .cabinet = 1, .cabinetRate = 0.8f },
          "A slow filter drift through the gently turning rotary cabinet, warm and chorus-like." },
        { "Fast Rotor Tremolo", "Cabinet", { .range = 700.0f, .resonance = 2.5f, .mix = 85.0f, .output = 48.0f, .cabinet = 2 },
          "The rotary cabinet at full speed: a throbbing tremolo and pitch shimmer around a calm wah." },
        { "Rotary Bass", "Cabinet", { .speed = 0.5f, .range = 250.0f, .resonance = 2.0f, .mix = 80.0f, .depth = 1.5f, .output = 55.0f, .cabinet = 1 },
          "A low lowpass sweep with a subtle rotating-speaker movement that keeps the bass focused." },
        { "Stereo Funk", "Cabinet", { .speed = 3.0f, .range = 700.0f, .resonance = 4.0f, .mix = 85.0f, .output = 48.0f, .cabinet = 2, .cabinet2mic = 1 },
          "Funky resonant wah spun through the full rotary cabinet and picked up with two microphones." },
        { "Cathedral Sweep", "Cabinet", { .speed = 0.2f, .range = 400.0f, .resonance = 3.5f, .mix = 85.0f, .depth = 3.0f, .lfoWaveform = 1, .cabinet = 1, .cabinetRate = 0.8f },
          "A very slow, deep sine sweep through a slowly turning cabinet, for spacious organ-like swells." },
        { "Wide Stereo Filter", "Cabinet", { .range = 600.0f, .resonance = 3.0f, .mix = 85.0f, .cabinet = 1, .cabinet2mic = 1 },
          "A steady wah spread wide by the two-microphone rotary pick-up." },
        { "Vintage Smooth Wah", "Smooth Tone", { .speed = 2.0f, .range = 800.0f, .resonance = 3.0f, .mix = 85.0f, .otaModel = 1 },
          "The classic auto-wah through the smooth amplifier model: rounder peaks, softer saturation." },
        { "Mellow Bass Smooth", "Smooth Tone", { .speed = 0.8f, .range = 250.0f, .resonance = 2.5f, .mix = 70.0f, .output = 58.0f, .otaModel = 1 },
          "A soft, low bass sweep with the smooth model's gentle clipping." },
        { "Soft Pad Filter", "Smooth Tone", { .speed = 0.3f, .range = 600.0f, .resonance = 4.0f, .mix = 80.0f, .filterType = 1, .output = 52.0f, .otaModel = 1 },
          "A slow, resonant bandpass glide that gives pads a quiet, vocal movement." },
        { "Warm Synth Filter", "Smooth Tone", { .range = 1000.0f, .resonance = 4.0f, .mix = 70.0f, .filterType = 4, .output = 45.0f, .otaModel = 1 },
          "A warm peaking filter moving through the mids, thickening synths without harshness." },
    };
    // clang-format on

    PresetRecord recordOf (const FactoryPreset& preset)
    {
        // Starts from a default-constructed record, so every parameter the entry leaves empty
        // keeps the value that record starts with.
        PresetRecord r;
        r.name = preset.name;
        r.category = preset.category;
        r.description = preset.description;
        // PresetManager keeps factory and user records in one list and tells them apart only by
        // this flag. findPreset, getFactoryPresets, getUserPresetNames and resetUserPresets all
        // depend on it.
        r.isFactory = true;
        // A fixed author string, distinct from the "User" that saveUserPreset writes.
        r.author = "Velmor";
        // Walks settingFields in its own order. The structured binding yields the parameter ID and
        // the pointer to the matching Settings member.
        for (const auto& [id, field] : settingFields)
        {
            // Dereferencing the member pointer gives the optional. An empty one means the entry
            // left that setting out, so the parameter is not touched. A present value goes in as
            // written, with no range check in this function.
            if (const auto value = preset.settings.*field)
            {
                // The result is kept only for jassert, which JUCE compiles to nothing in release
                // builds. [[maybe_unused]] keeps that build free of an unused-variable warning,
                // and in that build a false result goes unreported.
                [[maybe_unused]] const bool known = r.setParameterValue (id, *value);
                jassert (known);
            }
        }
        return r;
    }
} // namespace

// Builds the records afresh on each call, in the bank's array order. That is the order in which
// PresetManager lists the factory presets and steps through them.
std::vector<PresetRecord> createFactoryBank()
{
    std::vector<PresetRecord> records;
    // std::size gives the array's entry count, so reserving it up front means no push_back below
    // reallocates.
    records.reserve (std::size (bank));
    for (const auto& preset : bank)
        records.push_back (recordOf (preset));
    // The caller owns the returned vector; nothing here keeps a reference to it.
    return records;
}

} // namespace velmor
