#include "HalfBandPolyphase.h"

namespace fervo
{
HalfBandPolyphase::HalfBandPolyphase (const juce::dsp::FIR::Coefficients<float>& coefficients)
{
    const auto m = (int) coefficients.getFilterOrder() + 1;
    const auto* c = coefficients.getRawCoefficients();
    jassert (m % 2 == 1);

    for (int i = 0; i < m / 2; i += 2)
        taps.push_back (c[i]);

    centre = c[m / 2];
    order = m - 1;
    length = (m + 1) / 2;
    centreOnOddPhase = (m / 2 + 1) % 2 == 0;
    centreDelay = (m / 2 + 1) / 2;
    historyLength = m / 4 + 1;
    // JUCE's half-band designs have 4k + 3 taps, so the centre always falls on the odd phase and
    // the even branch pairs up completely.
    jassert (centreOnOddPhase && (int) taps.size() * 2 == length);
}

void HalfBandPolyphase::upsample (float* history, const float* in, float* out, float* scratch, int n) const noexcept
{
    const auto last = length - 1;
    for (int i = 0; i < n; ++i)
        history[last + i] = 2.0f * in[i];

    // Tap by tap across the whole block, so that consecutive outputs fill the vector lanes.
    evenBranch (history, scratch, n);

    const auto centreTap = centreOnOddPhase ? centre : 0.0f;
    const auto* odd = history + centreDelay;
    for (int i = 0; i < n; ++i)
    {
        out[2 * i] = scratch[i];
        out[2 * i + 1] = odd[i] * centreTap;
    }

    std::copy (history + n, history + n + last, history);
}

void HalfBandPolyphase::evenBranch (const float* history, float* __restrict out, int n) const noexcept
{
    const auto last = length - 1;
    const auto half = (int) taps.size();
    std::fill (out, out + n, 0.0f);

    // Four taps per pass over the block: a quarter of the loads and stores of the sums.
    int k = 0;
    for (; k + 4 <= half; k += 4)
    {
        const auto t0 = taps[(size_t) k], t1 = taps[(size_t) k + 1], t2 = taps[(size_t) k + 2], t3 = taps[(size_t) k + 3];
        const auto* __restrict e = history + k;
        const auto* __restrict l = history + last - k;
        for (int i = 0; i < n; ++i)
            out[i] += t0 * (l[i] + e[i]) + t1 * (l[i - 1] + e[i + 1]) + t2 * (l[i - 2] + e[i + 2]) + t3 * (l[i - 3] + e[i + 3]);
    }
    for (; k < half; ++k)
    {
        const auto tap = taps[(size_t) k];
        const auto* early = history + k;
        const auto* late = history + last - k;
        for (int i = 0; i < n; ++i)
            out[i] += tap * (late[i] + early[i]);
    }
}

void HalfBandPolyphase::downsample (float* evenHistory, float* oddHistory, const float* in, float* out, int n) const noexcept
{
    const auto last = length - 1;
    for (int i = 0; i < n; ++i)
    {
        evenHistory[last + i] = in[2 * i];
        oddHistory[historyLength + i] = in[2 * i + 1];
    }

    evenBranch (evenHistory, out, n);

    const auto* odd = oddHistory + historyLength - centreDelay;
    for (int i = 0; i < n; ++i)
        out[i] += centre * odd[i];

    std::copy (evenHistory + n, evenHistory + n + last, evenHistory);
    std::copy (oddHistory + n, oddHistory + n + historyLength, oddHistory);
}
} // namespace fervo
