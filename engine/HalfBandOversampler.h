#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace velmor
{

/** Design values of two-times stage j (0-based): normalised transition width and stop-band
    amplitude of the up-sampling and of the down-sampling filter. */
struct HalfBandDesign
{
    float upWidth, upStopDb, downWidth, downStopDb;

    static HalfBandDesign forStage (int j) noexcept;
};

/** The framework's oversampler with the given number of half-band equiripple stages, as a chain
    configures it; its latency is the chain's, and it is what HalfBandOversampler reproduces. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeFrameworkOversampler (int stages, int numChannels);

/** The framework's half-band FIR oversampling (see makeFrameworkOversampler) with our own loops.

    Each stage's filters are designed by the framework's equiripple half-band design from the same
    design values. A half-band filter of N = 4m + 3 taps has zeros at every other tap but the centre,
    so with h the input history (newest last) an output is

        y = sum_{t = 0 .. T-1} (h[t] + h[L - t]) * c[2t]    (L = (N - 1) / 2, T = (L + 1) / 2)

    plus, on the odd (up) or as the last term (down), the centre tap. The framework sums each output
    in one serial chain in exactly that order; we keep that order per output and compute four
    outputs at once across SIMD lanes, so every sample comes out with the same bits. */
class HalfBandOversampler
{
public:
    /** Designs the stages and sizes all state for blocks of up to maxBlockSize host samples. */
    void prepare (int numStages, int numChannels, int maxBlockSize);

    void reset() noexcept;

    int getNumStages() const noexcept { return (int) stages.size(); }
    int getNumChannels() const noexcept { return channels; }

    /** Up-samples n samples of each channel (at most the prepared count) through all stages.
        Returns the channel pointers of the n x 2^stages samples, which live in this object. */
    float* const* processUp (const float* const* input, int numChannels, int n) noexcept;

    /** Down-samples the block returned by processUp (maybe changed in place) into n samples. */
    void processDown (float* const* output, int numChannels, int n) noexcept;

private:
    /** One half-band FIR: its outer non-zero taps c[0], c[2], ..., c[L - 1] and its centre c[L]. */
    struct Filter
    {
        std::vector<float> taps;
        float centre = 0.0f;
        int half = 0; // L

        void design (float width, float stopDb);

        /** The pair sums of n outputs over a history, handed to emit (first index, sums): four at
            a time as SimdFloat lanes, the rest one by one as float, through the same kernel. */
        template <typename Emit>
        void sumPairs (const float* history, int n, Emit&& emit) const noexcept;
    };

    struct Stage
    {
        Filter up, down;
        int maxInput = 0; // samples per channel entering the up filter
        std::vector<float> samples; // channels x 2 maxInput: this stage's two-times rate signal
        std::vector<float> upHistory; // channels x (up.half + maxInput): 2 x input, oldest first
        std::vector<float> evenHistory, oddHistory; // the down filter's two phases

        int oddDelay() const noexcept { return down.half / 2 + 1; }
        float* channelSamples (int ch) noexcept { return samples.data() + (size_t) ch * 2 * (size_t) maxInput; }
        void upSample (int ch, const float* input, int n) noexcept;
        void downSample (int ch, float* output, int n) noexcept;
    };

    std::vector<Stage> stages;
    std::vector<float*> upPointers;
    int channels = 0;
};

} // namespace velmor
