/*
 * Computes the transform by radix-2 butterflies on bit-reversed data, forward and inverse sharing
 * one pass that differs only in conjugating the twiddles.
 */
#include "PreciseFft.h"

#include <juce_core/juce_core.h>

namespace velor::render
{
PreciseFft::PreciseFft (int size)
{
    jassert (size >= 2 && juce::isPowerOfTwo (size));
    twiddles.resize ((size_t) size / 2);
    for (size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = std::polar (1.0, -juce::MathConstants<double>::twoPi * (double) k / size);
}

void PreciseFft::forward (std::vector<std::complex<double>>& data) const
{
    transform (data, false);
}

void PreciseFft::inverse (std::vector<std::complex<double>>& data) const
{
    transform (data, true);
}

void PreciseFft::transform (std::vector<std::complex<double>>& data, bool conjugate) const
{
    const auto size = (size_t) getSize();
    jassert (data.size() == size);

    // Counts `reversed` up from its top bit as i counts from its lowest: for size 8, i = 1, 2, 3
    // gives 4, 2, 6. Swapping only when i is the smaller moves each pair once.
    for (size_t i = 0, reversed = 0; i < size; ++i)
    {
        if (i < reversed)
            std::swap (data[i], data[reversed]);
        auto bit = size >> 1;
        for (; (reversed & bit) != 0; bit >>= 1)
            reversed ^= bit;
        reversed |= bit;
    }

    // Twiddles from the one table of the full length, every stride-th for shorter stages, so
    // that no rounding accumulates from stage to stage.
    for (size_t span = 1; span < size; span <<= 1)
    {
        // For size 8 the spans 1, 2, 4 take strides 4, 2, 1.
        const auto stride = size / (2 * span);
        for (size_t start = 0; start < size; start += 2 * span)
            for (size_t k = 0; k < span; ++k)
            {
                const auto w = conjugate ? std::conj (twiddles[k * stride]) : twiddles[k * stride];
                const auto odd = data[start + k + span] * w;
                // The difference goes first, as the next line overwrites the value it reads.
                data[start + k + span] = data[start + k] - odd;
                data[start + k] += odd;
            }
    }
}
} // namespace velor::render
