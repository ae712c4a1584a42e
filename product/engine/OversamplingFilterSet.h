#pragma once

#include "HalfBandPolyphase.h"

#include <array>

namespace fervo
{
/** The half-band filters of the four 2x stages and the latencies they give, designed once per
    process on first use and read-only afterwards, so every band of every instance shares them.
    Stage j works between 2^j and 2^(j+1) times the host rate; factor index k is 2^(k+1). */
class OversamplingFilterSet
{
public:
    static constexpr int numStages = 4;

    /** Any thread: the one filter set of the process, designed by the first caller. */
    static const OversamplingFilterSet& get();

    const HalfBandPolyphase& upFilter (int stage) const noexcept { return up[(size_t) stage]; }
    const HalfBandPolyphase& downFilter (int stage) const noexcept { return down[(size_t) stage]; }

    /** The latency of factor 2^(k+1) in whole host samples. */
    int latency (int k) const noexcept { return latencies[(size_t) k]; }

    /** The delay at the top rate (0 .. 15 samples) that makes that latency whole. */
    int extraDelay (int k) const noexcept { return extraDelays[(size_t) k]; }

private:
    OversamplingFilterSet();

    std::array<HalfBandPolyphase, numStages> up, down;
    std::array<int, numStages> latencies {}, extraDelays {};
};
} // namespace fervo
