// An instance fed silence sleeps, and one that wakes sounds like one that never slept: the same
// input through a sleeping engine and a never-sleeping one, compared sample by sample.

#include "engine/AudioEngine.h"

#include "PinnedSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace velmor;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

/** What the input carries where it is not sound. */
enum class Quiet
{
    zero,
    denormal,
    tiny,
    dcOffset,
    smallDc
};

/** A stretch of the input: sound (a chord with some noise) or a kind of quiet. */
struct Stretch
{
    int samples;
    bool sound;
    Quiet quiet = Quiet::zero;
};

float soundSample (int channel, std::int64_t k, std::uint32_t& noise)
{
    const double t = (double) k / rate;
    const double pi2 = 2.0 * juce::MathConstants<double>::pi;
    noise = noise * 1664525u + 1013904223u;
    const float random = (float) (noise >> 8) * (1.0f / 8388608.0f) - 1.0f;
    return (float) (0.25 * std::sin (pi2 * 110.0 * t + channel) + 0.15 * std::sin (pi2 * 277.2 * t)
                    + 0.1 * std::sin (pi2 * 415.3 * t))
           + 0.02f * random;
}

float quietSample (Quiet quiet, std::int64_t k, std::uint32_t& noise)
{
    switch (quiet)
    {
        case Quiet::denormal: return (k % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f;
        case Quiet::tiny:
            noise = noise * 1664525u + 1013904223u;
            return 5.0e-7f * ((float) (noise >> 8) * (1.0f / 8388608.0f) - 1.0f);
        case Quiet::dcOffset: return 1.0e-3f;
        case Quiet::smallDc: return 2.0e-6f;
        case Quiet::zero:
        default: return 0.0f;
    }
}

std::vector<std::vector<float>> makeInput (const std::vector<Stretch>& stretches)
{
    std::vector<std::vector<float>> input (2);
    std::uint32_t noise = 0x2545f491u;
    std::int64_t k = 0;
    for (const auto& s : stretches)
        for (int i = 0; i < s.samples; ++i, ++k)
            for (int ch = 0; ch < 2; ++ch)
                input[(size_t) ch].push_back (s.sound ? soundSample (ch, k, noise) : quietSample (s.quiet, k, noise));
    return input;
}

/** One engine's run: its output, and what it did block by block. */
struct Run
{
    std::vector<std::vector<float>> output { {}, {} };
    int asleepBlocks = 0;
    std::vector<int> chains;
    std::vector<bool> bypassed;
    std::vector<float> envelopeLevels, lfoRates;
};

using SettingsAt = std::function<void (std::int64_t blockStart, BlockSettings&)>;
using BpmAt = std::function<std::optional<double> (std::int64_t blockStart)>;

Run runEngine (bool sleeping, const BlockSettings& initial, const std::vector<std::vector<float>>& input,
               const SettingsAt& settingsAt = {}, const BpmAt& bpmAt = {})
{
    const juce::ScopedNoDenormals noDenormals; // as the processor runs it

    auto engine = std::make_unique<AudioEngine>();
    engine->setSleepEnabled (sleeping);
    engine->prepare (rate, block, 2, 2, initial, initial.quality);
    test::pinSeeds (*engine);

    Run run;
    const auto length = (std::int64_t) input[0].size();
    std::vector<float> left (block), right (block);

    for (std::int64_t start = 0; start < length; start += block)
    {
        const int n = (int) std::min<std::int64_t> (block, length - start);
        BlockSettings s = initial;
        if (settingsAt)
            settingsAt (start, s);

        std::copy_n (input[0].begin() + start, n, left.begin());
        std::copy_n (input[1].begin() + start, n, right.begin());
        float* channels[2] = { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        engine->process (buffer, 2, 2, s, bpmAt ? bpmAt (start) : std::nullopt);

        run.output[0].insert (run.output[0].end(), left.begin(), left.begin() + n);
        run.output[1].insert (run.output[1].end(), right.begin(), right.begin() + n);
        run.asleepBlocks += engine->isAsleep() ? 1 : 0;
        run.chains.push_back (engine->getCurrentChain());
        run.bypassed.push_back (engine->isFullyBypassed());
        run.envelopeLevels.push_back (engine->getEnvelopeLevel());
        run.lfoRates.push_back (engine->getEffectiveLfoHz());
    }

    return run;
}

/** How far one output departs from another from a sample on, relative to the other's signal:
        the largest difference over the largest sample, and the difference's energy over the
        signal's, in dB. */
struct Departure
{
    double peakDb = -400.0, energyDb = -400.0;
    bool identical = true;
};

Departure departure (const Run& a, const Run& reference, std::int64_t from)
{
    double peakDiff = 0.0, peak = 0.0, diffEnergy = 0.0, energy = 0.0;
    Departure d;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t k = (size_t) from; k < reference.output[(size_t) ch].size(); ++k)
        {
            const double x = reference.output[(size_t) ch][k];
            const double e = (double) a.output[(size_t) ch][k] - x;
            d.identical = d.identical && a.output[(size_t) ch][k] == reference.output[(size_t) ch][k];
            peakDiff = std::max (peakDiff, std::abs (e));
            peak = std::max (peak, std::abs (x));
            diffEnergy += e * e;
            energy += x * x;
        }

    const auto db = [] (double ratio)
    { return ratio > 0.0 ? 10.0 * std::log10 (ratio) : -400.0; };
    d.peakDb = peak > 0.0 ? db ((peakDiff * peakDiff) / (peak * peak)) : -400.0;
    d.energyDb = energy > 0.0 ? db (diffEnergy / energy) : -400.0;
    return d;
}

/** The first sample from a position on where either channel reaches -60 dBFS. */
std::int64_t firstSound (const Run& r, std::int64_t from)
{
    for (size_t k = (size_t) from; k < r.output[0].size(); ++k)
        if (std::abs (r.output[0][k]) >= 1.0e-3f || std::abs (r.output[1][k]) >= 1.0e-3f)
            return (std::int64_t) k;
    return -1;
}

BlockSettings baseSettings (int quality, int mode, int ota, int cabinet)
{
    BlockSettings s;
    s.quality = static_cast<Quality> (quality);
    s.mode = static_cast<Mode> (mode);
    s.otaModel = static_cast<OtaModel> (ota);
    s.cabinet = static_cast<Cabinet> (cabinet);
    s.speed = 6.0f; // a 42 ms release: the envelope dies away within a second
    s.range = 700.0f;
    s.resonance = 4.0f;
    s.depth = 2.0f;
    s.mix = 0.8f;
    s.lfoWaveform = Waveform::sine;
    s.filterType = Response::bandpass;
    return s;
}

const char* const qualityNames[] = { "Off", "Eco", "Standard", "High" };
const char* const modeNames[] = { "Filter", "Sample/Hold", "Envelope" };
const char* const modelNames[] = { "Authentic", "Smooth" };
}

