// Renders audio through the built plug-in, loaded with JUCE's VST3 hosting as a DAW would load it.

#include "host/PluginHost.h"
#include "params/Parameters.h"
#include "render/PresetLookup.h"
#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

using namespace velmor;

namespace
{
// say flushes each line to stdout; warn goes to stderr with a prefix.
void say (const juce::String& text) { std::cout << text << std::endl; }
void warn (const juce::String& text) { std::cerr << "warning: " << text << std::endl; }

/** A few seconds of a sawtooth riff with a noise tick: enough to hear every mode. */
juce::AudioBuffer<float> synthesiseDemo (double sampleRate, double seconds)
{
    // Truncated to whole samples: 48000 Hz for 4.0 s gives 192000.
    const int length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> demo (2, length);
    const double notes[] = { 55.0, 55.0, 82.41, 55.0, 73.42, 55.0, 98.0, 87.31 };
    // Each note lasts a quarter second, 12000 samples at 48 kHz.
    const int stepLength = (int) (sampleRate * 0.25);
    double phaseL = 0.0, phaseR = 0.0;
    // A fixed seed makes the noise, and so the demo, identical on every run.
    juce::Random noise (1974);

    for (int i = 0; i < length; ++i)
    {
        const int step = i / stepLength;
        const int inStep = i % stepLength;
        // The eight notes repeat every eight steps, and each second run of 16 steps is an octave
        // up: step 18 plays notes[2] at 82.41 × 2 = 164.82 Hz.
        const double hz = notes[step % 8] * ((step / 16) % 2 == 0 ? 1.0 : 2.0);
        phaseL += hz / sampleRate;
        // The right channel runs 0.3% sharp, so the two channels drift apart in phase.
        phaseR += hz * 1.003 / sampleRate;
        // Keeps each phase in [0, 1).
        phaseL -= std::floor (phaseL);
        phaseR -= std::floor (phaseR);
        // Decays from 1 at the start of a step to exp(-3), about 0.05, at its end.
        const double env = std::exp (-3.0 * inStep / (double) stepLength);
        // A noise burst on odd steps only, in the first 20 ms, fading linearly from ±0.15 to zero.
        const double tick = (inStep < (int) (0.02 * sampleRate) && step % 2 == 1)
                                ? (noise.nextFloat() * 2.0f - 1.0f) * 0.15 * (1.0 - inStep / (0.02 * sampleRate))
                                : 0.0;
        // The saw 2·phase − 1 spans [-1, 1]; its level starts at 0.35 and falls toward 0.35 × 0.4
        // = 0.14 as the envelope decays.
        demo.setSample (0, i, (float) ((2.0 * phaseL - 1.0) * 0.35 * (0.4 + 0.6 * env) + tick));
        demo.setSample (1, i, (float) ((2.0 * phaseR - 1.0) * 0.35 * (0.4 + 0.6 * env) + tick));
    }

    return demo;
}

/** Choices and switches take an index; a real parameter its own units. */
int indexCountOf (const params::Row& row) { return row.kind == params::Kind::real ? 0 : params::numChoices (row); }

bool setPlainValue (juce::AudioPluginInstance& plugin, const juce::String& id, double value, juce::String& error)
{
    // The ID must be both in the table and found in the loaded plug-in; failing either gives the
    // same error.
    const int tableIndex = params::indexOf (id.toRawUTF8());
    const auto* row = tableIndex >= 0 ? &params::table[(size_t) tableIndex] : nullptr;
    auto* p = row != nullptr ? host::findParameter (plugin, id) : nullptr;
    if (p == nullptr)
    {
        error = "unknown parameter ID \"" + id + "\" (use --list to see them)";
        return false;
    }

    const float lo = params::plainMinimum (*row);
    const float hi = params::plainMaximum (*row);
    // Values outside the table's plain range are clamped with a warning rather than rejected.
    double clamped = juce::jlimit ((double) lo, (double) hi, value);
    if (clamped != value)
        warn (id + " = " + juce::String (value) + " is out of range [" + juce::String (lo) + ", "
              + juce::String (hi) + "], using " + juce::String (clamped));

    // Choices and toggles are set by index, normalised over count − 1: with 4 choices, index 2
    // becomes 2 / 3 ≈ 0.667, and 2.7 truncates to index 2.
    if (const int count = indexCountOf (*row); count > 0)
    {
        const int index = (int) clamped;
        p->setValueNotifyingHost ((float) index / (float) (count - 1));
    }
    else
    {
        // A real value goes through the host parameter's own text parser, so the plug-in's range
        // mapping turns units into the normalised value.
        p->setValueNotifyingHost (p->getValueForText (juce::String (clamped, 6)));
    }
    return true;
}

void listParameters (juce::AudioPluginInstance& plugin)
{
    for (const auto& row : params::table)
    {
        // Table rows the loaded plug-in does not expose are skipped without a message.
        auto* p = host::findParameter (plugin, row.id);
        if (p == nullptr)
            continue;

        juce::String line = juce::String (row.id).paddedRight (' ', 20) + juce::String (row.name).paddedRight (' ', 24);
        if (const int count = indexCountOf (row); count > 0)
        {
            // A switch has no names of its own: it reads as the host shows it.
            juce::StringArray names;
            // Choice names come from the table; other indexed rows pass the index to getText as a
            // normalised value and print what the host would show.
            for (int i = 0; i < count; ++i)
                names.add (juce::String (i) + " "
                           + (row.kind == params::Kind::choice ? juce::String (row.choices[(size_t) i])
                                                               : p->getText ((float) i, 64)));
            line << names.joinIntoString (", ");
        }
        else
        {
            // Real rows print the table's minimum and maximum.
            line << juce::String (row.minimum) << " .. " << juce::String (row.maximum);
        }
        line << "   now: " << p->getCurrentValueAsText();
        say (line);
    }
}

void drawProgress (double fraction)
{
    const int width = 40;
    // Half done fills 20 of the 40 cells; the clamp keeps the bar within its width.
    const int filled = juce::jlimit (0, width, (int) std::lround (fraction * width));
    // The leading carriage return redraws the same stderr line each time.
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
              << (int) std::lround (fraction * 100.0) << "%" << std::flush;
}

int run (const juce::StringArray& args)
{
    render::RenderOptions options;
    // A parse error exits with code 2 and the usage text; --help exits with 0.
    if (auto error = render::parseRenderOptions (args, options))
    {
        std::cerr << "error: " << *error << "\n\n"
                  << render::renderUsage();
        return 2;
    }

    if (options.showHelp)
    {
        std::cout << render::renderUsage();
        return 0;
    }

    // With no plug-in given, the bundle the build recorded is used.
    if (options.plugin == juce::File())
        options.plugin = host::defaultPluginBundle();

    // Input audio: a file, or the demo signal.
    juce::AudioBuffer<float> input;
    // The demo rate holds only when there is no input file; a file's own rate replaces it.
    double sampleRate = options.demoSampleRate;

    if (options.input != juce::File())
    {
        if (! options.input.existsAsFile())
        {
            std::cerr << "error: input file not found: " << options.input.getFullPathName() << "\n";
            return 1;
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr || reader->numChannels == 0 || reader->sampleRate <= 0.0)
        {
            std::cerr << "error: cannot read audio from " << options.input.getFullPathName()
                      << " (WAV, AIFF and FLAC are supported)\n";
            return 1;
        }

        // Keeps the length under half of int's range, since later totals add latency and tail in
        // int.
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
        {
            std::cerr << "error: input file is too long\n";
            return 1;
        }

        sampleRate = reader->sampleRate;
        // At most two channels are read; a mono file stays one channel, and the right channel is
        // filled only when there are two.
        const int channels = juce::jmin (2, (int) reader->numChannels);
        input.setSize (channels, (int) reader->lengthInSamples);
        reader->read (&input, 0, (int) reader->lengthInSamples, 0, true, channels > 1);
    }
    else
    {
        input = synthesiseDemo (sampleRate, options.demoSeconds);
    }

    // The plug-in is created at the input's sample rate.
    auto loaded = host::loadPlugin (options.plugin, sampleRate, options.blockSize);
    if (! loaded)
    {
        std::cerr << "error: " << loaded.error << "\n";
        return 1;
    }
    auto& plugin = *loaded.instance;

    // Listing happens after loading, so current values show, and before any preset or setting is
    // applied.
    if (options.listParameters)
    {
        listParameters (plugin);
        return 0;
    }

    // With mono input the plug-in is asked for a mono input bus; if it refuses, the copy loop
    // below repeats the one file channel into each input channel.
    if (input.getNumChannels() == 1)
    {
        auto layout = plugin.getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        if (! plugin.setBusesLayout (layout))
            warn ("the plug-in refused a mono input; the file is played as dual mono");
    }

    // The preset goes first, so each explicit setting below overrides it.
    if (options.presetName.isNotEmpty())
    {
        juce::String error;
        if (! applyPresetByName (plugin, options.presetName, error))
        {
            std::cerr << "error: " << error << "\n";
            return 1;
        }
    }

    for (const auto& s : options.settings)
    {
        juce::String error;
        if (! setPlainValue (plugin, s.id, s.value, error))
        {
            std::cerr << "error: " << error << "\n";
            return 1;
        }
    }

    // Latency is read after prepareToPlay.
    plugin.prepareToPlay (sampleRate, options.blockSize);
    const int latency = plugin.getLatencySamples();
    // The tail is capped at 2 s: a 5 s tail at 48 kHz becomes 96000 samples.
    const int tail = (int) std::ceil (juce::jmin (2.0, plugin.getTailLengthSeconds()) * sampleRate);
    const int inputLength = input.getNumSamples();
    // Latency is added so that after the shift below the result still receives input plus tail.
    const int total = inputLength + latency + tail;
    const int inputChannels = plugin.getTotalNumInputChannels();
    const int outputChannels = plugin.getTotalNumOutputChannels();

    // Result holds input plus tail only; the latency samples are dropped.
    juce::AudioBuffer<float> result (2, inputLength + tail);
    // Sized for the larger channel count, since processBlock reads input and writes output in the
    // same buffer.
    juce::AudioBuffer<float> block (juce::jmax (inputChannels, outputChannels), options.blockSize);
    juce::MidiBuffer midi;
    // Progress shows only for renders longer than 30 s.
    const bool showProgress = total > (int) (sampleRate * 30.0);

    for (int start = 0; start < total; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, total - start);
        // The view points into block's memory with n samples, so a short last block needs no new
        // buffer.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        view.clear();

        // Past the end of the input this is 0 and the block stays silent, flushing latency and
        // tail: with 1000 input samples, the block starting at 1024 gets none.
        const int available = juce::jlimit (0, n, inputLength - start);
        // An input channel beyond the file's channel count reads the file's last channel.
        for (int ch = 0; ch < inputChannels && available > 0; ++ch)
            view.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, available);

