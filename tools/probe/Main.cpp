/*
 * Prints a report on one plug-in bundle: its factory's classes, then the buses, latency, tail and
 * parameters of a live instance, and last the peak of a short test tone run through it. The order
 * matters: the settings are applied before the instance is prepared, and everything reported about
 * the instance is read after that. A missing bundle, a failed load or a bad setting ends the run
 * with exit code 1 and a message on the error stream.
 */
#include "ParameterSettings.h"
#include "hosting/HostedPlugin.h"

#include <iostream>

namespace
{
void print (const juce::String& text)
{
    // Flushing each line keeps the report up to that point if the plug-in brings the process down.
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

/** Sets each "ID=VALUE" parameter, the value read by the plug-in's own text parsing. */
juce::Result applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& settings)
{
    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = velor::render::ParameterSettings::findParameter (plugin, id);
        // Without an equals sign the whole text becomes the id and could match a parameter, hence
        // the separate test. Settings before the failing one stay applied.
        if (! setting.contains ("=") || parameter == nullptr)
            return juce::Result::fail ("--set " + setting.quoted() + ": give ID=VALUE with a parameter id of the plug-in");
        // Only the first equals sign splits the text. The parsed value is normalised to 0..1, the
        // range setValueNotifyingHost() takes.
        parameter->setValueNotifyingHost (parameter->getValueForText (setting.fromFirstOccurrenceOf ("=", false, false).trim()));
    }
    return juce::Result::ok();
}

/** Runs a few blocks of a test tone through the plug-in and returns the output peak. */
float processTone (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    // processBlock() works in place, so the buffer needs room for the larger of the two channel
    // counts.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    double phase = 0.0;

    for (int block = 0; block < 50; ++block)
    {
        // Refilled each time because the previous block's output has overwritten the tone.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (phase + juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));
        // A block holds 220 * 512 / 48000, about 2.35 cycles, at the rate and size main() uses;
        // carrying the phase over avoids a jump at each block boundary, which would click and
        // could raise the peak.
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

    // velor-probe [BUNDLE] [--set ID=VALUE]...
    juce::String bundlePath (VELOR_DEFAULT_BUNDLE);
    juce::StringArray settings;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--set" && i + 1 < argc)
            settings.add (argv[++i]);
        else
            bundlePath = juce::File::getCurrentWorkingDirectory().getChildFile (arg).getFullPathName();
    }
    const juce::File bundle (bundlePath);
    if (! bundle.exists())
    {
        std::cerr << "No plug-in bundle at " << bundle.getFullPathName() << std::endl;
        return 1;
    }

    // A factory that cannot be read only costs these lines; loading below decides whether the run
    // fails.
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

    if (const auto applied = applySettings (*plugin, settings); applied.failed())
    {
        std::cerr << applied.getErrorMessage() << std::endl;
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
    for (auto* parameter : parameters)
        print ("  " + parameter->getName (64).paddedRight (' ', 16) + parameter->getCurrentValueAsText());

    // The input peaks at 0.5, or -6.0 dBFS, so an output peak of -6.0 means an unchanged peak
    // level; silence prints as -100.0, the default floor of gainToDecibels().
    print ("Processing  50 blocks of a 220 Hz tone at -6 dBFS: output peak "
           + juce::String (juce::Decibels::gainToDecibels (processTone (*plugin, sampleRate, blockSize)), 1) + " dBFS");
    plugin->releaseResources();
    return 0;
}
