#include "DemoSong.h"
#include "OfflineRenderer.h"
#include "ParameterSettings.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <iostream>
#include <optional>

namespace velor::test
{
namespace
{
struct RenderSetting
{
    juce::String name, preset;
    juce::StringArray settings;
};

/** The table of render-settings.txt: NAME | PRESET | ID=VALUE ... per line. */
std::vector<RenderSetting> renderSettings()
{
    std::vector<RenderSetting> table;
    for (auto line : juce::StringArray::fromLines (juce::File (VELOR_RENDER_SETTINGS).loadFileAsString()))
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "|", {});
        table.push_back ({ fields[0].trim(), fields[1].trim(), juce::StringArray::fromTokens (fields[2].trim(), " ", {}) });
    }
    return table;
}

/** The demo song rendered by this build's own processor, as fervo-render --builtin renders it. */
juce::AudioBuffer<float> renderInProcess (const RenderSetting& setting)
{
    fervo::FervoProcessor reference, processor;
    render::ParameterSettings settings (reference);
    if (setting.preset.isNotEmpty())
    {
        EXPECT_TRUE (settings.applyPreset (setting.preset).wasOk()) << setting.preset;
    }
    for (const auto& assignment : setting.settings)
        EXPECT_TRUE (settings.set (assignment.upToFirstOccurrenceOf ("=", false, false), assignment.fromFirstOccurrenceOf ("=", false, false)).wasOk()) << assignment;
    EXPECT_TRUE (settings.applyTo (processor).wasOk());

    render::OfflineRenderer::Rendered rendered;
    EXPECT_TRUE (render::OfflineRenderer (render::DemoSong::defaultSampleRate, 512).render (processor, render::DemoSong::render(), rendered).wasOk());
    return rendered.output;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

struct Difference
{
    float largest = 0.0f;
    /** The share of samples further than `closeEnough` away. */
    double beyond = 0.0;
};

/** How far `a` is from `b`; nullopt when the two differ in shape. */
std::optional<Difference> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float closeEnough)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::nullopt;
    Difference d;
    int beyond = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto e = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            d.largest = juce::jmax (d.largest, e);
            beyond += e > closeEnough;
        }
    d.beyond = (double) beyond / ((double) a.getNumChannels() * a.getNumSamples());
    return d;
}
} // namespace

/** Highway chooses the engine's instruction set at run time. Every one this machine offers, forced
    in turn, renders each setting as the Linux build's fervo-render does with its own processor (its
    default choice, AVX-512 here), within what vectors and the scalar code may differ by: the
    half-band filters may fuse multiplies and adds, and Highway's functions round the midpoints a
    little differently, which leaves about 1e-6 near full scale, except where Crush's quantiser
    then rounds a sample the other way, by one of its steps. None may crash: GCC for 64-bit Windows
    aligns the stack to 16 bytes only, and AVX spills moved with aligned instructions would fault. */
TEST (InstructionSets, EveryOneRendersAsTheLinuxBuild)
{
    constexpr float closeEnough = 2.0e-6f;        // -114 dBFS
    constexpr double roundedTheOtherWay = 1.0e-4; // of the samples, at most
    constexpr float quantiserStep = 1.0e-3f;      // -60 dBFS, the most one of those may be away

    const auto targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_GE (targets.size(), 2u) << "the scalar code and at least one vector instruction set";
    const auto table = renderSettings();
    ASSERT_FALSE (table.empty());
    for (const auto target : targets)
    {
        hwy::SetSupportedTargetsForTest (target);
        Difference worst;
        for (const auto& setting : table)
        {
            SCOPED_TRACE (juce::String (hwy::TargetName (target)) + ", " + setting.name);
            const auto reference = readWav (juce::File (VELOR_LINUX_RENDERS).getChildFile (setting.name + ".wav"));
            ASSERT_GT (reference.getNumSamples(), 0) << "no Linux render of " << setting.name;
            const auto d = difference (renderInProcess (setting), reference, closeEnough);
            ASSERT_TRUE (d.has_value()) << "the render differs in channels or length";
            EXPECT_LE (d->beyond, roundedTheOtherWay);
            EXPECT_LE (d->largest, quantiserStep);
            worst = { juce::jmax (worst.largest, d->largest), juce::jmax (worst.beyond, d->beyond) };
        }
        std::cout << hwy::TargetName (target) << ": at most " << worst.beyond * 100.0 << " % of the samples beyond -114 dBFS of the Linux renders, the largest difference "
                  << (worst.largest > 0.0f ? juce::String (juce::Decibels::gainToDecibels (worst.largest, -400.0f), 1) + " dBFS" : juce::String ("none")) << std::endl;
    }
    hwy::SetSupportedTargetsForTest (0);
}
} // namespace velor::test
