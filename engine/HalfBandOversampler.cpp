#include "engine/HalfBandOversampler.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define VELMOR_HALF_BAND_SSE2 1
#endif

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
    /** Four outputs side by side, one per lane; every lane does the scalar operation. */
#if VELMOR_HALF_BAND_SSE2
    struct Quad
    {
        __m128 v;

        static Quad zero() noexcept { return { _mm_setzero_ps() }; }
        static Quad fill (float x) noexcept { return { _mm_set1_ps (x) }; }
        static Quad load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
        void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
        friend Quad operator+ (Quad a, Quad b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
        friend Quad operator* (Quad a, Quad b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

        /** p[0..7] = a0 b0 a1 b1 a2 b2 a3 b3 */
        static void storeInterleaved (float* p, Quad a, Quad b) noexcept
        {
            _mm_storeu_ps (p, _mm_unpacklo_ps (a.v, b.v));
            _mm_storeu_ps (p + 4, _mm_unpackhi_ps (a.v, b.v));
        }
    };
#else
    struct Quad
    {
        float v[4];

        static Quad zero() noexcept { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
        static Quad fill (float x) noexcept { return { { x, x, x, x } }; }
        static Quad load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
        void store (float* p) const noexcept { std::copy (v, v + 4, p); }
        friend Quad operator+ (Quad a, Quad b) noexcept
        {
            return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } };
        }
        friend Quad operator* (Quad a, Quad b) noexcept
        {
            return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } };
        }

        static void storeInterleaved (float* p, Quad a, Quad b) noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                p[2 * k] = a.v[k];
                p[2 * k + 1] = b.v[k];
            }
        }
    };
#endif

    /** Outputs in one pass: four lanes per Quad, G Quads to keep the adders busy. */
    constexpr int groupQuads = 4;
    constexpr int groupSize = 4 * groupQuads;

    /** acc[g] lane l = sum_t (h[4g + l + t] + h[4g + l + half - t]) * taps[t], summed from +0 in
        the order t = 0, 1, ..., as the framework sums (starting from +0 keeps the sign of zero). */
    inline void pairSums (const float* h, int half, const float* taps, int numTaps, Quad (&acc)[groupQuads]) noexcept
    {
        for (auto& a : acc)
            a = Quad::zero();

        for (int t = 0; t < numTaps; ++t)
        {
            const Quad c = Quad::fill (taps[t]);
            const float* older = h + t;
            const float* newer = h + half - t;

            for (int g = 0; g < groupQuads; ++g)
                acc[g] = acc[g] + (Quad::load (older + 4 * g) + Quad::load (newer + 4 * g)) * c;
        }
    }

    inline float pairSum (const float* h, int half, const float* taps, int numTaps) noexcept
    {
        float acc = 0.0f;

        for (int t = 0; t < numTaps; ++t)
            acc += (h[t] + h[half - t]) * taps[t];

        return acc;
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

template <typename Group, typename Single>
void HalfBandOversampler::Filter::sumPairs (const float* history, int n, Group&& group, Single&& single) const noexcept
{
    const int numTaps = (int) taps.size();
    int i = 0;

    for (; i + groupSize <= n; i += groupSize)
    {
        Quad acc[groupQuads];
        pairSums (history + i, half, taps.data(), numTaps, acc);
        group (i, acc);
    }

    for (; i < n; ++i)
        single (i, pairSum (history + i, half, taps.data(), numTaps));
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

        const auto perChannel = [this] (int length) { return (size_t) channels * (size_t) length; };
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

    const Quad centre = Quad::fill (up.centre);
    up.sumPairs (h, n,
                 [&] (int i, const Quad (&acc)[groupQuads]) noexcept {
                     for (int g = 0; g < groupQuads; ++g)
                         Quad::storeInterleaved (out + 2 * (i + 4 * g), acc[g], Quad::load (odd + i + 4 * g) * centre);
                 },
                 [&] (int i, float sum) noexcept {
                     out[2 * i] = sum;
                     out[2 * i + 1] = odd[i] * up.centre;
                 });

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

    const Quad centre = Quad::fill (down.centre);
    down.sumPairs (even, n,
                   [&] (int i, const Quad (&acc)[groupQuads]) noexcept {
                       for (int g = 0; g < groupQuads; ++g)
                           (acc[g] + Quad::load (odd + i + 4 * g) * centre).store (output + i + 4 * g);
                   },
                   [&] (int i, float sum) noexcept { output[i] = sum + odd[i] * down.centre; });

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
