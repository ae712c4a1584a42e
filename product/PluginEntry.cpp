/*
 * Creates the processor for the JUCE plug-in wrapper, which owns it.
 */
#include "product/engine/FervoProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new fervo::FervoProcessor();
}
