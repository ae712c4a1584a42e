#pragma once

#include "framework/processor/LevelMeterSource.h"

#include <array>

namespace quarn
{
/** The arithmetic of a stereo peak meter: per channel a bar that jumps up to new peaks and falls
    at a steady rate, a hold marker that keeps the last high for a while, a clip lamp that stays lit
    until reset, and the highest peak since the last reset. No painting and no allocation; message
    thread only. */
class PeakMeterState
{
public:
    static constexpr float floorDb = -120.0f;
    static constexpr float fallDbPerSecond = 15.0f;
    static constexpr double holdSeconds = 1.5;
    /** A peak at or above this lights the clip lamp (full scale, allowing for rounding). */
    static constexpr float clipDb = -0.001f;

    struct Channel
    {
        float bar = floorDb;
        float hold = floorDb;
        /** Elapsed time when the hold marker was last set. */
        double holdTime = 0.0;
        bool clip = false;
    };

    /** Advances by dt seconds with what the source gave each channel since the previous frame; a
        reading without samples means no new audio. */
    void advance (double dt, const std::array<velor::LevelMeterSource::Reading, 2>& readings) noexcept;

    /** Drops the hold markers to the bars, puts the clip lamps out and forgets the highest peak. */
    void reset() noexcept;

    const Channel& channel (int index) const noexcept { return channels[(size_t) index]; }
    float getHighestPeak() const noexcept { return highestPeak; }

    /** A linear peak in decibels, floored at floorDb (also for silence). */
    static float toDecibels (float peak) noexcept;

private:
    std::array<Channel, 2> channels {};
    float highestPeak = floorDb;
    double elapsed = 0.0;
};
} // namespace quarn