// Silences of many lengths at every quality, mode and OTA model, with the cabinet on: one too
// short to sleep (the output is the same, bit for bit), long ones, and one ending mid-block.
// The departure after the silence stays below -60 dB of the signal, and the sound comes back
// at the same sample.
TEST (IdleSleep, SleepingThenWakingSoundsLikeNeverSleeping)
{
    struct Silence
    {
        const char* name;
        int samples;
        bool sleeps;
    };
    const Silence silences[] = {
        { "30 ms (shorter than the tail)", 1440, false },
        { "2.5 s", 120000, true },
        { "1.7 s ending mid-block", 81637, true },
    };

    // A second of sound first, so that the modulation rate has come to rest at every quality.
    const int lead = 52000;
    double worst = -400.0;

    for (int quality = 0; quality < 4; ++quality)
        for (int mode = 0; mode < 3; ++mode)
            for (int ota = 0; ota < 2; ++ota)
                for (const auto& silence : silences)
                {
                    const auto settings = baseSettings (quality, mode, ota, 2);
                    const auto input = makeInput ({ { lead, true }, { silence.samples, false }, { 30000, true } });
                    const auto sleeping = runEngine (true, settings, input);
                    const auto awake = runEngine (false, settings, input);
                    const std::int64_t back = lead + silence.samples;

                    const auto label = ::testing::Message() << qualityNames[quality] << ", " << modeNames[mode] << ", "
                                                            << modelNames[ota] << ", silence " << silence.name;
                    EXPECT_EQ (awake.asleepBlocks, 0) << label;
                    EXPECT_EQ (sleeping.asleepBlocks > 0, silence.sleeps) << label;
                    EXPECT_EQ (firstSound (sleeping, back), firstSound (awake, back)) << label;

                    const auto d = departure (sleeping, awake, 0);
                    if (! silence.sleeps)
                    {
                        EXPECT_TRUE (d.identical) << label;
                    }
                    EXPECT_LT (d.peakDb, -60.0) << label;
                    worst = std::max (worst, d.peakDb);

                    if (silence.sleeps)
                        std::cout << "[ departure ] " << std::left << std::setw (10) << qualityNames[quality] << std::setw (12)
                                  << modeNames[mode] << std::setw (10) << modelNames[ota] << std::setw (26) << silence.name
                                  << " peak " << std::fixed << std::setprecision (1) << d.peakDb << " dB, energy "
                                  << d.energyDb << " dB\n";
                }

    std::cout << "[ departure ] worst peak " << std::fixed << std::setprecision (1) << worst << " dB\n";
}

