#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velor::render
{
/** A steady note or chord of pure sines, the same on every machine: whatever a processor adds to
    it shows as lines of its own in the spectrum. */
class ToneClip
{
public:
    /** A bass note, A1 (55 Hz). */
    static const std::vector<double>& bassNote();
    /** A minor chord in the middle register: A3, C4 and E4. */
    static const std::vector<double>& chord();

    /** Stereo sines of equal level at `frequencies`, together peaking at `peakDbfs`, faded in and
        out over 10 ms so they start and stop without a click. */
    static juce::AudioBuffer<float> render (const std::vector<double>& frequencies, double seconds, double peakDbfs, double sampleRate);
};
} // namespace velor::render
