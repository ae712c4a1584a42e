#include "HalfBandPolyphase.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "product/engine/HalfBandPolyphase.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace fervo::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The symmetric branch, a vector of consecutive outputs at a time. The last few outputs go through
    the same vector code on a padded copy of their history, so every output is computed alike
    however the signal is cut into blocks. */
void evenBranchKernel (const float* taps, int half, const float* history, int last, float* HWY_RESTRICT out, int n)
{
    const hn::ScalableTag<float> d;
    const auto lanes = (int) hn::Lanes (d);
    const auto outputs = [&] (const float* h)
    {
        const auto pair = [&] (int k)
        { return hn::Mul (hn::Set (d, taps[k]), hn::Add (hn::LoadU (d, h + last - k), hn::LoadU (d, h + k))); };
        auto sum = hn::Zero (d);
        int k = 0;
        for (; k + 4 <= half; k += 4)
            sum = hn::Add (sum, hn::Add (hn::Add (hn::Add (pair (k), pair (k + 1)), pair (k + 2)), pair (k + 3)));
        for (; k < half; ++k)
            sum = hn::Add (sum, pair (k));
        return sum;
    };

    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (outputs (history + i), d, out + i);

    if (i < n)
    {
        HWY_ALIGN float window[HalfBandPolyphase::maxLength + 64] {};
        HWY_ALIGN float tail[hn::MaxLanes (d)];
        const auto remaining = n - i;
        const auto used = last + remaining;
        std::copy (history + i, history + i + used, window);
        hn::Store (outputs (window), d, tail);
        std::copy (tail, tail + remaining, out + i);
    }
}
} // namespace fervo::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fervo
{
HWY_EXPORT (evenBranchKernel);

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
    jassert (length <= maxLength);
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
    HWY_DYNAMIC_DISPATCH (evenBranchKernel)
    (taps.data(), (int) taps.size(), history, length - 1, out, n);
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
#endif
