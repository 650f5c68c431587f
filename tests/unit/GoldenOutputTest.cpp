// Sample-exact regression guard for the whole block callback: a table of settings runs through the
// engine with fixed random seeds, and a hash of every output sample must match the one recorded
// from the reviewed arithmetic. Any change to the result, however small, fails here; a deliberate
// change to the sound needs new hashes and a listening check. The input never falls silent, so no
// scenario sleeps (checked below) and the hashes recorded before instances slept still hold.

#include "engine/AudioEngine.h"

#include "PinnedSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace velmor;

namespace
{
/** A choice setting from its index. */
template <typename Choice>
Choice choice (int index)
{
    // Lets loop counters and modulo arithmetic pick enumerators by index. For example, (i / 3) % 5
    // steps through the five waveforms.
    return static_cast<Choice> (index);
}

// Every scenario prepares the engine at this rate and with this block size, and 512 is also the
// default block length.
constexpr double rate = 48000.0;
constexpr int block = 512;

/** FNV-1a over the bit patterns of floats. */
struct SampleHash
{
    std::uint64_t value = 14695981039346656037ull;

    // Feeds the four bytes of the bit pattern in, lowest first, each one xored in and then
    // multiplied. Values that compare equal but differ in bits, such as 0.0f and -0.0f, therefore
    // hash differently.
    void add (float x) noexcept
    {
        std::uint32_t bits;
        // memcpy reads the float's bits without breaking aliasing rules.
        std::memcpy (&bits, &x, sizeof (bits));
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

/** A small deterministic generator for the test signal. */
struct SignalRandom
{
    std::uint32_t state = 0x2545f491u;

    float next() noexcept
    {
        // The modulus is the 32-bit unsigned wraparound.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, scaled by 2^-23, give [0, 2), and subtracting 1 gives [-1, 1). For
        // example, state >> 8 equal to 8388608 yields 0.0.
        return (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
};

/** Chord plus noise, with a loud burst and a few non-finite samples when asked. */
float inputSample (int channel, std::int64_t k, SignalRandom& random, bool hostile)
{
    const double t = (double) k / rate;
    const double pi2 = 2.0 * juce::MathConstants<double>::pi;
    // channel shifts the phase of the 110 Hz tone and the pitch of the third tone, so the two
    // channels differ.
    double v = 0.25 * std::sin (pi2 * 110.0 * t + channel) + 0.15 * std::sin (pi2 * 277.2 * t)
               + 0.1 * std::sin (pi2 * (415.3 + 3.0 * channel) * t);
    v += 0.05 * random.next();

    if (hostile)
    {
        // In every 9000 samples, the 799 from 6001 to 6799 are multiplied by 30, driving the
        // signal far past full scale.
        const auto phase = k % 9000;
        if (phase > 6000 && phase < 6800)
            v *= 30.0;
        // At k = 17, 4128, 8239 and so on, channel 0 gets NaN and channel 1 gets infinity.
        if (k % 4111 == 17)
            return channel == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    }

    return (float) v;
}

struct Scenario
{
    std::string name;
    std::uint64_t expected;
    int blocks;
    // Each block gets a freshly default-constructed BlockSettings, so any field the function
    // leaves alone stays at its default.
    std::function<void (int, BlockSettings&)> settingsFor; // block index -> settings
    std::function<int (int)> blockLength = [] (int)
    { return block; };
    // With 1, process is told that only the left channel carries input.
    int inputChannels = 2;
    bool hostile = false;
    // Without a value, no tempo is passed to process.
    std::optional<double> bpm {};
};

/** Slow movement of the continuous settings, so smoothers, glides and coefficient caches all work. */
void moveContinuous (int i, BlockSettings& s)
{
    // Each field cycles with its own modulus (23, 29, 14 and so on), so the combination of values
    // keeps changing from block to block. At i = 5, for example, speed is 2.0 and range is 635.
    s.speed = 0.5f + 0.3f * (float) (i % 23);
    s.range = 150.0f + 97.0f * (float) (i % 29);
    s.resonance = 0.6f + 0.7f * (float) (i % 14);
    s.depth = 0.5f + 0.25f * (float) (i % 15);
    s.sensitivity = 1.0f + (float) (i % 12);
    s.attack = 0.5f + 3.0f * (float) (i % 17);
    s.mix = 0.1f * (float) (i % 11);
    s.cabinetRate = 0.8f + 0.45f * (float) (i % 21);
    s.cabinetMicSpacing = 15.0f * (float) (i % 13);
    s.cabinetMicAngle = -90.0f + 37.0f * (float) (i % 19);
    // True for blocks 9 to 17, 27 to 35 and so on: nine blocks on, nine off.
    s.cabinet2mic = (i / 9) % 2 == 1;
}

std::uint64_t run (const Scenario& c)
{
    const juce::ScopedNoDenormals noDenormals; // as the processor runs it

    BlockSettings s;
    // Block 0's settings also prepare the engine, including its quality.
    c.settingsFor (0, s);

    auto engine = std::make_unique<AudioEngine>();
    engine->prepare (rate, block, 2, 2, s, s.quality);

    // Pinned after prepare and before the first block, so every run starts its random sources from
    // the same state.
    test::pinSeeds (*engine);

    SampleHash hash;
    SignalRandom random;
    std::int64_t position = 0;
    // 2048 samples per channel leave room for the longest block length used, which is 2000.
    std::vector<float> left (4 * block), right (4 * block);

    for (int i = 0; i < c.blocks; ++i)
    {
        BlockSettings settings;
        c.settingsFor (i, settings);
        // n can exceed the 512 samples the engine was prepared with.
        const int n = c.blockLength (i);

        for (int k = 0; k < n; ++k)
        {
            left[(size_t) k] = inputSample (0, position + k, random, c.hostile);
            right[(size_t) k] = inputSample (1, position + k, random, c.hostile);
        }
        if (c.inputChannels == 1)
            std::fill (right.begin(), right.begin() + n, 0.25f); // must be overwritten by the copy

        float* channels[2] = { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        // process works in place on the left and right arrays, which is why the hash reads them
        // back below.
        engine->process (buffer, c.inputChannels, 2, settings, c.bpm);
        position += n;
        // The input never falls silent, so an engine asleep here would change what these hashes
        // cover.
        EXPECT_FALSE (engine->isAsleep()) << c.name << ", block " << i;

        for (int k = 0; k < n; ++k)
        {
            hash.add (left[(size_t) k]);
            hash.add (right[(size_t) k]);
        }
        // Adds one envelope value and one LFO-rate value per block, so a change in what the engine
        // publishes also changes the hash.
        hash.add (engine->getEnvelopeLevel());
        hash.add (engine->getEffectiveLfoHz());
    }

    return hash.value;
}

/** Every quality, mode, OTA model and cabinet setting with waveform and response stepping through. */
std::vector<Scenario> steadyScenarios()
{
    // Hashes recorded from the reviewed arithmetic, in the loop order below.
    static const std::uint64_t expected[] = {
        11811827488012540074ull,
        16238716551123007264ull,
        17931740460754282881ull,
        9438476809420694320ull,
        10020085506539235603ull,
        2816809683469445336ull,
        14148150411656819966ull,
        1017643677938669217ull,
        4510533949124666253ull,
        5489781426539357798ull,
        8360500639188251094ull,
        14539867597119442725ull,
        323095546687048856ull,
        5600518758216892875ull,
        6440027913714742705ull,
        8915348502805964837ull,
        5329158998734529236ull,
        15057028997148963902ull,
        12887685186428014040ull,
        11734927670377517538ull,
        9763805524647044411ull,
        10899462382126709580ull,
        3664628722604530684ull,
        9129037834701570766ull,
        2290626597624425459ull,
        3989311559547333496ull,
        14953605012588566715ull,
        9213943310269901340ull,
        13546839523120164836ull,
        8386125933142739886ull,
        1950938128290482508ull,
        16965471468523545053ull,
        6461546443220271280ull,
        14919844140342976179ull,
        16504435065028927843ull,
        9849941066677321335ull,
        11751364483496565340ull,
        18410599222207112426ull,
        119228757301563601ull,
        3953507380134870891ull,
        6332036766616257538ull,
        3189114064620318575ull,
        7371827119892396388ull,
        16687157521455509385ull,
        365572782526984705ull,
        14547536208898873469ull,
        486717691654752603ull,
        1235043821369331377ull,
    };

    std::vector<Scenario> scenarios;
    // expected is read in the loop's nesting order, quality outermost and cabinet innermost: 4 x 3
    // x 2 x 2 = 48 entries. Index 5, for example, is q0 mode1 ota0 cab2.
    int index = 0;

    for (int quality = 0; quality < 4; ++quality)
        for (int mode = 0; mode < 3; ++mode)
            for (int ota = 0; ota < 2; ++ota)
                for (int cabinet : { 0, 2 })
                {
                    Scenario c;
                    // Appended piece by piece: GCC 12 warns falsely about "text" + std::string in C++20.
                    c.name = "q";
                    c.name += std::to_string (quality) + " mode" + std::to_string (mode) + " ota"
                              + std::to_string (ota) + " cab" + std::to_string (cabinet);
                    c.expected = expected[index++];
                    c.blocks = 40;
                    // Captures by value, so each scenario keeps its own loop values after the
                    // loops have ended.
                    c.settingsFor = [=] (int i, BlockSettings& s)
                    {
                        s.quality = choice<decltype (s.quality)> (quality);
                        s.mode = choice<decltype (s.mode)> (mode);
                        s.otaModel = choice<decltype (s.otaModel)> (ota);
                        s.cabinet = choice<decltype (s.cabinet)> (cabinet);
                        // The waveform changes every 3 blocks and the filter type every 4, so both
                        // run through all five values within the 40 blocks.
                        s.lfoWaveform = choice<decltype (s.lfoWaveform)> ((i / 3) % 5);
                        s.filterType = choice<decltype (s.filterType)> ((i / 4) % 5);
                        moveContinuous (i, s);
                    };
                    scenarios.push_back (c);
                }

    return scenarios;
}

/** The same table with "mix" held still: whatever changes only when "mix" moves leaves these alone. */
std::vector<Scenario> steadyMixScenarios()
{
    static const std::uint64_t expected[] = {
        9448464742454641651ull,
        1284121566066955658ull,
        5423348689335860543ull,
        2777164756197103132ull,
        15270902452875369858ull,
        1610064639545694963ull,
        13462679897372292848ull,
        17836078301222281802ull,
        10708825273452698886ull,
        359179993324624420ull,
        14571749105117127627ull,
        11106916651381186512ull,
        3137325659557179634ull,
        14242784153670096829ull,
        15907744120674110915ull,
        7049680100917289414ull,
        626775548059370483ull,
        2653422803275386396ull,
        15174102418058736739ull,
        13435718807974222733ull,
        15929649532971431644ull,
        3924553908067645295ull,
        3949231269485958081ull,
        4931362910768222815ull,
        14079186150629145128ull,
        7772294649590849716ull,
        7962522152280410692ull,
        11601450026192791829ull,
        15413308105573593945ull,
        9490991019981349269ull,
        789345628355564600ull,
        17406108872837262639ull,
        3329594806944853850ull,
        5365269822452553294ull,
        14757542994908058367ull,
        11075478519443218638ull,
        13807313232683814189ull,
        1438864869748221755ull,
        7592692243043512210ull,
        6253379878246904177ull,
        1289962037190553036ull,
        10323336056649665119ull,
        14665507665459007867ull,
        8309505179120717187ull,
        3247806505797581169ull,
        13795659672936842442ull,
        11094300269718206581ull,
        9775526984292023781ull,
    };

    auto scenarios = steadyScenarios();
    // index follows the order of steadyScenarios, so expected[index] pairs with the same quality,
    // mode, OTA model and cabinet.
    for (size_t index = 0; index < scenarios.size(); ++index)
    {
        auto& c = scenarios[index];
        c.name += " steady mix";
        c.expected = expected[index];
        // The previous function is copied into the capture before c.settingsFor is replaced.
        // Capturing c by reference would make the new lambda call itself.
        c.settingsFor = [moving = c.settingsFor] (int i, BlockSettings& s)
        {
            moving (i, s);
            // Set after moving, so it overrides moveContinuous's mix of 0.1 * (i % 11).
            s.mix = 0.7f;
        };
    }

    return scenarios;
}

/** Changes mid-stream: quality, OTA model, cabinet, bypass, output, tempo, odd block lengths. */
std::vector<Scenario> changingScenarios()
{
    std::vector<Scenario> scenarios;

    {
        Scenario c;
        c.name = "quality changes";
        c.expected = 5591430733549437658ull;
        c.blocks = 60;
        c.settingsFor = [] (int i, BlockSettings& s)
        {
            // The 20 entries, each held for 3 blocks, cover the 60 blocks exactly once, with jumps
            // such as 3 to 0 and 1 to 0.
            static const int sequence[] = { 2, 2, 3, 3, 3, 0, 1, 1, 2, 3, 3, 3, 1, 0, 0, 0, 2, 3, 0, 2 };
            s.quality = choice<decltype (s.quality)> (sequence[(i / 3) % 20]);
            // The mode changes at blocks 20 and 40.
            s.mode = choice<decltype (s.mode)> ((i / 20) % 3);
            s.lfoWaveform = choice<decltype (s.lfoWaveform)> ((i / 5) % 5);
            s.filterType = choice<decltype (s.filterType)> ((i / 7) % 5);
            s.otaModel = choice<decltype (s.otaModel)> ((i / 11) % 2);
            s.cabinet = choice<decltype (s.cabinet)> ((i / 13) % 3);
            moveContinuous (i, s);
        };
        scenarios.push_back (c);
    }
    {
        Scenario c;
        c.name = "model, cabinet, bypass and output changes";
        c.expected = 16305735194132932957ull;
        c.blocks = 90;
        c.settingsFor = [] (int i, BlockSettings& s)
        {
            // Quality is 1 for blocks 0 to 29, 2 for 30 to 59 and 3 for 60 to 89.
            s.quality = choice<decltype (s.quality)> ((i / 30) + 1);
            s.mode = choice<decltype (s.mode)> ((i / 10) % 3);
            // The model is smooth only where i / 2 is odd and i is not a multiple of 7. For
            // example, blocks 2, 3 and 6 are smooth, but block 7 is not.
            s.otaModel = choice<decltype (s.otaModel)> ((i / 2) % 2 == 0 || i % 7 == 0 ? 0 : 1);
            s.cabinet = choice<decltype (s.cabinet)> ((i / 6) % 3);
            // Bypass is on for 6 blocks in every 30: blocks 20 to 25, 50 to 55 and 80 to 85.
            s.bypass = (i % 30) >= 20 && (i % 30) < 26;
            s.outputGain = 0.25f + 0.2f * (float) ((i / 4) % 6);
            s.lfoWaveform = choice<decltype (s.lfoWaveform)> ((i / 8) % 5);
            s.filterType = choice<decltype (s.filterType)> ((i / 9) % 5);
            moveContinuous (i, s);
        };
        scenarios.push_back (c);
    }
    {
        Scenario c;
        c.name = "tempo sync, odd and oversized blocks, mono input, hostile signal";
        c.expected = 4194933800854539477ull;
        c.blocks = 70;
        c.bpm = 97.0;
        c.inputChannels = 1;
        c.hostile = true;
        c.blockLength = [] (int i)
        {
            // Ten lengths are cycled, from 1 sample up to 2000, which is above the 512 the engine
            // was prepared with.
            static const int lengths[] = { 512, 17, 1, 300, 1024, 64, 511, 2000, 3, 128 };
            return lengths[i % 10];
        };
        c.settingsFor = [] (int i, BlockSettings& s)
        {
            s.quality = choice<decltype (s.quality)> ((i / 7) % 4);
            s.mode = choice<decltype (s.mode)> ((i / 5) % 3);
            // The sync index runs from 0 to 7, each value held for 4 blocks, while the bpm of 97
            // comes from c.bpm.
            s.tempoSync = (i / 4) % 8;
            s.otaModel = choice<decltype (s.otaModel)> ((i / 3) % 2);
            s.cabinet = choice<decltype (s.cabinet)> ((i / 11) % 3);
            s.lfoWaveform = choice<decltype (s.lfoWaveform)> (i % 5);
            s.filterType = choice<decltype (s.filterType)> ((i / 2) % 5);
            moveContinuous (i, s);
            // Set after moveContinuous, so every block uses this resonance instead of the moving
            // one.
            s.resonance = 10.0f;
        };
        scenarios.push_back (c);
    }

    {
        // Long stretches of fixed cabinet settings, so every glide and smoother comes to rest.
        Scenario c;
        c.name = "cabinet settling between changes";
        c.expected = 6308595325121359477ull;
        c.blocks = 700;
        c.settingsFor = [] (int i, BlockSettings& s)
        {
            // The first 600 blocks run at quality 0, and the last 100 at quality 1.
            s.quality = choice<decltype (s.quality)> (i < 600 ? 0 : 1);
            // The cabinet is 2 for blocks 0 to 199, 1 for 200 to 399, 0 for 400 to 449, and 2
            // again from 450 on.
            s.cabinet = choice<decltype (s.cabinet)> (i < 200 ? 2 : i < 400 ? 1
                                                                : i < 450   ? 0
                                                                            : 2);
            s.cabinet2mic = i < 400;
            // Spacing and angle change at block 200 and the rate at block 300, each followed by at
            // least 100 blocks without a change.
            s.cabinetRate = i < 300 ? 6.8f : 0.9f;
            s.cabinetMicSpacing = i < 200 ? 90.0f : 0.0f;
            s.cabinetMicAngle = i < 200 ? 30.0f : 350.0f;
            s.mix = 0.7f;
        };
        scenarios.push_back (c);
    }

    return scenarios;
}
}

TEST (GoldenOutput, EverySettingProducesTheRecordedSamples)
{
    // run builds a fresh engine for each scenario, so no state carries over from one scenario to
    // the next.
    for (const auto& c : steadyScenarios())
        EXPECT_EQ (run (c), c.expected) << c.name;
}

TEST (GoldenOutput, EverySettingWithMixHeldStillProducesTheRecordedSamples)
{
    for (const auto& c : steadyMixScenarios())
        EXPECT_EQ (run (c), c.expected) << c.name;
}

TEST (GoldenOutput, ChangesMidStreamProduceTheRecordedSamples)
{
    for (const auto& c : changingScenarios())
        EXPECT_EQ (run (c), c.expected) << c.name;
}
