#include "RenderCommand.h"
#include "product/engine/FervoProcessor.h"

namespace
{
/** The bundle a bare --plugin loads: the first found of the one the build puts beside this
    program, one in the program's own folder (the Windows zip), the one installed with it
    (PREFIX/bin and PREFIX/lib/vst3) and the user's own; the build's place when there is none. */
juce::File ownBundle()
{
    const auto name = juce::File (VELOR_VST3_BUNDLE).getFileName();
#if JUCE_LINUX
    // JUCE names a Linux program as it was started, a bare name when from the PATH; the kernel
    // knows where it lies.
    const auto program = juce::File ("/proc/self/exe").getLinkedTarget();
#else
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
    const auto built = program.getSiblingFile ("VST3").getChildFile (name);
    for (const auto& bundle : { built,
                                program.getSiblingFile (name),
                                program.getParentDirectory().getSiblingFile ("lib").getChildFile ("vst3").getChildFile (name),
                                juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (name) })
        if (bundle.isDirectory())
            return bundle;
    return built;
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
