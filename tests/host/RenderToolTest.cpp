// The render tool as a user runs it: a WAV file in, the built plug-in, a WAV file out.

#include "HostFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

struct Rendered
{
    int exitCode = -1;
    juce::String output; // what the tool printed
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** A scratch folder of its own for each test, removed afterwards. */
struct Scratch
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-render-" + juce::Uuid().toString());
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
};

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns it now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

Rendered render (const juce::File& input, const juce::File& output, const juce::StringArray& settings,
                 const juce::StringArray& otherOptions = {})
{
    juce::StringArray command { VELMOR_RENDER_TOOL, input.getFullPathName(), "--out", output.getFullPathName() };
    for (const auto& s : settings)
        command.addArray ({ "--set", s });
    command.addArray (otherOptions);

    Rendered r;
    juce::ChildProcess process;
    if (! process.start (command))
        return r;

    r.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    r.exitCode = (int) process.getExitCode();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (output) })
    {
        r.sampleRate = reader->sampleRate;
        r.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&r.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return r;
}

juce::AudioBuffer<float> stereoSine (int length, double hz, float amplitude)
{
    juce::AudioBuffer<float> audio (2, length);
    for (int k = 0; k < length; ++k)
    {
        const float s = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * k / rate);
        audio.setSample (0, k, s);
        audio.setSample (1, k, -s);
    }
    return audio;
}
}

// With "mix" 0 and "output" 100 the result is the input four times louder, lined up with the input:
// the tool has taken the plug-in's 64 samples of latency off again.
TEST (RenderTool, DryRenderLinesUpWithTheInputAtTheOutputTrim)
{
    Scratch scratch;
    const auto in = scratch.folder.getChildFile ("in.wav");
    const auto out = scratch.folder.getChildFile ("out.wav");
    const auto input = stereoSine ((int) rate, 1000.0, 0.1f);
    writeWav (in, input);

    const auto r = render (in, out, { "quality=0", "mix=0", "output=100" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.sampleRate, rate);
    ASSERT_EQ (r.audio.getNumChannels(), 2);
    ASSERT_GE (r.audio.getNumSamples(), input.getNumSamples());

    // The input DC blocker (10 Hz) turns a 1 kHz tone by about 0.01 rad: a deviation of 0.004 here.
    const int settled = 2400;
    for (int ch = 0; ch < 2; ++ch)
        for (int k = settled; k < input.getNumSamples(); ++k)
            ASSERT_NEAR (r.audio.getSample (ch, k), 4.0f * input.getSample (ch, k), 0.006f) << "channel " << ch << " sample " << k;
}

// Every quality with the cabinet at Full and a resonant sweep renders sound, never anything
// non-finite, and never clips far beyond full scale.
TEST (RenderTool, EveryQualityWithTheCabinetRenders)
{
    Scratch scratch;
    const auto in = scratch.folder.getChildFile ("in.wav");
    writeWav (in, stereoSine ((int) (rate / 2), 110.0, 0.4f));

    for (int quality = 0; quality < 4; ++quality)
    {
        const auto out = scratch.folder.getChildFile ("out" + juce::String (quality) + ".wav");
        const auto r = render (in, out, { "quality=" + juce::String (quality), "cabinet=2", "resonance=8", "mix=100" });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        ASSERT_GE (r.audio.getNumSamples(), (int) (rate / 2));

        double energy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < r.audio.getNumSamples(); ++k)
            {
                const float y = r.audio.getSample (ch, k);
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LE (std::abs (y), 2.0f) << "quality " << quality;
                energy += (double) y * y;
            }
        EXPECT_GT (std::sqrt (energy / (2.0 * r.audio.getNumSamples())), 0.01) << "quality " << quality;
    }
}

// A mistyped parameter stops the tool with a message before anything is written.
TEST (RenderTool, UnknownParameterFailsWithoutWritingAFile)
{
    Scratch scratch;
    const auto in = scratch.folder.getChildFile ("in.wav");
    const auto out = scratch.folder.getChildFile ("out.wav");
    writeWav (in, stereoSine (4800, 440.0, 0.1f));

    const auto r = render (in, out, { "resonanse=4" });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_TRUE (r.output.contains ("resonanse")) << r.output;
    EXPECT_FALSE (out.exists());
}

// The tool compensates the latency its host reports before the first block, which an LV2 host
// cannot: it takes .vst3 bundles only, and says so.
TEST (RenderTool, AnLv2BundleIsRefusedWithoutWritingAFile)
{
    Scratch scratch;
    const auto in = scratch.folder.getChildFile ("in.wav");
    const auto out = scratch.folder.getChildFile ("out.wav");
    writeWav (in, stereoSine (4800, 440.0, 0.1f));

    const auto r = render (in, out, {}, { "--plugin", velmor::host::defaultLv2Bundle().getFullPathName() });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_TRUE (r.output.contains ("--plugin takes a .vst3 bundle")) << r.output;
    EXPECT_FALSE (out.exists());
}

// Values beyond a parameter's range are clamped to it with a warning, and the render goes ahead:
// a real parameter to its own range, a choice to its last index.
TEST (RenderTool, OutOfRangeValuesAreClampedWithAWarning)
{
    Scratch scratch;
    const auto in = scratch.folder.getChildFile ("in.wav");
    const auto out = scratch.folder.getChildFile ("out.wav");
    writeWav (in, stereoSine (4800, 440.0, 0.1f));

    const auto r = render (in, out, { "speed=99", "mode=7", "cabinetMicSpacing=-5" });
    EXPECT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("speed = 99 is out of range [0.05, 15], using 15")) << r.output;
    EXPECT_TRUE (r.output.contains ("mode = 7 is out of range [0, 2], using 2")) << r.output;
    EXPECT_TRUE (r.output.contains ("cabinetMicSpacing = -5 is out of range [0, 180], using 0")) << r.output;
    EXPECT_TRUE (out.existsAsFile());
}

// The listing names every parameter with its host name, and its choices or its range.
TEST (RenderTool, ListingShowsEveryParameterWithItsChoicesOrRange)
{
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { VELMOR_RENDER_TOOL, "--list" }));
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 0u) << text;

    auto lines = juce::StringArray::fromLines (text.trim());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 20) << text;
    EXPECT_TRUE (lines[0].startsWith ("bypass")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("0 Off, 1 On")) << lines[0];
    EXPECT_TRUE (lines[2].startsWith ("speed")) << lines[2];
    EXPECT_TRUE (lines[2].contains ("Speed")) << lines[2];
    EXPECT_TRUE (lines[2].contains ("0.05 .. 15")) << lines[2];
    EXPECT_TRUE (lines[9].startsWith ("tempoSync")) << lines[9];
    EXPECT_TRUE (lines[9].contains ("Tempo Sync")) << lines[9];
    EXPECT_TRUE (lines[9].contains ("0 Off, 1 4 Bars, 2 2 Bars, 3 1 Bar, 4 1/2, 5 1/4, 6 1/8, 7 1/16")) << lines[9];
    EXPECT_TRUE (lines[12].contains ("now: Standard")) << lines[12];
    EXPECT_TRUE (lines[19].startsWith ("output")) << lines[19];
    EXPECT_TRUE (lines[19].contains ("0 .. 100")) << lines[19];
}
