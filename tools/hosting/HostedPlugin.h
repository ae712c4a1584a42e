#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

/** Loads a built plug-in bundle the way a host does, for the tools and the host-level tests. */
namespace velor::hosting
{
/** Describes and instantiates the first VST3 class in a bundle. Message thread only. */
class HostedPlugin
{
public:
    static std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle,
                                                            double sampleRate,
                                                            int blockSize,
                                                            juce::String& error);

    static std::optional<juce::PluginDescription> describe (const juce::File& bundle);

    /** Prepares `processor` to play and returns once the latency it reports is the one its own
        prepare set. A VST3 plug-in tells JUCE's hosting about that latency later, from its message
        thread, but the hosting asks for it at once when it prepares the plug-in again; so this
        prepares, releases and prepares again. Works for any processor. Message thread only. */
    static void prepareWithLatency (juce::AudioProcessor& processor, double sampleRate, int blockSize);
};

/** What a VST3 module's factory says about itself and its classes, read straight from the module's
    GetPluginFactory: the parts of the identity that JUCE's hosting does not pass on. */
struct Vst3FactoryInfo
{
    struct ClassInfo
    {
        juce::String category, name, vendor, version, sdkVersion, subCategories;
        int cardinality = 0;
        juce::uint32 classFlags = 0;
        juce::String classId;
    };

    juce::String vendor, url, email;
    int flags = 0;
    std::vector<ClassInfo> classes;

    /** Loads the module, reads its factory and unloads it again; nullopt when that fails. */
    static std::optional<Vst3FactoryInfo> read (const juce::File& bundle);
};
} // namespace velor::hosting
