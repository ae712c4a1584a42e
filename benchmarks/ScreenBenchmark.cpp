#include "framework/editor/base/Animation.h"
#include "framework/editor/base/Theme.h"
#include "product/editor/FervoScreen.h"

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int width = 960, height = 640;

/** The band display at the window's size with five bands and both spectra showing: on a display
    the analyser is fed noise for a second first; without one its traces stay empty. */
struct ScreenScene
{
    explicit ScreenScene (float scaleToUse)
        : scale (scaleToUse)
        , image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true)
    {
        velor::Accent accent {};
        velor::applySkin (velor::Skin::black, accent);
        set ("bands", 5.0f);
        screen.setSize (width, height);
        screen.setPlateArea ({ width / 2 - 302, height - 166, 605, 140 });

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        {
            screen.addToDesktop (0);
            screen.setVisible (true);
            const auto block = velor::bench::noise (1, 800);
            for (int frame = 0; frame < 60; ++frame)
            {
                processor.preAnalyzer.push (block);
                processor.postAnalyzer.push (block);
                velor::Animation::frameAll (time += 1.0 / 60.0);
            }
        }
        screen.frame (time += 1.0 / 60.0);
        paint();
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void paint()
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        screen.paintEntireComponent (g, false);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    fervo::FervoProcessor processor;
    fervo::BandSelection selection { processor };
    fervo::FervoScreen screen { processor, selection };
    float scale;
    juce::Image image;
    double time = 10.0;
};

/** A frame after an edit: the signature differs, so the display repaints and is painted whole
    into an image, spectra, grid, lines and cards. */
void screenFullFrame (benchmark::State& state)
{
    ScreenScene scene ((float) state.range (0) / 100.0f);
    auto toggle = false;
    for (auto _ : state)
    {
        scene.set ("drive2", (toggle = ! toggle) ? 12.0f : 9.0f);
        scene.screen.frame (scene.time += 1.0 / 60.0);
        scene.paint();
        benchmark::DoNotOptimize (scene.image.getPixelData());
    }
}

/** A frame with nothing changed: only the signature is built and compared. */
void screenIdleFrame (benchmark::State& state)
{
    ScreenScene scene ((float) state.range (0) / 100.0f);
    for (auto _ : state)
        scene.screen.frame (scene.time += 1.0 / 60.0);
    state.SetLabel ("vs screenFullFrame");
}
} // namespace

BENCHMARK (screenFullFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (screenIdleFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