// The block that brings sound back runs from its first sample: with only the dry path (mix 0) an
// impulse in the middle of the waking block comes out whole, the latency later.
TEST (IdleSleep, AWakeInsideABlockKeepsEveryInputSample)
{
    for (int quality = 0; quality < 4; ++quality)
    {
        auto settings = baseSettings (quality, 0, 0, 0);
        settings.mix = 0.0f;

        const int impulseAt = 3 * block + 300;
        std::vector<std::vector<float>> input (2, std::vector<float> ((size_t) (6 * block), 0.0f));
        input[0][(size_t) impulseAt] = input[1][(size_t) impulseAt] = 0.5f;

        // Put to sleep first: a silent stretch long enough (the modulation rate glides from its
        // prepared value for 1.6 s at "Off"), then the impulse block.
        const int quietLead = 120000;
        auto longInput = makeInput ({ { quietLead, false } });
        for (int ch = 0; ch < 2; ++ch)
            longInput[(size_t) ch].insert (longInput[(size_t) ch].end(), input[(size_t) ch].begin(), input[(size_t) ch].end());

        const auto sleeping = runEngine (true, settings, longInput);
        const auto awake = runEngine (false, settings, longInput);
        const std::int64_t at = quietLead + impulseAt;

        const auto label = ::testing::Message() << qualityNames[quality];
        EXPECT_GT (sleeping.asleepBlocks, 0) << label;
        EXPECT_EQ (firstSound (sleeping, quietLead), firstSound (awake, quietLead)) << label;
        EXPECT_GE (firstSound (sleeping, quietLead), at) << label;

        // The same samples from the impulse on, to well within the silence threshold.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t k = (size_t) at; k < sleeping.output[(size_t) ch].size(); ++k)
                ASSERT_NEAR (sleeping.output[(size_t) ch][k], awake.output[(size_t) ch][k], 1.0e-6f) << label << ", sample " << k;

        // At "Off" the dry path has no filter: the impulse arrives 64 samples late, whole.
        if (quality == 0)
        {
            EXPECT_NEAR (sleeping.output[0][(size_t) (at + 64)], 0.5f, 1.0e-6f);
        }
    }
}

