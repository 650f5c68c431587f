#include "presets/FactoryBank.h"

#include <utility>

namespace velmor
{

namespace
{
    PresetRecord make (const char* name, const char* category, int mode, float speed, float range, float resonance,
                       float mix, int tempoSync, int filterType, float depth, float sensitivity, float attack,
                       float output, int lfoWaveform, int cabinet, bool cabinet2mic, float cabinetRate, int otaModel,
                       const char* description)
    {
        PresetRecord r;
        r.name = name;
        r.category = category;
        r.description = description;
        r.isFactory = true;
        r.author = "Velmor";

        // The bank leaves bypass, quality and the microphones at their preset defaults.
        const std::pair<const char*, float> columns[] = {
            { "mode", (float) mode },
            { "speed", speed },
            { "range", range },
            { "resonance", resonance },
            { "mix", mix },
            { "tempoSync", (float) tempoSync },
            { "filterType", (float) filterType },
            { "depth", depth },
            { "sensitivity", sensitivity },
            { "attack", attack },
            { "output", output },
            { "lfoWaveform", (float) lfoWaveform },
            { "cabinet", (float) cabinet },
            { "cabinet2mic", cabinet2mic ? 1.0f : 0.0f },
            { "cabinetRate", cabinetRate },
            { "otaModel", (float) otaModel },
        };
        for (const auto& [id, value] : columns)
        {
            [[maybe_unused]] const bool known = r.setParameterValue (id, value);
            jassert (known);
        }
        return r;
    }
}

std::vector<PresetRecord> createFactoryBank()
{
    //           name, category, mode, speed, range, resonance, mix, tempoSync, filterType, depth, sensitivity,
    //           attack, output, lfoWaveform, cabinet, cabinet2mic, cabinetRate, otaModel, description
    return {
        make ("Classic Auto-Wah", "Filter", 0, 2.0f, 800.0f, 3.0f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "The ZUV-1's signature sweep: a steady triangle wah that opens and closes twice a second."),
        make ("Slow Evolve", "Filter", 0, 0.3f, 500.0f, 2.0f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 55.0f, 0, 0, false, 6.8f, 0,
              "A gentle lowpass that breathes over several seconds, for pads and sustained chords."),
        make ("Fast Sweep", "Filter", 0, 5.0f, 850.0f, 3.5f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "A quick, bright flutter of the cutoff that turns held notes into a shimmering pulse."),
        make ("Funk Wah", "Filter", 0, 3.0f, 700.0f, 4.5f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "A tight, resonant lowpass in the funk-wah pocket; guitar and bass follow the LFO with a snap."),
        make ("Bass Filter", "Filter", 0, 1.0f, 200.0f, 2.5f, 70.0f, 0, 0, 1.5f, 6.0f, 1.5f, 58.0f, 0, 0, false, 6.8f, 0,
              "A low, rounded sweep kept under the mids so bass lines move without losing weight."),
        make ("Underwater", "Filter", 0, 0.5f, 300.0f, 5.0f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 58.0f, 0, 0, false, 6.8f, 0,
              "Dark, resonant and slow: the signal sounds as if it were played beneath the surface."),
        make ("Sine Tremolo", "Filter", 0, 6.0f, 1500.0f, 1.5f, 85.0f, 0, 0, 1.0f, 6.0f, 1.5f, 50.0f, 1, 0, false, 6.8f, 0,
              "A smooth sine wobble at a high cutoff that reads more as tremolo than as wah."),
        make ("Square Stutter", "Filter", 0, 4.0f, 800.0f, 2.5f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 55.0f, 2, 0, false, 6.8f, 0,
              "The square wave flips the filter between two fixed voicings for a choppy, rhythmic gate."),
        make ("Sawtooth Wobble", "Filter", 0, 2.0f, 600.0f, 3.0f, 85.0f, 0, 1, 2.5f, 6.0f, 1.5f, 52.0f, 3, 0, false, 6.8f, 0,
              "A rising bandpass ramp that resets each cycle, giving a lopsided, synth-like wobble."),
        make ("Bell Resonance", "Filter", 0, 1.0f, 1200.0f, 5.5f, 65.0f, 0, 4, 1.5f, 6.0f, 1.5f, 45.0f, 0, 0, false, 6.8f, 0,
              "A ringing peak drifting through the upper mids, adding a bell-like overtone to the dry sound."),
        make ("Phase Notch", "Filter", 0, 0.4f, 800.0f, 1.5f, 75.0f, 0, 3, 2.5f, 6.0f, 1.5f, 52.0f, 0, 0, false, 6.8f, 0,
              "A slow, wide notch sweep with the hollow, swirling motion of a phase shifter."),
        make ("Vocal Wah", "Filter", 0, 1.5f, 1000.0f, 4.0f, 80.0f, 0, 1, 2.0f, 6.0f, 1.5f, 52.0f, 0, 0, false, 6.8f, 0,
              "A resonant bandpass moving through the vowel range, so notes seem to say \"wow\"."),
        make ("Sub Sweep", "Filter", 0, 0.6f, 150.0f, 3.0f, 70.0f, 0, 0, 1.5f, 6.0f, 1.5f, 60.0f, 0, 0, false, 6.8f, 0,
              "A deep lowpass sweep that lives below 300 Hz, for sub bass and kick drums."),
        make ("Random Bleeps", "Sample/Hold", 1, 4.0f, 800.0f, 4.5f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "The classic stepped random filter: four fresh resonant notes a second, never the same twice."),
        make ("Synth Bubbles", "Sample/Hold", 1, 8.0f, 900.0f, 5.5f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 48.0f, 0, 0, false, 6.8f, 0,
              "Fast, squelchy random steps that fizz like bubbles rising through a synth patch."),
        make ("Robot Voice", "Sample/Hold", 1, 6.0f, 800.0f, 6.0f, 85.0f, 0, 1, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "A narrow bandpass jumping between random formants: machine-like speech from any source."),
        make ("Slow Random", "Sample/Hold", 1, 1.0f, 600.0f, 3.0f, 80.0f, 0, 0, 2.0f, 6.0f, 1.5f, 55.0f, 0, 0, false, 6.8f, 0,
              "One new random cutoff a second, for slowly shifting tone colours under a steady part."),
        make ("Droid Chatter", "Sample/Hold", 1, 12.0f, 1200.0f, 6.0f, 80.0f, 0, 1, 3.0f, 6.0f, 1.5f, 48.0f, 0, 0, false, 6.8f, 0,
              "Rapid, wide random steps through a sharp bandpass: busy little electronic chatter."),
        make ("Atmospheric Random", "Sample/Hold", 1, 0.5f, 400.0f, 4.0f, 70.0f, 0, 0, 2.0f, 6.0f, 1.5f, 58.0f, 0, 0, false, 6.8f, 0,
              "Sparse, dark random shifts every two seconds that suit ambient beds and drones."),
        make ("Envelope Classic", "Envelope", 2, 1.0f, 600.0f, 3.0f, 85.0f, 0, 0, 2.5f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "The ZUV-1's touch wah: the harder you play, the further the filter opens."),
        make ("Funky Bass Env", "Envelope", 2, 1.0f, 250.0f, 3.5f, 85.0f, 0, 0, 3.0f, 8.0f, 0.8f, 55.0f, 0, 0, false, 6.8f, 0,
              "A low-set, fast-reacting envelope filter that makes bass notes quack on every attack."),
        make ("Vocal Talk Box", "Envelope", 2, 1.0f, 1000.0f, 5.0f, 80.0f, 0, 1, 2.0f, 5.0f, 1.0f, 50.0f, 0, 0, false, 6.8f, 0,
              "A resonant bandpass driven by dynamics, giving phrases a talking, vowel-shaped contour."),
        make ("Reactive Wah", "Envelope", 2, 1.0f, 800.0f, 4.0f, 85.0f, 0, 0, 2.0f, 4.0f, 8.0f, 50.0f, 0, 0, false, 6.8f, 0,
              "A softer attack lets the filter swell after each note instead of snapping open."),
        make ("Soft Touch", "Envelope", 2, 1.0f, 700.0f, 2.0f, 70.0f, 0, 0, 1.5f, 3.0f, 15.0f, 52.0f, 0, 0, false, 6.8f, 0,
              "Low sensitivity and a slow attack: a subtle brightening that follows only strong playing."),
        make ("Aggressive Bite", "Envelope", 2, 1.0f, 800.0f, 5.0f, 85.0f, 0, 2, 3.0f, 10.0f, 0.5f, 45.0f, 0, 0, false, 6.8f, 0,
              "A highpass that leaps on every pick stroke for a sharp, cutting edge."),
        make ("Synth Pluck", "Envelope", 2, 1.0f, 1500.0f, 4.5f, 80.0f, 0, 1, 2.5f, 7.0f, 1.0f, 50.0f, 0, 0, false, 6.8f, 0,
              "A bright bandpass that jumps and decays with each note, like a plucked synth voice."),
        make ("Drum Animator", "Envelope", 2, 1.0f, 1200.0f, 3.5f, 80.0f, 0, 1, 2.0f, 9.0f, 0.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "A very quick, sensitive envelope that adds a tuned snap to every hit of a drum loop."),
        make ("Quarter Note Sweep", "Tempo Sync", 0, 2.0f, 700.0f, 3.5f, 85.0f, 5, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "One full wah sweep per beat, locked to the host tempo."),
        make ("Eighth Note S/H", "Tempo Sync", 1, 4.0f, 900.0f, 4.5f, 85.0f, 6, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 0,
              "A new random filter step on every eighth note, in time with the song."),
        make ("Half Bar Wobble", "Tempo Sync", 0, 2.0f, 500.0f, 3.0f, 85.0f, 4, 0, 2.5f, 6.0f, 1.5f, 52.0f, 3, 0, false, 6.8f, 0,
              "A sawtooth wobble that repeats every half bar, good for grooves and build-ups."),
        make ("16th Note Stutter", "Tempo Sync", 1, 4.0f, 1000.0f, 5.0f, 80.0f, 7, 1, 2.0f, 6.0f, 1.5f, 48.0f, 0, 0, false, 6.8f, 0,
              "Sixteenth-note random bandpass steps for a tight, sequenced stutter."),
        make ("Slow Rotor Chorale", "Cabinet", 0, 0.5f, 600.0f, 2.0f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 48.0f, 0, 1, false, 0.8f, 0,
              "A slow filter drift through the gently turning rotary cabinet, warm and chorus-like."),
        make ("Fast Rotor Tremolo", "Cabinet", 0, 1.0f, 700.0f, 2.5f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 48.0f, 0, 2, false, 6.8f, 0,
              "The rotary cabinet at full speed: a throbbing tremolo and pitch shimmer around a calm wah."),
        make ("Rotary Bass", "Cabinet", 0, 0.5f, 250.0f, 2.0f, 80.0f, 0, 0, 1.5f, 6.0f, 1.5f, 55.0f, 0, 1, false, 6.8f, 0,
              "A low lowpass sweep with a subtle rotating-speaker movement that keeps the bass focused."),
        make ("Stereo Funk", "Cabinet", 0, 3.0f, 700.0f, 4.0f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 48.0f, 0, 2, true, 6.8f, 0,
              "Funky resonant wah spun through the full rotary cabinet and picked up with two microphones."),
        make ("Cathedral Sweep", "Cabinet", 0, 0.2f, 400.0f, 3.5f, 85.0f, 0, 0, 3.0f, 6.0f, 1.5f, 50.0f, 1, 1, false, 0.8f, 0,
              "A very slow, deep sine sweep through a slowly turning cabinet, for spacious organ-like swells."),
        make ("Wide Stereo Filter", "Cabinet", 0, 1.0f, 600.0f, 3.0f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 1, true, 6.8f, 0,
              "A steady wah spread wide by the two-microphone rotary pick-up."),
        make ("Vintage Smooth Wah", "Smooth Tone", 0, 2.0f, 800.0f, 3.0f, 85.0f, 0, 0, 2.0f, 6.0f, 1.5f, 50.0f, 0, 0, false, 6.8f, 1,
              "The classic auto-wah through the smooth amplifier model: rounder peaks, softer saturation."),
        make ("Mellow Bass Smooth", "Smooth Tone", 0, 0.8f, 250.0f, 2.5f, 70.0f, 0, 0, 2.0f, 6.0f, 1.5f, 58.0f, 0, 0, false, 6.8f, 1,
              "A soft, low bass sweep with the smooth model's gentle clipping."),
        make ("Soft Pad Filter", "Smooth Tone", 0, 0.3f, 600.0f, 4.0f, 80.0f, 0, 1, 2.0f, 6.0f, 1.5f, 52.0f, 0, 0, false, 6.8f, 1,
              "A slow, resonant bandpass glide that gives pads a quiet, vocal movement."),
        make ("Warm Synth Filter", "Smooth Tone", 0, 1.0f, 1000.0f, 4.0f, 70.0f, 0, 4, 2.0f, 6.0f, 1.5f, 45.0f, 0, 0, false, 6.8f, 1,
              "A warm peaking filter moving through the mids, thickening synths without harshness."),
    };
}

} // namespace velmor
