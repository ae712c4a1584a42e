#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace velor::render
{
/** Integrated loudness as BS.1770 defines it: K-weighted mean square over 400 ms blocks that
    overlap by 75%, gated at -70 LUFS and then 10 LU below the loudness of the blocks that passed.
    The channels' mean squares add with weight 1, as for left and right. */
class IntegratedLoudness
{
public:
    /** In LUFS, or nothing when no block passes the gates (silence, or shorter than 400 ms).
        Up to two channels are measured. */
    static std::optional<double> measure (const juce::AudioBuffer<float>& audio, double sampleRate);
};
} // namespace velor::render
