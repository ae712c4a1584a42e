/*
 * Loads one VST3 bundle as a host would and prints a report about it. main() first shows what the
 * module's factory declares, then creates an instance, prepares it, lists its buses, latency, tail
 * and parameters, and finally sends a tone through it. The instance has to be prepared before the
 * latency is read and before processTone() runs, and it is released at the end. The exit status is
 * 1 when the bundle is missing or cannot be loaded.
 */
#include "hosting/HostedPlugin.h"

#include <iostream>

namespace
{
void print (const juce::String& text)
{
    // std::endl flushes each line, so what was already reported stays visible if the plug-in
    // brings the process down later.
    std::cout << text << std::endl;
}

juce::String describeBuses (juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray buses;
    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        if (auto* bus = processor.getBus (isInput, i))
            buses.add (bus->getName() + " (" + bus->getCurrentLayout().getDescription() + ")");
    return buses.isEmpty() ? juce::String ("none") : buses.joinIntoString (", ");
}

/** Runs a few blocks of a test tone through the plug-in and returns the output peak. */
float processTone (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    // JUCE processes in place, so one buffer carries both input and output and needs the larger of
    // the two channel counts: 1 in and 2 out make 2 channels.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    double phase = 0.0;

    for (int block = 0; block < 50; ++block)
    {
        // The last call left the plug-in's output in the buffer, so the tone is written afresh for
        // each block. The amplitude of 0.5 is the -6 dBFS named in the report.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (phase + juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));
        // Carries the phase over to the next block. 512 samples at 48 kHz hold about 2.35 cycles,
        // so restarting from zero would put a jump, and with it a click, at each block's start.
        phase += juce::MathConstants<double>::twoPi * 220.0 * blockSize / sampleRate;

        plugin.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
    }

    return peak;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File bundle (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : juce::File (VELOR_DEFAULT_BUNDLE));
    if (! bundle.exists())
    {
        std::cerr << "No plug-in bundle at " << bundle.getFullPathName() << std::endl;
        return 1;
    }

    // A factory that cannot be read only drops these lines from the report; loading below takes
    // its own route and decides whether the run fails.
    if (const auto factory = velor::hosting::Vst3FactoryInfo::read (bundle))
    {
        print ("Bundle      " + bundle.getFullPathName());
        for (const auto& info : factory->classes)
            print ("Class       " + info.category + ": " + info.name + " by " + info.vendor + ", version " + info.version
                   + ", " + info.sdkVersion + ", " + info.subCategories);
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto plugin = velor::hosting::HostedPlugin::load (bundle, sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "Could not load the plug-in: " << error << std::endl;
        return 1;
    }

    velor::hosting::HostedPlugin::prepareWithLatency (*plugin, sampleRate, blockSize);
    const auto& description = plugin->getPluginDescription();
    print ("Plug-in     " + plugin->getName() + " " + description.version + " by " + description.manufacturerName
           + " (" + description.category + ")");
    print ("Inputs      " + describeBuses (*plugin, true));
    print ("Outputs     " + describeBuses (*plugin, false));
    print ("Latency     " + juce::String (plugin->getLatencySamples()) + " samples at " + juce::String (sampleRate / 1000.0, 1) + " kHz");
    print ("Tail        " + juce::String (plugin->getTailLengthSeconds(), 2) + " s");

    const auto& parameters = plugin->getParameters();
    print ("Parameters  " + juce::String (parameters.size()));
    // Names are cut at 64 characters and padded to 16, which lines the values up in a column; a
    // longer name pushes its value to the right.
    for (auto* parameter : parameters)
        print ("  " + parameter->getName (64).paddedRight (' ', 16) + parameter->getCurrentValueAsText());

    // gainToDecibels() has a floor of -100 dB, so a silent output prints as -100.0 and not as
    // minus infinity.
    print ("Processing  50 blocks of a 220 Hz tone at -6 dBFS: output peak "
           + juce::String (juce::Decibels::gainToDecibels (processTone (*plugin, sampleRate, blockSize)), 1) + " dBFS");
    plugin->releaseResources();
    return 0;
}
