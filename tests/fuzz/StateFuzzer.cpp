/*
 * Feeds each input to one long-lived processor as saved state, then saves, reloads and processes a
 * block of audio. State is compared as the bytes that getStateInformation writes, so a refused
 * input must leave the next save identical. Since the processor is never rebuilt, an input starts
 * from whatever the earlier ones left in it.
 */
#include "FuzzSupport.h"

#include "framework/processor/PluginState.h"
#include "product/engine/FervoProcessor.h"

#include <cmath>
#include <limits>
#include <memory>

// What a host hands setStateInformation: any bytes at all. The processor must refuse what it
// cannot read without changing anything, keep every parameter in range, save what it loaded so
// that loading it again changes nothing, and keep processing finite audio.
namespace
{
std::unique_ptr<fervo::FervoProcessor> processor;
juce::AudioBuffer<float> buffer (2, 64);
juce::MidiBuffer midi;

juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void processOneBlock()
{
    // Refilled on each call because processBlock writes its output over the input. The channel
    // offset makes left and right differ by one sample.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) (i + channel)));

    processor->processBlock (buffer, midi);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            velor::fuzz::check (std::isfinite (buffer.getSample (channel, i)), "the output is finite");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    velor::fuzz::startJuce();
    processor = std::make_unique<fervo::FervoProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, buffer.getNumSamples());
    processor->prepareToPlay (48000.0, buffer.getNumSamples());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using velor::fuzz::check;

    // The state calls take an int, and a larger size would not survive the cast.
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = stateOf (*processor);
    const auto readable = velor::PluginState::read (data, (int) size, processor->parameters.state.getType()).isValid();
    processor->setStateInformation (data, (int) size);
    const auto after = stateOf (*processor);

    if (! readable)
        check (after == before, "a state that cannot be read changes nothing");

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValue();
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "every parameter stays in range");
    }

    // Compared with the save made after loading, not with the raw input, so an input that loads in
    // a different form is accepted as long as its saved form is stable.
    processor->setStateInformation (after.getData(), (int) after.getSize());
    check (stateOf (*processor) == after, "the saved state loads back as it was");

    processOneBlock();
    return 0;
}
