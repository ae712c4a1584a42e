#include "framework/editor/base/Theme.h"
#include "framework/quarn/controls/OutputStrip.h"

#include <benchmark/benchmark.h>

namespace
{
/** One display refresh of the output strip as the 960 x 640 window shows it in the black skin:
    take the meter source, move the meter, then paint the meter and readout areas into an image at
    100 % and 200 %. An audio block arrives before every frame. */
void stripRefresh (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    velor::Accent accent {};
    velor::applySkin (velor::Skin::black, accent);

    const auto scale = (float) state.range (0) / 100.0f;
    velor::LevelMeterSource source;
    quarn::OutputStrip strip (source, {}, "Peak");
    // 640 less the header (52) and the footer (32), less the column's 10-pixel margins.
    strip.setSize (88, 536);

    juce::AudioBuffer<float> block (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i + 40 * ch)));

    juce::Image image (juce::Image::ARGB, juce::roundToInt (88.0f * scale), juce::roundToInt (536.0f * scale), true);
    const auto areas = { strip.getMeterArea().getSmallestIntegerContainer(), strip.getReadoutArea().getSmallestIntegerContainer() };
    // The panel and its shadows are cached images after the first paint, as on screen.
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        strip.paintEntireComponent (g, false);
    }

    auto time = 1.0;
    for (auto _ : state)
    {
        source.write (block);
        strip.advanceFrame (time += 1.0 / 60.0);
        for (const auto& area : areas)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (area);
            strip.paintEntireComponent (g, false);
        }
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
/** The yardstick: the same two areas blitted from an already painted strip, which is all a frame
    would cost if nothing in them had to be drawn again. */
void stripAreasBlit (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    velor::Accent accent {};
    velor::applySkin (velor::Skin::black, accent);

    const auto scale = (float) state.range (0) / 100.0f;
    velor::LevelMeterSource source;
    quarn::OutputStrip strip (source, {}, "Peak");
    strip.setSize (88, 536);

    juce::Image painted (juce::Image::ARGB, juce::roundToInt (88.0f * scale), juce::roundToInt (536.0f * scale), true);
    {
        juce::Graphics g (painted);
        g.addTransform (juce::AffineTransform::scale (scale));
        strip.paintEntireComponent (g, false);
    }
    juce::Image image (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
    const auto areas = { strip.getMeterArea().getSmallestIntegerContainer(), strip.getReadoutArea().getSmallestIntegerContainer() };

    for (auto _ : state)
    {
        for (const auto& area : areas)
        {
            juce::Graphics g (image);
            g.reduceClipRegion ((area.toFloat() * scale).getSmallestIntegerContainer());
            g.drawImageAt (painted, 0, 0);
        }
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (stripAreasBlit)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (stripRefresh)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
} // namespace
