#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

namespace velor::hosting
{
namespace
{
using namespace velor::test;

const juce::String trailerMagic { "JUCEPrivateData" };

/** What the plug-in's component itself saved, unwrapped from JUCE's host-side container. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return componentStateOf (hostState);
}

/** Hands `bytes` to the component's setState, as a host restoring a project would. */
void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& bytes)
{
    const auto wrapped = hostStateWith (bytes);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock withTrailerSize (juce::MemoryBlock blob, juce::uint64 size)
{
    const auto at = blob.getSize() - (size_t) trailerMagic.length() - sizeof (juce::uint64);
    blob.copyFrom (&size, (int) at, sizeof (size));
    return blob;
}

/** Damaged copies of a saved state: flipped bytes anywhere, a lying trailer size, cuts in
        every region, garbage of many lengths (some with the trailer's magic at the end). */
std::vector<juce::MemoryBlock> damagedVariants (const juce::MemoryBlock& valid)
{
    std::vector<juce::MemoryBlock> variants;
    juce::Random random (2026);
    const auto size = (int) valid.getSize();

    for (int i = 0; i < 200; ++i)
    {
        auto copy = valid;
        const auto flips = 1 + random.nextInt (8);
        for (int f = 0; f < flips; ++f)
            copy[random.nextInt (size)] ^= (char) (1 << random.nextInt (8));
        variants.push_back (copy);
    }

    // A trailer size that does not fit leaves a wrapped-around length for the rest of the
    // blob; with the state's own length field damaged as well, that length is believed.
    for (const auto trailerSize : { (juce::uint64) size - 1, (juce::uint64) size, (juce::uint64) size + 1, (juce::uint64) 1 << 31, (juce::uint64) 0xc0000000, (juce::uint64) 1 << 40, ~(juce::uint64) 0, (juce::uint64) 1 << 63, (juce::uint64) 7 })
    {
        variants.push_back (withTrailerSize (valid, trailerSize));

        auto bothLie = withTrailerSize (valid, trailerSize);
        const juce::uint32 hugeLength = 0x7ffffff0;
        bothLie.copyFrom (&hugeLength, 4, sizeof (hugeLength));
        variants.push_back (bothLie);
    }

    for (int length = 0; length < size; length += juce::jmax (1, size / 120))
        variants.emplace_back (valid.getData(), (size_t) length);
    for (int cut = 1; cut <= 40; ++cut)
        variants.emplace_back (valid.getData(), (size_t) (size - cut));

    for (const auto length : { 0, 1, 7, 8, 15, 23, 24, 31, 64, 1000, 65536 })
    {
        juce::MemoryBlock garbage ((size_t) length);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        variants.push_back (garbage);

        juce::MemoryBlock tailed (garbage);
        tailed.append (trailerMagic.toRawUTF8(), (size_t) trailerMagic.length());
        variants.push_back (tailed);
    }
    return variants;
}
} // namespace

TEST (DamagedState, NeverCrashesAndTheValidStateStillRestores)
{
    auto source = loadBundle();
    ASSERT_NE (source, nullptr);
    const auto& parameters = source->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (0.37f * (float) (i + 1), 1.0f));

    const auto valid = componentState (*source);
    ASSERT_GT (valid.getSize(), (size_t) trailerMagic.length());

    // Choice and switch parameters land on their steps, so the restored values are the reference.
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    restoreComponentState (*plugin, valid);
    const auto expected = parameterValues (*plugin);
    EXPECT_NEAR (expected[0], parameters[0]->getValue(), 1.0e-6f) << "the valid state restored";

    const auto variants = damagedVariants (valid);
    for (size_t v = 0; v < variants.size(); ++v)
    {
        restoreComponentState (*plugin, variants[v]);
        for (const auto value : parameterValues (*plugin))
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "variant " << v << " left a parameter at " << value;
    }

    restoreComponentState (*plugin, valid);
    EXPECT_EQ (parameterValues (*plugin), expected);
}
} // namespace velor::hosting
