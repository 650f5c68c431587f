// Stepped settings (mode, response, waveform, OTA model) change without clicks: the old and the new
// settings run side by side and are crossfaded with equal power, within one block or over 25 ms.

#include "engine/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;

namespace
{
struct EngineRun
{
    AudioEngine engine;
    BlockSettings settings;
    juce::AudioBuffer<float> buffer;
    int blockSize;
    // Sample index carried across blocks, so the input sine runs on without a phase break at block
    // edges that would show up in largestJump.
    long long sample = 0;
    // Kept between blocks so the first output sample of a block is compared with the last one of
    // the block before.
    float previousOut = 0.0f;
    float largestJump = 0.0f;

    // The same settings object goes to prepare and then to every process call, so a test that
    // edits it is changing the engine away from what was prepared.
    EngineRun (Quality quality, int block, double rate = 48000.0) : buffer (2, block), blockSize (block)
    {
        settings.quality = quality;
        settings.mix = 1.0f;
        settings.resonance = 4.0f;
        engine.prepare (rate, block, 2, 2, settings, quality);
    }

    void block()
    {
        // Both channels get 0.3 * sin(0.0131 n): about 100 Hz at 48 kHz (0.0131 * 48000 / 2π ≈
        // 100), a slow signal whose own per-sample step is small.
        for (int k = 0; k < blockSize; ++k, ++sample)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, k, 0.3f * std::sin (0.0131f * (float) sample));

        engine.process (buffer, 2, 2, settings, std::nullopt);

        for (int k = 0; k < blockSize; ++k)
        {
            const float y = buffer.getSample (0, k);
            largestJump = std::max (largestJump, std::abs (y - previousOut));
            previousOut = y;
        }
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }
};
}

// The fade is 25 ms here: max(128, floor(0.025 * 48000)) = 1200 samples, so the first 128-sample
// block after the change leaves the position at 128.
TEST (SettingsCrossfade, OtaModelChangeFadesOverTwentyFiveMillisecondsBelowHigh)
{
    for (Quality quality : { Quality::off, Quality::eco, Quality::standard })
    {
        EngineRun run (quality, 128);
        run.blocks (20);
        run.settings.otaModel = OtaModel::smooth;
        run.block();

        // max(block, floor(0.025 * 48000)) = 1200 samples: ten 128-sample blocks.
        EXPECT_EQ (run.engine.getSettingsFadeLength(), 1200) << (int) quality;
        EXPECT_EQ (run.engine.getSettingsFadePosition(), 128) << (int) quality;
        // Eight more blocks give 9 * 128 = 1152, still short of 1200. The tenth block reaches
        // 1280, so both counters return to 0.
        run.blocks (8);
        EXPECT_EQ (run.engine.getSettingsFadePosition(), 9 * 128) << (int) quality;
        run.block();
        EXPECT_EQ (run.engine.getSettingsFadeLength(), 0) << (int) quality;
        EXPECT_EQ (run.engine.getSettingsFadePosition(), 0) << (int) quality;
    }
}

TEST (SettingsCrossfade, LongBlocksFadeWithinTheBlock)
{
    EngineRun run (Quality::standard, 2048);
    run.blocks (4);
    run.settings.otaModel = OtaModel::smooth;
    run.block();
    EXPECT_EQ (run.engine.getSettingsFadeLength(), 0); // max(2048, 1200): done within the block
}

// change is a plain function pointer; the lambdas capture nothing, so they convert to it.
TEST (SettingsCrossfade, OtherSteppedChangesAndHighQualityFadeWithinOneBlock)
{
    struct Case
    {
        Quality quality;
        const char* what;
        void (*change) (BlockSettings&);
    };
    const Case cases[] = {
        { Quality::high, "OTA model at High", [] (BlockSettings& s)
          { s.otaModel = OtaModel::smooth; } },
        { Quality::standard, "filter type", [] (BlockSettings& s)
          { s.filterType = Response::highpass; } },
        { Quality::off, "mode", [] (BlockSettings& s)
          { s.mode = Mode::sampleHold; } },
        { Quality::eco, "waveform", [] (BlockSettings& s)
          { s.lfoWaveform = Waveform::sawtooth; } },
    };

    for (const auto& c : cases)
    {
        EngineRun run (c.quality, 256);
        run.blocks (20);
        c.change (run.settings);
        run.block();
        // A length of 0 right after the change block means the fade ended inside that block.
        EXPECT_EQ (run.engine.getSettingsFadeLength(), 0) << c.what;
    }
}

TEST (SettingsCrossfade, SteppedChangesDoNotClick)
{
    // A hard switch from lowpass to highpass would jump by far more than the signal moves per sample.
    EngineRun faded (Quality::off, 256);
    // Baseline step of the signal with no setting changes, measured over 30 blocks.
    faded.blocks (30);
    const float steadyJump = faded.largestJump;

    // Each filter type runs 6 blocks (1536 samples), so every fade ends before the next change.
    // The OTA change then gets 12 blocks, more than its 1200-sample fade.
    for (Response type : { Response::highpass, Response::notch, Response::peak, Response::bandpass, Response::lowpass })
    {
        faded.settings.filterType = type;
        faded.blocks (6);
    }
    faded.settings.otaModel = OtaModel::smooth;
    faded.blocks (12);
    faded.settings.mode = Mode::envelope;
    faded.blocks (6);

    EXPECT_LT (faded.largestJump, 3.0f * steadyJump + 0.02f);
}