        plugin.processBlock (view, midi);

        // Drop the reported latency so the result lines up with the input, as a DAW does.
        for (int k = 0; k < n; ++k)
        {
            // With a latency of 64, sample 64 of the first block lands at result sample 0.
            const int target = start + k - latency;
            if (target >= 0 && target < result.getNumSamples())
                for (int ch = 0; ch < 2; ++ch)
                    result.setSample (ch, target, view.getSample (juce::jmin (ch, outputChannels - 1), k));
        }

        if (showProgress)
            drawProgress ((double) (start + n) / total);
    }
    if (showProgress)
        std::cerr << "\n";

    plugin.releaseResources();

    auto outFile = options.output;
    if (outFile == juce::File())
    {
        // With no output given, the file goes to renders/<input name>-velmor.wav, or
        // demo-velmor.wav.
        const auto stem = options.input != juce::File() ? options.input.getFileNameWithoutExtension() : juce::String ("demo");
        outFile = juce::File::getCurrentWorkingDirectory().getChildFile ("renders").getChildFile (stem + "-velmor.wav");
    }
    outFile.getParentDirectory().createDirectory();
    // Deleted first because JUCE's file output stream appends to an existing file.
    outFile.deleteFile();

    juce::WavAudioFormat wav;
    auto stream = outFile.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
    {
        // A 24-bit stereo WAV at the input's rate.
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
    }

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (result, 0, result.getNumSamples()))
    {
        std::cerr << "error: cannot write " << outFile.getFullPathName() << "\n";
        return 1;
    }
    // Destroying the writer finishes the file before success is reported.
    writer.reset();

    say ("rendered " + juce::String (result.getNumSamples() / sampleRate, 2) + " s at "
         + juce::String (sampleRate, 0) + " Hz (latency " + juce::String (latency) + " samples compensated) -> "
         + outFile.getFullPathName());
    return 0;
}
}

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI and message subsystem alive for the whole run, while the plug-in exists.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
