#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace velor::render
{
/** What the renderer was asked to do. Paths are absolute, resolved against the working folder. */
struct RenderOptions
{
    bool help = false, listPresets = false, listParameters = false;

    /** The recording to render; none renders the built-in demo song. */
    std::optional<juce::File> input;
    std::optional<juce::File> output, dry, spectrum;
    /** The measurement sheet's picture; its JSON goes beside it. */
    std::optional<juce::File> measure;

    juce::String preset;
    /** (id, value text) in the order given. */
    std::vector<std::pair<juce::String, juce::String>> settings;

    /** Render with this build's processor; on when no plug-in bundle is named. */
    bool builtIn = false;
    std::vector<juce::File> plugins;

    int blockSize = 512;
    bool floatOutput = false;
    /** The rate of the measurement or the demo song; a recording renders at its own. */
    std::optional<double> sampleRate;
    /** The measurement times the processor too; without, two runs write identical files. */
    bool timed = true;
};

/** Reads the renderer's command line. */
class CommandLine
{
public:
    /** `ownBundle` is what --plugin loads when no bundle path follows it. Fails with a one-line
        message for an unknown option, a missing or malformed value, or a stray argument. */
    static juce::Result parse (const juce::StringArray& arguments,
                               const juce::File& workingFolder,
                               const juce::File& ownBundle,
                               RenderOptions& options);

    static juce::String usage();
};
} // namespace velor::render
