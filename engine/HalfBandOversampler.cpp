#include "engine/HalfBandOversampler.h"

#include "dsp/Lanes.h"

#include <algorithm>

namespace velmor
{

HalfBandDesign HalfBandDesign::forStage (int j) noexcept
{
    const bool first = (j == 0);
    return { first ? 0.05f : 0.10f, -90.0f + 10.0f * (float) j,
             first ? 0.06f : 0.12f, -75.0f + 10.0f * (float) j };
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeFrameworkOversampler (int stages, int numChannels)
{
    auto os = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) numChannels);

    for (int j = 0; j < stages; ++j)
    {
        const auto d = HalfBandDesign::forStage (j);
        os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                  d.upWidth, d.upStopDb, d.downWidth, d.downStopDb);
    }

    os->setUsingIntegerLatency (false);
    return os;
}

namespace
{
    /** Outputs in one pass: four lanes per SimdFloat, several of them to keep the adders busy. */
    constexpr int groupQuads = 4;
    constexpr int groupSize = 4 * groupQuads;

    /** acc[g] lane l = sum_t (h[w g + l + t] + h[w g + l + half - t]) * taps[t] (w the lane
        count), summed from +0 in the order t = 0, 1, ..., as the framework sums (starting from +0
        keeps the sign of zero). */
    template <typename T, int G>
    inline void pairSums (const float* h, int half, const float* taps, int numTaps, T (&acc)[G]) noexcept
    {
        constexpr int width = laneCount<T>;

        for (auto& a : acc)
            a = T (0.0f);

        for (int t = 0; t < numTaps; ++t)
        {
            const T c (taps[t]);
            const float* older = h + t;
            const float* newer = h + half - t;

            for (int g = 0; g < G; ++g)
                acc[g] = acc[g] + (loadUnalignedLanes<T> (older + width * g) + loadUnalignedLanes<T> (newer + width * g)) * c;
        }
    }

    /** Keeps the last `keep` samples of a history that has grown by n: they move to the front. */
    inline void keepTail (float* history, int keep, int n) noexcept
    {
        if (n > 0)
            std::copy (history + n, history + n + keep, history);
    }
}

void HalfBandOversampler::Filter::design (float width, float stopDb)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (width, stopDb);
    const int numTaps = (int) coefficients->getFilterOrder() + 1;
    const float* c = coefficients->getRawCoefficients();

    // The half-band design always has 4m + 3 taps: the centre c[L] sits at an odd index.
    jassert (numTaps % 4 == 3);
    half = numTaps / 2;
    centre = c[half];
    taps.clear();

    for (int k = 0; k < half; k += 2)
        taps.push_back (c[k]);
}

template <typename Emit>
void HalfBandOversampler::Filter::sumPairs (const float* history, int n, Emit&& emit) const noexcept
{
    const int numTaps = (int) taps.size();
    int i = 0;

    for (; i + groupSize <= n; i += groupSize)
    {
        SimdFloat acc[groupQuads];
        pairSums (history + i, half, taps.data(), numTaps, acc);
        for (int g = 0; g < groupQuads; ++g)
            emit (i + 4 * g, acc[g]);
    }

    for (; i < n; ++i)
    {
        float acc[1];
        pairSums (history + i, half, taps.data(), numTaps, acc);
        emit (i, acc[0]);
    }
}

void HalfBandOversampler::prepare (int numStages, int numChannels, int maxBlockSize)
{
    channels = juce::jmax (1, numChannels);
    stages.resize ((size_t) juce::jmax (0, numStages));
    upPointers.assign ((size_t) channels, nullptr);

    int input = juce::jmax (1, maxBlockSize);

    for (size_t j = 0; j < stages.size(); ++j)
    {
        auto& s = stages[j];
        const auto d = HalfBandDesign::forStage ((int) j);
        s.up.design (d.upWidth, d.upStopDb);
        s.down.design (d.downWidth, d.downStopDb);
        s.maxInput = input;

        const auto perChannel = [this] (int length)
        { return (size_t) channels * (size_t) length; };
        s.samples.assign (perChannel (2 * input), 0.0f);
        s.upHistory.assign (perChannel (s.up.half + input), 0.0f);
        s.evenHistory.assign (perChannel (s.down.half + input), 0.0f);
        s.oddHistory.assign (perChannel (s.oddDelay() + input), 0.0f);
        input *= 2;
    }

    if (! stages.empty())
        for (int ch = 0; ch < channels; ++ch)
            upPointers[(size_t) ch] = stages.back().channelSamples (ch);
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& s : stages)
        for (auto* v : { &s.samples, &s.upHistory, &s.evenHistory, &s.oddHistory })
            std::fill (v->begin(), v->end(), 0.0f);
}

// Up: the framework keeps 2x the input at every other slot of its N-tap line, so with h the
// history of 2x (newest h[L + i] for output pair i) the even output is the pair sum and the odd
// output is the centre tap times the sample (L - 1) / 2 back.
void HalfBandOversampler::Stage::upSample (int ch, const float* input, int n) noexcept
{
    const int half = up.half;
    float* h = upHistory.data() + (size_t) ch * (size_t) (half + maxInput);
    float* out = channelSamples (ch);
    const float* odd = h + half - (half - 1) / 2;

    for (int i = 0; i < n; ++i)
        h[half + i] = 2 * input[i];

    up.sumPairs (h, n, [&] (int i, auto sum) noexcept
                 {
        using T = decltype (sum);
        storeInterleaved (out + 2 * i, sum, loadUnalignedLanes<T> (odd + i) * T (up.centre)); });

    keepTail (h, half, n);
}

// Down: the framework's line holds the even input samples (its odd slots stay zero) and a ring
// of oddDelay() odd samples; the centre tap's product is added last.
void HalfBandOversampler::Stage::downSample (int ch, float* output, int n) noexcept
{
    const int half = down.half;
    const int delay = oddDelay();
    float* even = evenHistory.data() + (size_t) ch * (size_t) (half + maxInput);
    float* odd = oddHistory.data() + (size_t) ch * (size_t) (delay + maxInput);
    const float* in = channelSamples (ch);

    for (int i = 0; i < n; ++i)
    {
        even[half + i] = in[2 * i];
        odd[delay + i] = in[2 * i + 1];
    }

    down.sumPairs (even, n, [&] (int i, auto sum) noexcept
                   {
        using T = decltype (sum);
        storeUnalignedLanes (sum + loadUnalignedLanes<T> (odd + i) * T (down.centre), output + i); });

    keepTail (even, half, n);
    keepTail (odd, delay, n);
}

float* const* HalfBandOversampler::processUp (const float* const* input, int numChannels, int n) noexcept
{
    const int count = juce::jmin (numChannels, channels);

    for (int ch = 0; ch < count; ++ch)
    {
        const float* source = input[ch];
        int length = n;

        for (auto& s : stages)
        {
            s.upSample (ch, source, length);
            source = s.channelSamples (ch);
            length *= 2;
        }
    }

    return upPointers.data();
}

void HalfBandOversampler::processDown (float* const* output, int numChannels, int n) noexcept
{
    const int count = juce::jmin (numChannels, channels);
    const int numStages = (int) stages.size();

    for (int ch = 0; ch < count; ++ch)
    {
        for (int j = numStages - 1; j >= 0; --j)
        {
            float* target = j > 0 ? stages[(size_t) j - 1].channelSamples (ch) : output[ch];
            stages[(size_t) j].downSample (ch, target, n << j);
        }
    }
}

} // namespace velmor
