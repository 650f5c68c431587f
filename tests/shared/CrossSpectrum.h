#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace velmor::test
{

/** The transfer function from x to y, estimated from the cross spectrum of y against x and the
    power spectrum of x, summed over frames of 2^order samples. */
class CrossSpectrum
{
public:
    explicit CrossSpectrum (int order)
        : fft (order), size (1 << order), cross ((size_t) size / 2 + 1), power ((size_t) size / 2 + 1),
          x ((size_t) (2 * size)), y ((size_t) (2 * size))
    {
    }

    int frameSize() const noexcept { return size; }

    /** Adds one frame of size samples from each signal, each sample times window (k). */
    template <typename Window>
    void add (const float* xFrame, const float* yFrame, Window window)
    {
        std::fill (x.begin(), x.end(), 0.0f);
        std::fill (y.begin(), y.end(), 0.0f);
        for (int k = 0; k < size; ++k)
        {
            const float w = window (k);
            x[(size_t) k] = xFrame[k] * w;
            y[(size_t) k] = yFrame[k] * w;
        }

        fft.performRealOnlyForwardTransform (x.data());
        fft.performRealOnlyForwardTransform (y.data());

        for (int b = 0; b <= size / 2; ++b)
        {
            const std::complex<double> X (x[(size_t) (2 * b)], x[(size_t) (2 * b + 1)]);
            const std::complex<double> Y (y[(size_t) (2 * b)], y[(size_t) (2 * b + 1)]);
            cross[(size_t) b] += Y * std::conj (X);
            power[(size_t) b] += X * std::conj (X);
        }
    }

    /** The transfer function's magnitude in dB over the bins first to last. */
    double gainDb (int first, int last) const
    {
        std::complex<double> c = 0.0, p = 0.0;
        for (int b = first; b <= last; ++b)
        {
            c += cross[(size_t) b];
            p += power[(size_t) b];
        }
        return 20.0 * std::log10 (std::abs (c / p));
    }

private:
    juce::dsp::FFT fft;
    int size;
    std::vector<std::complex<double>> cross, power;
    std::vector<float> x, y;
};

} // namespace velmor::test
