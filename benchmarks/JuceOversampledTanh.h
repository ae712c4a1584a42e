#pragma once

#include <juce_dsp/juce_dsp.h>

namespace velor::bench
{
/** The yardstick the band and the engine are timed against: JUCE's own oversampling around a
    plain std::tanh, stereo, in blocks of up to blockSize samples. */
class JuceOversampledTanh
{
public:
    JuceOversampledTanh (juce::dsp::Oversampling<float>::FilterType filter, int stages, int blockSize)
        : oversampling (2, (size_t) stages, filter, true, false)
    {
        oversampling.initProcessing ((size_t) blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampling.processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            auto* data = up.getChannelPointer (ch);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                data[i] = std::tanh (data[i]);
        }
        oversampling.processSamplesDown (block);
    }

private:
    juce::dsp::Oversampling<float> oversampling;
};
} // namespace velor::bench
