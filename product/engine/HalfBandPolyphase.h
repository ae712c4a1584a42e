#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace fervo
{
/** A half-band FIR of odd length M in polyphase form. Every second tap of a half-band filter is
    zero except the centre, so one branch holds the taps of even index and the other only the
    centre tap; the branch is symmetric, so only its first half is stored.

    Built on the message thread; the processing functions are audio thread and allocate nothing. */
class HalfBandPolyphase
{
public:
    HalfBandPolyphase() = default;
    explicit HalfBandPolyphase (const juce::dsp::FIR::Coefficients<float>& coefficients);

    /** Doubles the rate of n samples: the same as inserting a zero after every input sample,
        multiplying by 2 and filtering. history holds (length - 1) samples before the n new ones
        written at history + length - 1; it is moved on afterwards. out receives 2n samples;
        scratch has room for n. */
    void upsample (float* history, const float* in, float* out, float* scratch, int n) const noexcept;

    /** Halves the rate of 2n samples: the same as filtering and keeping every second sample.
        evenHistory holds (length - 1) samples, oddHistory historyLength samples, each before room
        for n more; both are moved on afterwards. out receives n samples. */
    void downsample (float* evenHistory, float* oddHistory, const float* in, float* out, int n) const noexcept;

    /** The longest even branch the processing supports. */
    static constexpr int maxLength = 192;

    /** The non-zero taps of the even branch up to its middle: coefficients 0, 2, 4 ... */
    std::vector<float> taps;
    float centre = 0.0f;
    int order = 0;
    /** Taps of the even branch, its first and mirrored halves together. */
    int length = 0;
    bool centreOnOddPhase = false;
    int centreDelay = 0;
    int historyLength = 0;

private:
    /** The symmetric branch for n outputs from history (length - 1 + n samples) into out. */
    void evenBranch (const float* history, float* __restrict out, int n) const noexcept;
};
} // namespace fervo
