#include "RenderCommand.h"
#include "product/engine/FervoProcessor.h"

namespace
{
/** The bundle a bare --plugin loads: the one installed beside this program (the build puts both
    in the same folder), else the user's own VST3 folder. */
juce::File ownBundle()
{
    const auto name = juce::File (VELOR_VST3_BUNDLE).getFileName();
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("VST3").getChildFile (name);
    const auto user = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (name);
    return beside.isDirectory() || ! user.isDirectory() ? beside : user;
}
} // namespace

int main (int argc, char* argv[])
{
    // Hosting a VST3 bundle needs JUCE's message thread; the spectrum picture needs only its
    // software renderer, which works without a display.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const velor::render::RenderCommand command ({ "Orvane Saturator",
                                                  VELOR_VERSION,
                                                  []
                                                  { return std::make_unique<fervo::FervoProcessor>(); },
                                                  ownBundle() });
    return command.run (arguments, stdout, stderr);
}