// A change while asleep is taken in the block it arrives, as awake: the chain switches, the
// bypass engages and the fade runs at the same blocks, and the sound that returns matches.
TEST (IdleSleep, ChangesWhileAsleepApplyAsAwake)
{
    struct Change
    {
        const char* name;
        std::function<void (BlockSettings&)> apply;
        std::optional<double> bpmBefore {}, bpmAfter {};
    };

    const Change changes[] = {
        { "range", [] (BlockSettings& s)
          { s.range = 2200.0f; } },
        { "resonance", [] (BlockSettings& s)
          { s.resonance = 9.0f; } },
        { "depth", [] (BlockSettings& s)
          { s.depth = 4.0f; } },
        { "mix", [] (BlockSettings& s)
          { s.mix = 0.2f; } },
        { "mode", [] (BlockSettings& s)
          { s.mode = Mode::sampleHold; } },
        { "filter type", [] (BlockSettings& s)
          { s.filterType = Response::notch; } },
        { "waveform", [] (BlockSettings& s)
          { s.lfoWaveform = Waveform::random; } },
        { "OTA model", [] (BlockSettings& s)
          { s.otaModel = OtaModel::smooth; } },
        { "quality", [] (BlockSettings& s)
          { s.quality = Quality::off; } },
        { "bypass", [] (BlockSettings& s)
          { s.bypass = true; } },
        { "cabinet on", [] (BlockSettings& s)
          { s.cabinet = Cabinet::full; } },
        { "output", [] (BlockSettings& s)
          { s.outputGain = 2.5f; } },
        { "speed", [] (BlockSettings& s)
          { s.speed = 0.3f; } },
        { "tempo", [] (BlockSettings& s)
          { s.tempoSync = 5; },
          120.0, 87.0 },
        { "a whole preset", [] (BlockSettings& s)
          {
              s.mode = Mode::envelope; s.range = 300.0f; s.resonance = 7.0f; s.mix = 1.0f; s.speed = 9.0f;
              s.filterType = Response::lowpass; s.cabinet = Cabinet::subtle; s.otaModel = OtaModel::smooth; } },
    };

    const int lead = 52000, silence = 96000, changeAt = lead + 60000;
    const auto input = makeInput ({ { lead, true }, { silence, false }, { 24000, true } });

    for (const auto& change : changes)
    {
        const auto settings = baseSettings (2, 0, 0, 0);
        const SettingsAt settingsAt = [&] (std::int64_t start, BlockSettings& s)
        {
            if (start >= changeAt)
                change.apply (s);
        };
        const BpmAt bpmAt = [&] (std::int64_t start)
        { return start >= changeAt ? change.bpmAfter : change.bpmBefore; };

        // The bpm and sync only differ after the change; the change's own sync applies throughout.
        const auto sleeping = runEngine (true, settings, input, settingsAt, bpmAt);
        const auto awake = runEngine (false, settings, input, settingsAt, bpmAt);

        const auto label = ::testing::Message() << change.name;
        // Asleep before the change.
        EXPECT_GT (sleeping.asleepBlocks, 0) << label;
        EXPECT_EQ (sleeping.chains, awake.chains) << label;
        EXPECT_EQ (sleeping.bypassed, awake.bypassed) << label;
        EXPECT_EQ (sleeping.lfoRates, awake.lfoRates) << label;

        // No click: the silence stays silent through the change and the waking.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t k = (size_t) changeAt; k < (size_t) (lead + silence); ++k)
                ASSERT_LT (std::abs (sleeping.output[(size_t) ch][k]), std::abs (awake.output[(size_t) ch][k]) + 1.0e-5f)
                    << label << ", sample " << k;

        const auto d = departure (sleeping, awake, 0);
        EXPECT_LT (d.peakDb, -60.0) << label;
        std::cout << "[ change asleep ] " << std::left << std::setw (16) << change.name << " peak " << std::fixed
                  << std::setprecision (1) << d.peakDb << " dB\n";
    }
}

