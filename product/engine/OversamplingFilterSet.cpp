#include "OversamplingFilterSet.h"

namespace fervo
{
const OversamplingFilterSet& OversamplingFilterSet::get()
{
    // A function-local static is built exactly once, even when several instances prepare at once.
    static const OversamplingFilterSet set;
    return set;
}

OversamplingFilterSet::OversamplingFilterSet()
{
    using Design = juce::dsp::FilterDesign<float>;
    std::array<double, numStages> stageDelay {};

    for (int j = 0; j < numStages; ++j)
    {
        // Stage 0 sits right above the audio band and needs the narrow transition; the images of
        // the higher stages lie far above it.
        const auto w = j == 0 ? 0.5f : 1.0f;
        const auto upDesign = Design::designFIRLowpassHalfBandEquirippleMethod (0.1f * w, -90.0f);
        const auto upTaps = (int) upDesign->getFilterOrder() + 1;

        // The down filter is narrowed until the stage's delay, half its two orders, is a whole
        // number of samples at the stage's rate.
        auto transition = 0.12f * w;
        for (int attempt = 0; attempt < 24; ++attempt)
        {
            const auto trial = Design::designFIRLowpassHalfBandEquirippleMethod (transition, -90.0f);
            const auto delay = (upTaps + (int) trial->getFilterOrder() + 1 - 2) / 2.0;
            if (std::abs (delay - std::round (delay)) <= 0.001)
                break;
            transition *= 0.97f;
        }
        const auto downDesign = Design::designFIRLowpassHalfBandEquirippleMethod (transition, -90.0f);

        up[(size_t) j] = HalfBandPolyphase (*upDesign);
        down[(size_t) j] = HalfBandPolyphase (*downDesign);
        stageDelay[(size_t) j] = up[(size_t) j].order + down[(size_t) j].order;
    }

    for (int k = 0; k < numStages; ++k)
    {
        double hostSamples = 0.0;
        for (int j = 0; j <= k; ++j)
            hostSamples += stageDelay[(size_t) j] * 0.5 / (double) (1 << (j + 1));

        const auto factor = 1 << (k + 1);
        latencies[(size_t) k] = (int) std::ceil (hostSamples - 0.0001);
        extraDelays[(size_t) k] = juce::jlimit (0, 15, (int) std::lround ((float) (latencies[(size_t) k] - hostSamples) * (float) factor));
    }
}
} // namespace fervo
