#pragma once

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

/** What the host-level tests share: the built bundle, loading it, checking what it returns and
    wrapping a component state the way JUCE's VST3 hosting hands it over. */
namespace velor::test
{
inline const juce::File& bundle()
{
    static const juce::File file { VELOR_VST3_BUNDLE };
    return file;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBundle (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = hosting::HostedPlugin::load (bundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

/** Everything a host must never receive: NaN, infinity, subnormals, absurd levels. */
inline ::testing::AssertionResult isSaneAudio (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (ch, i);
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL || std::abs (x) > 16.0f)
                return ::testing::AssertionFailure() << "sample " << x << " at channel " << ch << ", index " << i;
        }
    return ::testing::AssertionSuccess();
}

/** JUCE's VST3 hosting keeps the plug-in component's own state base64-encoded in the
    "IComponent" element of the state it gives the host. */
inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

inline juce::MemoryBlock hostStateWith (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    return hostState;
}
} // namespace velor::test