// Exact zeros, denormals and noise far below -120 dBFS are silence; a DC offset is not, even a
// small one just above the threshold.
TEST (IdleSleep, WhatCountsAsSilence)
{
    struct Case
    {
        Quiet quiet;
        const char* name;
        bool sleeps;
    };
    const Case cases[] = {
        { Quiet::zero, "exact zeros", true },
        { Quiet::denormal, "denormals", true },
        { Quiet::tiny, "noise at -126 dBFS", true },
        { Quiet::dcOffset, "DC offset of -60 dBFS", false },
        { Quiet::smallDc, "DC offset of -114 dBFS", false },
    };

    for (const auto& c : cases)
    {
        const auto input = makeInput ({ { 24000, true }, { 120000, false, c.quiet } });
        const auto run = runEngine (true, baseSettings (2, 0, 0, 0), input);
        EXPECT_EQ (run.asleepBlocks > 0, c.sleeps) << c.name;
    }
}

// Asleep, the editor sees the envelope fall to zero and the live rate follow speed and tempo.
TEST (IdleSleep, PublishesNothingStaleWhileAsleep)
{
    auto settings = baseSettings (2, 2, 0, 0);
    const int lead = 24000, changeAt = 24000 + 72000;
    const auto input = makeInput ({ { lead, true }, { 120000, false } });

    const auto run = runEngine (
        true, settings, input,
        [&] (std::int64_t start, BlockSettings& s)
        {
            if (start >= changeAt)
            {
                s.mode = Mode::filter;
                s.tempoSync = 5;
            }
        },
        [&] (std::int64_t start)
        { return start >= changeAt + 12 * block ? 140.0 : 100.0; });

    ASSERT_GT (run.asleepBlocks, 0);
    const size_t blocks = run.envelopeLevels.size();
    EXPECT_GT (run.envelopeLevels[(size_t) (lead / block) - 1], 0.1f); // the meter showed the sound
    EXPECT_EQ (run.envelopeLevels[(size_t) (changeAt / block) - 1], 0.0f);
    EXPECT_EQ (run.lfoRates[(size_t) (changeAt / block) - 1], 6.0f);
    EXPECT_FLOAT_EQ (run.lfoRates[(size_t) ((changeAt + 4 * block) / block)], 100.0f / 60.0f);
    EXPECT_FLOAT_EQ (run.lfoRates[blocks - 1], 140.0f / 60.0f);
    EXPECT_EQ (run.envelopeLevels[blocks - 1], 0.0f);
}

// A long sleep (40 s) keeps the modulation in time to the sample: the oscillator's phase, the
// "Random" levels and the sample-and-hold's draws and droop meet the returning sound where a
// never-sleeping instance has them.
TEST (IdleSleep, ALongSleepKeepsTheModulationInTime)
{
    struct Case
    {
        int quality;
        Mode mode;
        Waveform waveform;
    };
    const Case cases[] = {
        { 0, Mode::filter, Waveform::triangle },
        { 3, Mode::filter, Waveform::random },
        { 0, Mode::sampleHold, Waveform::square },
        { 2, Mode::sampleHold, Waveform::sawtooth },
    };

    for (const auto& c : cases)
    {
        auto settings = baseSettings (c.quality, 0, 0, 0);
        settings.mode = c.mode;
        settings.lfoWaveform = c.waveform;
        settings.depth = 4.0f;
        settings.resonance = 8.0f;

        const auto input = makeInput ({ { 96000, true }, { 40 * 48000 + 123, false }, { 24000, true } });
        const auto sleeping = runEngine (true, settings, input);
        const auto awake = runEngine (false, settings, input);
        const auto d = departure (sleeping, awake, 0);

        const auto label = ::testing::Message() << qualityNames[c.quality] << ", " << modeNames[(int) c.mode] << ", waveform " << (int) c.waveform;
        EXPECT_GT (sleeping.asleepBlocks, 3000) << label;
        EXPECT_LT (d.peakDb, -60.0) << label;
        std::cout << "[ long sleep ] " << std::left << std::setw (10) << qualityNames[c.quality] << std::setw (12)
                  << modeNames[(int) c.mode] << "waveform " << (int) c.waveform << ": peak " << std::fixed
                  << std::setprecision (1) << d.peakDb << " dB\n";
    }
}
