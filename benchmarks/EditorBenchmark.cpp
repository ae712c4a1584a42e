#include "framework/editor/base/Animation.h"
#include "product/editor/FervoEditor.h"

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>

#include <array>
#include <ctime>

namespace
{
constexpr double sampleRate = 48000.0, frameRate = 60.0, timerRate = 15.0, simulatedSeconds = 10.0;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Collects what the window's components ask to have repainted, in window coordinates, as the
    native window would before its next paint. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        region.add (owner->getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component* owner = nullptr;
    juce::RectangleList<int> region;
};

/** Where a frame's paint time goes: the parts of the window a repaint area falls in. */
enum Part
{
    screenPart,
    analyzerPart,
    stripPart,
    otherPart,
    numParts
};

constexpr std::array<const char*, numParts> partNames { "screen_ms", "analyser_ms", "strip_ms", "other_ms" };

/** The saturator's open window with five bands and audio playing: display frames at 60 Hz, the
    plate's 15 Hz timer, and whatever they invalidate painted into an image with the software
    renderer, as the native window would. The window lives on a display so the analyser runs. */
struct PlayingEditor
{
    explicit PlayingEditor (float scale)
    {
        auto* bands = processor.parameters.getParameter ("bands");
        bands->setValueNotifyingHost (bands->convertTo0to1 (5.0f));
        processor.preAnalyzer.setSampleRate (sampleRate);
        processor.postAnalyzer.setSampleRate (sampleRate);

        editor.setScale (scale);
        window.setSize (editor.getWidth(), editor.getHeight());
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
        recorder->owner = &window;
        window.setCachedComponentImage (recorder);
        image = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());

        parts[screenPart] = &editor.getScreen();
        parts[analyzerPart] = &editor.getScreen().getAnalyzer();
        parts[stripPart] = &editor.getOutputStrip();

        // A second of playing first, so that the spectra and meter are up and the caches built.
        for (int i = 0; i < (int) frameRate; ++i)
            frame (i);
        recorder->region.clear();
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
        std::fill (cpu.begin(), cpu.end(), 0.0);
        frameCpu = timerCpu = 0.0;
    }

    ~PlayingEditor() { window.setCachedComponentImage (nullptr); }

    /** One display frame: the audio of 1/60 s into the feeds, the vertical blank, the plate's timer
        when its tick is due, then the paint. */
    void frame (int index)
    {
        const auto samples = (int) (sampleRate / frameRate);
        const auto offset = (index * samples) % (noise.getNumSamples() - samples);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, noise, ch, offset, samples);
        processor.preAnalyzer.push (block);
        block.applyGain (0.7f);
        processor.postAnalyzer.push (block);
        processor.outputMeter.write (block);

        const auto t = time + index / frameRate;
        auto start = threadCpuSeconds();
        velor::Animation::frameAll (t);
        frameCpu += threadCpuSeconds() - start;

        if (t >= nextTick)
        {
            nextTick += 1.0 / timerRate;
            start = threadCpuSeconds();
            editor.timerCallback();
            timerCpu += threadCpuSeconds() - start;
        }
        paintInvalidated();
    }

    void paintInvalidated()
    {
        std::array<juce::RectangleList<int>, numParts> areas;
        for (const auto& area : recorder->region)
            areas[partOf (area)].add (area);
        recorder->region.clear();

        for (size_t part = 0; part < numParts; ++part)
        {
            if (areas[part].isEmpty())
                continue;
            const auto start = threadCpuSeconds();
            juce::Graphics g (image);
            g.reduceClipRegion (areas[part]);
            window.paintEntireComponent (g, false);
            cpu[part] += threadCpuSeconds() - start;
        }
    }

    /** The innermost measured part that holds the area's centre. */
    size_t partOf (juce::Rectangle<int> area) const
    {
        const auto centre = area.getCentre();
        for (auto part : { analyzerPart, stripPart, screenPart })
            if (window.getLocalArea (parts[part], parts[part]->getLocalBounds()).contains (centre))
                return (size_t) part;
        return otherPart;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    fervo::FervoProcessor processor;
    fervo::FervoEditor editor { processor };
    juce::Component window;
    RepaintRecorder* recorder = new RepaintRecorder();
    juce::Image image;
    juce::AudioBuffer<float> noise = velor::bench::noise (2, (int) sampleRate);
    juce::AudioBuffer<float> block { 2, (int) (sampleRate / frameRate) };
    std::array<juce::Component*, numParts> parts {};
    std::array<double, numParts> cpu {};
    double frameCpu = 0.0, timerCpu = 0.0;
    double time = 100.0, nextTick = 100.0;
};

/** Ten seconds of the open window while audio plays, in milliseconds of CPU per second of
    simulated time: in total, for the frame entries, the timer and the paint of each part. */
void editorPlaying (benchmark::State& state)
{
    PlayingEditor scene ((float) state.range (0) / 100.0f);
    scene.time += 1.0;
    scene.nextTick = scene.time;
    const auto frames = (int) (simulatedSeconds * frameRate);
    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            scene.frame (i);
        benchmark::DoNotOptimize (scene.image.getPixelData());
    }
    const auto perSecond = 1000.0 / (simulatedSeconds * (double) state.iterations());
    auto total = scene.frameCpu + scene.timerCpu;
    for (size_t part = 0; part < numParts; ++part)
    {
        state.counters[partNames[part]] = scene.cpu[part] * perSecond;
        total += scene.cpu[part];
    }
    state.counters["frames_ms"] = scene.frameCpu * perSecond;
    state.counters["timer_ms"] = scene.timerCpu * perSecond;
    state.counters["total_ms_per_s"] = total * perSecond;
}
} // namespace

BENCHMARK (editorPlaying)->Arg (100)->Arg (200)->Iterations (1)->Unit (benchmark::kMillisecond);
