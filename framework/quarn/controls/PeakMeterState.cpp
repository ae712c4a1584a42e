/*
 * Turns each frame's linear peaks into the state a meter draws, timed purely by the dt passed to
 * advance.
 */
#include "PeakMeterState.h"

#include <cmath>

namespace quarn
{
float PeakMeterState::toDecibels (float peak) noexcept
{
    // Written as a negated test so that NaN also ends up at the floor.
    if (! (peak > 0.0f))
        return floorDb;
    return juce::jmax (20.0f * std::log10 (peak), floorDb);
}

void PeakMeterState::advance (double dt, const std::array<velor::LevelMeterSource::Reading, 2>& readings) noexcept
{
    elapsed += dt;

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& state = channels[ch];
        const auto isNew = readings[ch].numSamples > 0;
        const auto peakDb = toDecibels (readings[ch].peak);

        state.bar = juce::jmax (state.bar - fallDbPerSecond * (float) dt, isNew ? peakDb : floorDb, floorDb);

        if (peakDb >= state.hold || elapsed - state.holdTime > holdSeconds)
        {
            // The bar serves both cases: on a new high it has just jumped to that peak, and after
            // a timeout it is where the marker should drop.
            state.hold = state.bar;
            state.holdTime = elapsed;
        }

        if (isNew)
        {
            state.clip = state.clip || peakDb >= clipDb;
            highestPeak = juce::jmax (highestPeak, peakDb);
        }
    }
}

void PeakMeterState::reset() noexcept
{
    for (auto& state : channels)
    {
        state.hold = state.bar;
        state.clip = false;
        state.holdTime = elapsed;
    }
    highestPeak = floorDb;
}
} // namespace quarn
